// Decoding of the tool's Shift-JIS (code page 932) texts for tests, through
// the C library's iconv, independent of the plug-in's own code.
#ifndef ORVELT_TESTS_CORE_CP932_H
#define ORVELT_TESTS_CORE_CP932_H

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <string>

// The UTF-8 text of a CP932 byte string; throws on bytes that are not CP932.
inline std::string Cp932ToUtf8(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: no CP932 converter");
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char* dst = &out[0];
    size_t out_left = out.size();
    size_t rc = iconv(cd, &in, &in_left, &dst, &out_left);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || in_left != 0)
        throw std::runtime_error("not CP932 at byte " + std::to_string(bytes.size() - in_left));
    out.resize(out.size() - out_left);
    return out;
}

#endif
