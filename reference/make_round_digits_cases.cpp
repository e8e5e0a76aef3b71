// Writes the table of hard RoundDigits cases (tests/core/round_digits_cases.inc)
// from the exact reference. The core tests of every build, the 32-bit Windows
// one under wine included, check RoundDigits against it bit for bit, so the
// shipped arithmetic is proven on the same cases as the native build, which
// has GMP.
//
//   make_round_digits_cases > tests/core/round_digits_cases.inc
//
// The cases are drawn from a fixed seed: the same program writes the same
// table. Each row is R(x bits, digits, i_mtx_digits, result bits).
//
// Sections: the case list, the families of hard cases, output.
#include "round_digits_reference.h"

#include "settings.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// ---- the case list ----

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

struct Case {
    uint64_t x;
    int digits, mtx;
};

class Cases {
public:
    // Starts a family; its name becomes a comment line of the table.
    void Family(const char* name) { families_.push_back(Group{name, {}}); }

    void Add(double x, int digits, int mtx) {
        Case c{Bits(x), digits, mtx};
        if (seen_.insert(std::make_tuple(c.x, c.digits, c.mtx)).second) families_.back().cases.push_back(c);
    }
    // x and its `n` neighbouring doubles on either side.
    void AddAround(double x, int n, int digits, int mtx) {
        double below = x, above = x;
        Add(x, digits, mtx);
        for (int i = 0; i < n; ++i) {
            below = std::nextafter(below, -HUGE_VAL);
            above = std::nextafter(above, HUGE_VAL);
            Add(below, digits, mtx);
            Add(above, digits, mtx);
        }
    }

    struct Group {
        const char* name;
        std::vector<Case> cases;
    };
    const std::vector<Group>& families() const { return families_; }

private:
    std::vector<Group> families_;
    std::set<std::tuple<uint64_t, int, int>> seen_;
};

std::mt19937_64 rng(20261221);

int AnyDigits() { return static_cast<int>(rng() % 15); }  // 0 .. 14: values and matrix values
int AnyMtx() { return 3 + static_cast<int>(rng() % 12); } // 3 .. 14
double Signed(double v) { return (rng() & 1) ? -v : v; }

// Inputs x for which RoundDigits formats exactly t, when there are any near
// 10 t; else 10 t itself. Either way the neighbours follow.
void AddFormatting(Cases& cases, double t, int digits, int mtx) {
    double x = 10.0 * t;
    bool hit = false;
    double v = x;
    for (int i = 0; i < 6; ++i) v = std::nextafter(v, -HUGE_VAL);
    for (int i = 0; i < 13; ++i, v = std::nextafter(v, HUGE_VAL)) {
        if (IntermediateReference(v, mtx) == t) {
            cases.AddAround(v, 1, digits, mtx);
            hit = true;
        }
    }
    if (!hit) cases.AddAround(x, 1, digits, mtx);
}

// ---- the families of hard cases ----

// The ties of the 17-digit rounding, which breaks them upwards, and inputs
// whose intermediate value is one.
void TiesAtTheEighteenthDigit(Cases& cases) {
    cases.Family("ties at the eighteenth significant digit of the intermediate value");
    for (int k = 2; k <= 25; ++k) {
        double tie;
        for (int i = 0; i < 90 && EighteenthDigitTie(k, rng(), &tie); ++i) {
            double t = Signed(tie);
            int mtx = AnyMtx();
            // t has k decimals, its seventeenth digit at decimal k - 1: with
            // digits + 1 = k - 1 the tie alone decides the last digit kept,
            // one fewer rounds the digit it made once more.
            for (int digits : {k - 2, k - 3, AnyDigits()})
                if (digits >= 0) AddFormatting(cases, t, digits, mtx);
        }
    }
}

