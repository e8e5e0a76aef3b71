/*
 * Turns a fit class and a nominal size into two deviations by table lookup. FitDeviations splits
 * the text into letters and a grade, and RangeOf turns the size into the column that both tables
 * share. The grade's row gives the width of the tolerance zone, the letter's row its distance from
 * the nominal, and the case of the first letter the side it lies on. Sums are in micrometres until
 * the last step divides them by 1000.
 */
#include "count/iso_fits.h"

#include <cctype>
#include <cstdlib>

namespace orvelt {

namespace {

// The nominal size ranges of ISO 286: over one bound up to and including
// the next, in mm.
const double kRangeTops[] = {3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315, 400, 500};
const int kRanges = sizeof kRangeTops / sizeof kRangeTops[0];

// Standard tolerance grades IT1..IT18, in micrometres, by range (ISO 286-1, table 1).
const double kGrades[18][kRanges] = {
    {0.8, 1, 1, 1.2, 1.5, 1.5, 2, 2.5, 3.5, 4.5, 6, 7, 8},
    {1.2, 1.5, 1.5, 2, 2.5, 2.5, 3, 4, 5, 7, 8, 9, 10},
    {2, 2.5, 2.5, 3, 4, 4, 5, 6, 8, 10, 12, 13, 15},
    {3, 4, 4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20},
    {4, 5, 6, 8, 9, 11, 13, 15, 18, 20, 23, 25, 27},
    {6, 8, 9, 11, 13, 16, 19, 22, 25, 29, 32, 36, 40},
    {10, 12, 15, 18, 21, 25, 30, 35, 40, 46, 52, 57, 63},
    {14, 18, 22, 27, 33, 39, 46, 54, 63, 72, 81, 89, 97},
    {25, 30, 36, 43, 52, 62, 74, 87, 100, 115, 130, 140, 155},
    {40, 48, 58, 70, 84, 100, 120, 140, 160, 185, 210, 230, 250},
    {60, 75, 90, 110, 130, 160, 190, 220, 250, 290, 320, 360, 400},
    {100, 120, 150, 180, 210, 250, 300, 350, 400, 460, 520, 570, 630},
    {140, 180, 220, 270, 330, 390, 460, 540, 630, 720, 810, 890, 970},
    {250, 300, 360, 430, 520, 620, 740, 870, 1000, 1150, 1300, 1400, 1550},
    {400, 480, 580, 700, 840, 1000, 1200, 1400, 1600, 1850, 2100, 2300, 2500},
    {600, 750, 900, 1100, 1300, 1600, 1900, 2200, 2500, 2900, 3200, 3600, 4000},
    {1000, 1200, 1500, 1800, 2100, 2500, 3000, 3500, 4000, 4600, 5200, 5700, 6300},
    {1400, 1800, 2200, 2700, 3300, 3900, 4600, 5400, 6300, 7200, 8100, 8900, 9700},
};

// Fundamental deviations of shafts d..h (the upper deviation es, below the
// nominal), in micrometres, by range (ISO 286-2). The holes D..H mirror
// them: their lower deviation EI is +|es|.
struct Deviation {
    const char* letter;
    // Magnitudes without sign: FitDeviations negates them for shafts. The columns must stay in the
    // order of kRangeTops.
    double es[kRanges];
};
const Deviation kShafts[] = {
    {"d", {20, 30, 40, 50, 65, 80, 100, 120, 145, 170, 190, 210, 230}},
    {"e", {14, 20, 25, 32, 40, 50, 60, 72, 85, 100, 110, 125, 135}},
    {"f", {6, 10, 13, 16, 20, 25, 30, 36, 43, 50, 56, 62, 68}},
    {"g", {2, 4, 5, 6, 7, 9, 10, 12, 14, 15, 17, 18, 20}},
    {"h", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// Column index for a size, or -1 outside the table. The negated test also turns away NaN. The tiny
// relative slack keeps a computed size a rounding error above a bound in the lower range: 10 gives
// column 2, 10.5 column 3.
int RangeOf(double nominal_mm) {
    if (!(nominal_mm > 0)) return -1;
    for (int r = 0; r < kRanges; ++r)
        if (nominal_mm <= kRangeTops[r] * (1 + 1e-12)) return r;
    return -1;
}

}  // namespace

bool FitDeviations(const std::string& fit, double nominal_mm, double* lower_mm, double* upper_mm) {
    size_t digits = 0;
    while (digits < fit.size() && std::isalpha(static_cast<unsigned char>(fit[digits]))) ++digits;
    std::string letters = fit.substr(0, digits), grade_text = fit.substr(digits);
    if (letters.empty() || grade_text.empty() || grade_text.size() > 2) return false;
    for (char c : grade_text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    int grade = std::atoi(grade_text.c_str());
    int range = RangeOf(nominal_mm);
    // A leading zero is refused, so "H07" is not taken as H7. The bounds on grade and range must
    // be checked before they index kGrades.
    if (grade < 1 || grade > 18 || grade_text[0] == '0' || range < 0) return false;
    // Must be read before the loop below lowers the letters, which loses the case.
    bool hole = std::isupper(static_cast<unsigned char>(letters[0])) != 0;
    for (char& c : letters) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double it = kGrades[grade - 1][range];
    double lower = 0, upper = 0;  // micrometres
    // The zone is centred on the nominal, so hole and shaft come out alike: JS9 at 10 has a width
    // of 36, giving -18 and +18.
    if (letters == "js") {
        lower = -it / 2;
        upper = it / 2;
    } else {
        const Deviation* found = nullptr;
        for (const Deviation& d : kShafts)
            if (letters == d.letter) found = &d;
        // An unlisted letter such as "k" ends here, with the outputs still unwritten.
        if (!found) return false;
        double fundamental = found->es[range];
        // A hole's zone starts at the deviation and grows upwards, a shaft's mirrors it downwards.
        // At 10, F7 gives 13 and 13 + 15 = 28, while g6 gives -5 and -5 - 9 = -14.
        if (hole) {
            lower = fundamental;
            upper = fundamental + it;
        } else {
            upper = -fundamental;
            lower = -fundamental - it;
        }
    }
    *lower_mm = lower / 1000;
    *upper_mm = upper / 1000;
    return true;
}

}  // namespace orvelt
