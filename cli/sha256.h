// SHA-256 (FIPS 180-4), for keys and checks that must not collide by chance
// or by design: the model cache keys a part by its file's content with it.
// The digest is the system's cryptographic library's: OpenSSL's libcrypto
// (with the processor's SHA instructions where it has them), or on Windows
// the system's own (CNG, bcrypt.dll).
#ifndef ORVELT_CLI_SHA256_H
#define ORVELT_CLI_SHA256_H

#include <cstddef>
#include <memory>
#include <string>

namespace orvelt {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Add(const void* data, std::size_t n);
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    // The digest as 64 lower-case hex digits; the object is spent after it.
    std::string HexDigest();

    struct State;

private:
    std::unique_ptr<State> state_;
};

inline std::string Sha256Hex(const std::string& bytes) {
    Sha256 sha;
    sha.Add(bytes);
    return sha.HexDigest();
}

}  // namespace orvelt

#endif
