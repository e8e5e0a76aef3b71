// The steps of RoundDigits the tests recompute on their own, in IEEE double
// as the plug-in does.
#ifndef ORVELT_TESTS_SUPPORT_ROUND_DIGITS_STEPS_H
#define ORVELT_TESTS_SUPPORT_ROUND_DIGITS_STEPS_H

#include <cstdlib>
#include <string>

#include "core/settings.h"

// The value RoundDigits formats: t = (x ± 10^-(i_mtx_digits + 1)) / 10, the
// nudge away from zero and correctly rounded (the compiler reads the literals
// exactly; the C library's pow and strtod need not be exact everywhere).
inline double Intermediate(double x) {
    static const double kNudge[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                    1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                    1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
    int k = i_mtx_digits + 1;
    double nudge = k >= 0 && k <= 22 ? kNudge[k]
                                     : std::strtod(("1e" + std::to_string(-k)).c_str(), nullptr);
    double y = x >= 0.0 ? x + nudge : x - nudge;
    return y / 10.0;
}

#endif