// Values on a decimal midpoint of the rounding asked for (a 5 in the decimal
// after the last kept one of the intermediate value), with the nudge taken
// off so that RoundDigits formats the midpoint itself, and their neighbours.
void DecimalMidpoints(Cases& cases) {
    cases.Family("decimal midpoints of the rounding and their neighbours");
    for (int digits = 0; digits <= 14; ++digits) {
        for (int mtx = 3; mtx <= 14; ++mtx) {
            for (int i = 0; i < 14; ++i) {
                int int_digits = static_cast<int>(rng() % 6);  // 0 .. 5 before the point
                int total = std::min(int_digits + digits + 1, 16);
                uint64_t scale = 1;
                for (int k = 0; k < total; ++k) scale *= 10;
                uint64_t kept = i < 2 ? static_cast<uint64_t>(i) : rng() % scale;
                // t = kept.5 at digits + 1 decimals (before the cap on total)
                char text[64];
                std::snprintf(text, sizeof text, "%llu5e-%d", static_cast<unsigned long long>(kept),
                              total - int_digits + 1);
                double t = Signed(std::strtod(text, nullptr));
                AddFormatting(cases, t, digits, mtx);
                // The same decimal as the input, nudge and all.
                cases.AddAround(10.0 * t, 1, digits, mtx);
            }
        }
    }
}

void PowersOfTenAndTwo(Cases& cases) {
    cases.Family("powers of ten and their neighbours");
    for (int e = -325; e <= 308; ++e) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", e);
        cases.AddAround(Signed(std::strtod(text, nullptr)), 2, AnyDigits(), AnyMtx());
    }
    cases.Family("powers of two and their neighbours");
    for (int e = -1074; e <= 1023; e += 2) cases.AddAround(Signed(std::ldexp(1.0, e)), 1, AnyDigits(), AnyMtx());
}

void Extremes(Cases& cases) {
    cases.Family("extremes: zeros, the largest and smallest doubles, infinities, NaN");
    const double special[] = {0.0,
                              -0.0,
                              DBL_MAX,
                              -DBL_MAX,
                              DBL_MIN,
                              -DBL_MIN,
                              std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::denorm_min(),
                              HUGE_VAL,
                              -HUGE_VAL,
                              std::numeric_limits<double>::quiet_NaN(),
                              1e17,
                              1e16,
                              9007199254740992.0,
                              0.5,
                              0.05,
                              0.005};
    for (double x : special)
        for (int mtx : {3, 8, 14})
            for (int digits : {-1, 0, 1, 3, 11, 14, 15, 17, 20, 40, 330})
                cases.Add(x, digits, mtx);
    cases.Family("large and tiny magnitudes, any bit pattern");
    for (int i = 0; i < 3000; ++i) {
        uint64_t b = rng();
        double x;
        std::memcpy(&x, &b, sizeof x);
        if (std::isnan(x)) continue;  // NaN payloads are the C library's business
        cases.Add(x, AnyDigits(), AnyMtx());
    }
}

// Measured lengths and coordinates as a CAD part gives them: log-uniform over
// 1e-3 .. 1e4, and decimals of a few places a hair off.
void CadValues(Cases& cases) {
    cases.Family("values of CAD parts");
    std::uniform_real_distribution<double> e(-3, 4);
    for (int i = 0; i < 2500; ++i) cases.Add(Signed(std::pow(10.0, e(rng))), AnyDigits(), AnyMtx());
    for (int i = 0; i < 1500; ++i) {
        int places = static_cast<int>(rng() % 5);
        char text[32];
        std::snprintf(text, sizeof text, "%llue-%d", static_cast<unsigned long long>(rng() % 1000000), places);
        cases.AddAround(Signed(std::strtod(text, nullptr)), 1, AnyDigits(), AnyMtx());
    }
}

// ---- output ----

void Write(const Cases& cases) {
    std::printf(
        "// Hard cases of RoundDigits with the exact reference's results: R(x bits,\n"
        "// digits, i_mtx_digits, result bits). Written by make_round_digits_cases\n"
        "// (reference/); do not edit by hand.\n");
    long long rows = 0;
    for (const auto& family : cases.families()) {
        std::printf("// %s\n", family.name);
        for (const Case& c : family.cases) {
            double x;
            std::memcpy(&x, &c.x, sizeof x);
            i_mtx_digits = c.mtx;
            double r = RoundDigitsReference(x, c.digits);
            std::printf("R(%016llx,%d,%d,%016llx)\n", static_cast<unsigned long long>(c.x), c.digits, c.mtx,
                        static_cast<unsigned long long>(Bits(r)));
            ++rows;
        }
    }
    std::fprintf(stderr, "make_round_digits_cases: %lld rows\n", rows);
}

}  // namespace

int main() {
    Cases cases;
    TiesAtTheEighteenthDigit(cases);
    DecimalMidpoints(cases);
    PowersOfTenAndTwo(cases);
    Extremes(cases);
    CadValues(cases);
    Write(cases);
    ResetSettings();
    return 0;
}
