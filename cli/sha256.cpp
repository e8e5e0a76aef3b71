/*
 * Computes SHA-256 through the platform's library, with one State per platform behind the same
 * methods. The constructor starts the digest, Add feeds it pieces in order, and HexDigest finishes
 * it. A failure to start, feed or finish ends in std::bad_alloc through NoDigest.
 */
#include "cli/sha256.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#  include <windows.h>
#  include <bcrypt.h>
#  ifndef BCRYPT_SUCCESS
#    define BCRYPT_SUCCESS(status) (static_cast<LONG>(status) >= 0)
#  endif
#else
#  include <openssl/evp.h>
#endif

namespace orvelt {

namespace {

const std::size_t kDigestBytes = 32;

std::string Hex(const unsigned char* digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < kDigestBytes; ++i) {
        // High four bits first: the byte 0xAF becomes "af".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

// The library failing to set up a digest (no memory, a broken install) is
// no state a digest can go on from: as out of memory.
[[noreturn]] void NoDigest() { throw std::bad_alloc(); }

}  // namespace

#if defined(_WIN32)

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The hash goes before the provider it was created from; either may be null if the constructor
    // failed early.
    ~State() {
        if (hash) BCryptDestroyHash(hash);
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Sha256::Sha256() : state_(new State) {
    // If this throws, state_ is already constructed, so its destructor still releases what was
    // opened.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0)))
        NoDigest();
}

Sha256::~Sha256() = default;

void Sha256::Add(const void* data, std::size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    while (n > 0) {  // the call takes at most 4 GiB at a time
        // ULONG has 32 bits, so 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
        ULONG piece = n > 0x40000000 ? 0x40000000 : static_cast<ULONG>(n);
        if (!BCRYPT_SUCCESS(BCryptHashData(state_->hash, const_cast<PUCHAR>(p), piece, 0))) NoDigest();
        p += piece;
        n -= piece;
    }
}

std::string Sha256::HexDigest() {
    unsigned char digest[kDigestBytes];
    if (!BCRYPT_SUCCESS(BCryptFinishHash(state_->hash, digest, kDigestBytes, 0))) NoDigest();
    return Hex(digest);
}

#else

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(new State) {
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) NoDigest();
}

// Defined here, where State is complete, because unique_ptr must be able to delete it.
Sha256::~Sha256() = default;

void Sha256::Add(const void* data, std::size_t n) {
    if (n > 0 && EVP_DigestUpdate(state_->context, data, n) != 1) NoDigest();
}

std::string Sha256::HexDigest() {
    // The buffer has room for the largest digest OpenSSL makes; the length is checked before Hex
    // reads 32 bytes.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state_->context, digest, &length) != 1 || length != kDigestBytes) NoDigest();
    return Hex(digest);
}

#endif

}  // namespace orvelt
