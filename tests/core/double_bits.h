// Small helpers shared by the conversion tests: a double's bit pattern and
// the AppendFixed text as a value.
#ifndef ORVELT_TESTS_CORE_DOUBLE_BITS_H
#define ORVELT_TESTS_CORE_DOUBLE_BITS_H

#include "round_digits.h"

#include <cstdint>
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

inline std::string Fixed(double t, int precision) {
    std::string s;
    AppendFixed(s, t, precision);
    return s;
}

#endif
