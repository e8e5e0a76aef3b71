// Small helpers shared by the conversion tests: a double's bit pattern and a
// value as failure messages show it (the text of a value is the core's Fixed).
#ifndef ORVELT_TESTS_CORE_DOUBLE_BITS_H
#define ORVELT_TESTS_CORE_DOUBLE_BITS_H

#include "round_digits.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

inline uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double FromBits(uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// "%a (%.17g)": the exact bits and the decimal, for failure messages.
inline std::string Hex(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", v, v);
    return buf;
}

#endif
