// SHA-256 (FIPS 180-4), for keys and checks that must not collide by chance
// or by design: the model cache keys a part by its file's content with it.
#ifndef ORVELT_CLI_SHA256_H
#define ORVELT_CLI_SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvelt {

class Sha256 {
public:
    Sha256();
    void Add(const void* data, std::size_t n);
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    // The digest as 64 lower-case hex digits; the object is spent after it.
    std::string HexDigest();

private:
    void Block(const unsigned char* block);
    std::array<std::uint32_t, 8> h_;
    unsigned char buffer_[64];
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;  // bytes added
};

inline std::string Sha256Hex(const std::string& bytes) {
    Sha256 sha;
    sha.Add(bytes);
    return sha.HexDigest();
}

}  // namespace orvelt

#endif
