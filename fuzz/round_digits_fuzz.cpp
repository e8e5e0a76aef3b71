// RoundDigits and AppendFixed against the exact (GMP) reference, on every
// double bit pattern the fuzzer comes up with and on digit counts inside and
// far outside the settings' ranges. Any difference aborts.
//
// Input layout (missing bytes read as zero):
//   [0, 8)   the double x, raw bits (little-endian)
//   [8]      digits selector      } a selector below 0xF0 picks a small value
//   [9]      i_mtx_digits selector} (most inputs should exercise the common
//   [10]     precision selector   } range), 0xF0 and above takes the raw
//   [11, 15) raw 32-bit integer    } 32-bit integer instead
//
// Checked:
//   RoundDigits(x, digits)    == RoundDigitsReference(x, digits), bit for bit
//   AppendFixed(x, precision) == FixedTextReference(x, precision), byte for byte
//   AppendFixed(t, digits+1)  == FixedTextReference(t, digits+1), t being the
//                                value RoundDigits formats, so the report's
//                                conversion is checked on the same inputs
//   CutOfRoundDigits(x, digits): where it cuts, as CutDifference defines it
#include "round_digits.h"
#include "round_digits_reference.h"
#include "settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// AppendFixed writes every zero it is asked for; beyond this many decimals an
// input only costs memory and time without reaching new code.
const long long kMaxPrecision = 4000;

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

int32_t RawInt(const uint8_t* data, size_t size) {
    uint8_t b[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4 && 11 + i < size; ++i) b[i] = data[11 + i];
    uint32_t u = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// A selector below 0xF0 gives low + selector % span; from 0xF0 on, `raw`.
int Pick(uint8_t selector, int low, int span, int32_t raw) {
    if (selector >= 0xF0) return raw;
    return low + selector % span;
}

[[noreturn]] void Mismatch(const char* what, double x, long long arg, const std::string& got,
                           const std::string& want) {
    std::fprintf(stderr,
                 "%s differs from the reference\n  x = %.17g (bits %016llx)\n  digits/precision = %lld, "
                 "i_mtx_digits = %d\n  fast:      %s\n  reference: %s\n",
                 what, x, static_cast<unsigned long long>(Bits(x)), arg, i_mtx_digits, got.c_str(),
                 want.c_str());
    std::abort();
}

std::string Hex(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g (bits %016llx)", v, static_cast<unsigned long long>(Bits(v)));
    return buf;
}

void CheckFixed(double t, long long precision) {
    if (precision > kMaxPrecision) precision = kMaxPrecision;
    std::string fast;
    AppendFixed(fast, t, static_cast<int>(precision));
    std::string exact = FixedTextReference(t, precision, true);
    if (fast != exact) Mismatch("AppendFixed", t, precision, fast, exact);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    double x;
    std::memcpy(&x, data, sizeof x);
    uint8_t sel[3] = {0, 0, 0};
    for (size_t i = 0; i < 3 && 8 + i < size; ++i) sel[i] = data[8 + i];
    int32_t raw = RawInt(data, size);

    int digits = Pick(sel[0], -3, 20, raw);        // -3 .. 16
    i_mtx_digits = Pick(sel[1], -2, 20, raw);      // -2 .. 17
    int precision = Pick(sel[2], -2, 40, raw);     // -2 .. 37

    double fast = RoundDigits(x, digits);
    double exact = RoundDigitsReference(x, digits);
    if (Bits(fast) != Bits(exact)) Mismatch("RoundDigits", x, digits, Hex(fast), Hex(exact));

    CheckFixed(x, precision);

    // The intermediate value RoundDigits formats (same steps as the reference).
    char nudge_text[32];
    std::snprintf(nudge_text, sizeof nudge_text, "1e%lld", -static_cast<long long>(i_mtx_digits) - 1);
    double n = std::strtod(nudge_text, 0);
    double t = (x >= 0.0 ? x + n : x - n) / 10.0;
    CheckFixed(t, static_cast<long long>(digits) + 1);

    std::string difference = CutDifference(x, digits);
    if (!difference.empty()) Mismatch("CutOfRoundDigits", x, digits, difference, "(the definition)");

    ResetSettings();
    return 0;
}
