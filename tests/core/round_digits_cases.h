// The checked-in table of hard RoundDigits cases with the exact reference's
// results (round_digits_cases.inc, written by reference/make_round_digits_cases).
#ifndef ORVELT_TESTS_CORE_ROUND_DIGITS_CASES_H
#define ORVELT_TESTS_CORE_ROUND_DIGITS_CASES_H

#include <cstddef>
#include <cstdint>

struct RoundDigitsCase {
    uint64_t x;       // bits of the input
    int digits;
    int mtx_digits;   // i_mtx_digits during the call
    uint64_t result;  // bits of the exact result
};

static const RoundDigitsCase kRoundDigitsCases[] = {
#define R(x, digits, mtx, result) {0x##x##ULL, digits, mtx, 0x##result##ULL},
#include "round_digits_cases.inc"
#undef R
};

static const std::size_t kRoundDigitsCaseCount = sizeof kRoundDigitsCases / sizeof kRoundDigitsCases[0];

#endif
