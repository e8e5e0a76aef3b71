// The tables of standard sizes. Written out here from the standards named at
// each table; lengths given in inches are converted with In(), exactly.
#include "standards/table.h"

#include <cmath>

namespace orvelt::standards {

namespace {

constexpr double In(double inches) { return inches * 25.4; }

// "5/16", "1-1/4", "1/2" for a multiple of 1/64 inch, the fraction reduced.
std::string FractionName(int sixty_fourths) {
    int whole = sixty_fourths / 64, rest = sixty_fourths % 64, denominator = 64;
    while (rest && rest % 2 == 0) {
        rest /= 2;
        denominator /= 2;
    }
    std::string fraction = std::to_string(rest) + "/" + std::to_string(denominator);
    if (!rest) return std::to_string(whole);
    return whole ? std::to_string(whole) + "-" + fraction : fraction;
}

// "6.6", "10", "25.5": a metric drill's size as drills are marked.
std::string MetricName(int tenths) {
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10) text += "." + std::to_string(tenths % 10);
    return text;
}

// Metric threads, ISO 261 (diameters and pitches; ISO 262's selected sizes
// and the common fine pitches) with the tap drills of ISO 2306. Second-choice
// sizes (M1.8, M2.2, M4.5, M7, ...) are left out: a hole that fits one of them
// far more likely fits a first-choice size's reading.
struct MetricRow {
    const char* size;
    double major, pitch, tap_drill;
    bool coarse;
};
const MetricRow kMetric[] = {
    {"M1", 1, 0.25, 0.75, true},       {"M1.2", 1.2, 0.25, 0.95, true},   {"M1.4", 1.4, 0.3, 1.1, true},
    {"M1.6", 1.6, 0.35, 1.25, true},   {"M2", 2, 0.4, 1.6, true},         {"M2.5", 2.5, 0.45, 2.05, true},
    {"M3", 3, 0.5, 2.5, true},         {"M3", 3, 0.35, 2.65, false},      {"M3.5", 3.5, 0.6, 2.9, true},
    {"M4", 4, 0.7, 3.3, true},         {"M4", 4, 0.5, 3.5, false},        {"M5", 5, 0.8, 4.2, true},
    {"M5", 5, 0.5, 4.5, false},        {"M6", 6, 1, 5, true},             {"M6", 6, 0.75, 5.25, false},
    {"M8", 8, 1.25, 6.8, true},        {"M8", 8, 1, 7, false},            {"M8", 8, 0.75, 7.25, false},
    {"M10", 10, 1.5, 8.5, true},       {"M10", 10, 1.25, 8.8, false},     {"M10", 10, 1, 9, false},
    {"M10", 10, 0.75, 9.25, false},    {"M12", 12, 1.75, 10.2, true},     {"M12", 12, 1.5, 10.5, false},
    {"M12", 12, 1.25, 10.8, false},    {"M12", 12, 1, 11, false},         {"M14", 14, 2, 12, true},
    {"M14", 14, 1.5, 12.5, false},     {"M14", 14, 1.25, 12.8, false},    {"M14", 14, 1, 13, false},
    {"M16", 16, 2, 14, true},          {"M16", 16, 1.5, 14.5, false},     {"M16", 16, 1, 15, false},
    {"M18", 18, 2.5, 15.5, true},      {"M18", 18, 2, 16, false},         {"M18", 18, 1.5, 16.5, false},
    {"M18", 18, 1, 17, false},         {"M20", 20, 2.5, 17.5, true},      {"M20", 20, 2, 18, false},
    {"M20", 20, 1.5, 18.5, false},     {"M20", 20, 1, 19, false},         {"M22", 22, 2.5, 19.5, true},
    {"M22", 22, 2, 20, false},         {"M22", 22, 1.5, 20.5, false},     {"M22", 22, 1, 21, false},
    {"M24", 24, 3, 21, true},          {"M24", 24, 2, 22, false},         {"M24", 24, 1.5, 22.5, false},
    {"M24", 24, 1, 23, false},         {"M27", 27, 3, 24, true},          {"M27", 27, 2, 25, false},
    {"M27", 27, 1.5, 25.5, false},     {"M30", 30, 3.5, 26.5, true},      {"M30", 30, 3, 27, false},
    {"M30", 30, 2, 28, false},         {"M30", 30, 1.5, 28.5, false},     {"M33", 33, 3.5, 29.5, true},
    {"M33", 33, 3, 30, false},         {"M33", 33, 2, 31, false},         {"M36", 36, 4, 32, true},
    {"M36", 36, 3, 33, false},         {"M36", 36, 2, 34, false},         {"M39", 39, 4, 35, true},
    {"M39", 39, 3, 36, false},         {"M42", 42, 4.5, 37.5, true},      {"M42", 42, 4, 38, false},
    {"M42", 42, 3, 39, false},         {"M45", 45, 4.5, 40.5, true},      {"M45", 45, 4, 41, false},
    {"M45", 45, 3, 42, false},         {"M48", 48, 5, 43, true},          {"M48", 48, 4, 44, false},
    {"M48", 48, 3, 45, false},         {"M52", 52, 5, 47, true},          {"M52", 52, 4, 48, false},
    {"M56", 56, 5.5, 50.5, true},      {"M56", 56, 4, 52, false},         {"M60", 60, 5.5, 54.5, true},
    {"M60", 60, 4, 56, false},         {"M64", 64, 6, 58, true},          {"M64", 64, 4, 60, false},
};

// Unified inch threads, ASME B1.1: the sizes #0 to 1-1/2 with their coarse,
// fine and extra-fine threads per inch, and the customary 75 % tap drills of
// the shop's drill charts (none tabulated here for UNEF).
struct InchRow {
    const char* size;
    double major;  // inch
    int unc, unf, unef;
    const char *unc_drill, *unf_drill;
};
const InchRow kInch[] = {
    {"#0", 0.060, 0, 80, 0, "", "3/64"},        {"#1", 0.073, 64, 72, 0, "#53", "#53"},
    {"#2", 0.086, 56, 64, 0, "#50", "#50"},     {"#3", 0.099, 48, 56, 0, "#47", "#45"},
    {"#4", 0.112, 40, 48, 0, "#43", "#42"},     {"#5", 0.125, 40, 44, 0, "#38", "#37"},
    {"#6", 0.138, 32, 40, 0, "#36", "#33"},     {"#8", 0.164, 32, 36, 0, "#29", "#29"},
    {"#10", 0.190, 24, 32, 0, "#25", "#21"},    {"#12", 0.216, 24, 28, 32, "#16", "#14"},
    {"1/4", 0.25, 20, 28, 32, "#7", "#3"},      {"5/16", 0.3125, 18, 24, 32, "F", "I"},
    {"3/8", 0.375, 16, 24, 32, "5/16", "Q"},    {"7/16", 0.4375, 14, 20, 28, "U", "25/64"},
    {"1/2", 0.5, 13, 20, 28, "27/64", "29/64"}, {"9/16", 0.5625, 12, 18, 24, "31/64", "33/64"},
    {"5/8", 0.625, 11, 18, 24, "17/32", "37/64"}, {"3/4", 0.75, 10, 16, 20, "21/32", "11/16"},
    {"7/8", 0.875, 9, 14, 20, "49/64", "13/16"}, {"1", 1.0, 8, 12, 20, "7/8", "59/64"},
    {"1-1/8", 1.125, 7, 12, 18, "63/64", "1-3/64"}, {"1-1/4", 1.25, 7, 12, 18, "1-7/64", "1-11/64"},
    {"1-3/8", 1.375, 6, 12, 18, "1-7/32", "1-19/64"}, {"1-1/2", 1.5, 6, 12, 18, "1-11/32", "1-27/64"},
};

// Number drills #1 to #80, in inch (the wire-gauge series of ANSI/ASME B94.11M).
const double kNumberDrills[80] = {
    .2280, .2210, .2130, .2090, .2055, .2040, .2010, .1990, .1960, .1935, .1910, .1890, .1850, .1820,
    .1800, .1770, .1730, .1695, .1660, .1610, .1590, .1570, .1540, .1520, .1495, .1470, .1440, .1405,
    .1360, .1285, .1200, .1160, .1130, .1110, .1100, .1065, .1040, .1015, .0995, .0980, .0960, .0935,
    .0890, .0860, .0820, .0810, .0785, .0760, .0730, .0700, .0670, .0635, .0595, .0550, .0520, .0465,
    .0430, .0420, .0410, .0400, .0390, .0380, .0370, .0360, .0350, .0330, .0320, .0310, .0292, .0280,
    .0260, .0250, .0240, .0225, .0210, .0200, .0180, .0160, .0145, .0135,
};

// Letter drills A to Z, in inch (ANSI/ASME B94.11M).
const double kLetterDrills[26] = {
    .234, .238, .242, .246, .250, .257, .261, .266, .272, .277, .281, .290, .295,
    .302, .316, .323, .332, .339, .348, .358, .368, .377, .386, .397, .404, .413,
};

// The inch drill of a name in the series above ("#7", "F", "27/64").
double InchDrill(const std::string& name) {
    if (name.empty()) return 0;
    if (name[0] == '#') return In(kNumberDrills[std::stoi(name.substr(1)) - 1]);
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return In(kLetterDrills[name[0] - 'A']);
    double whole = 0;
    std::string fraction = name;
    if (size_t dash = name.find('-'); dash != std::string::npos) {
        whole = std::stod(name.substr(0, dash));
        fraction = name.substr(dash + 1);
    }
    size_t slash = fraction.find('/');
    return In(whole + std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1)));
}

std::vector<Thread> MakeThreads() {
    std::vector<Thread> threads;
    for (const MetricRow& r : kMetric) {
        char pitch[16];
        std::snprintf(pitch, sizeof pitch, "%g", r.pitch);
        threads.push_back({System::Metric, r.size, std::string(r.size) + "\u00d7" + pitch,
                           r.coarse ? "coarse" : "fine", r.major, r.pitch, r.tap_drill, ""});
    }
    for (const InchRow& r : kInch) {
        struct {
            int tpi;
            const char* series;
            const char* drill;
        } kinds[] = {{r.unc, "UNC", r.unc_drill}, {r.unf, "UNF", r.unf_drill}, {r.unef, "UNEF", ""}};
        for (const auto& k : kinds) {
            if (!k.tpi) continue;
            threads.push_back({System::Inch, r.size,
                               std::string(r.size) + "-" + std::to_string(k.tpi) + " " + k.series, k.series,
                               In(r.major), 25.4 / k.tpi, InchDrill(k.drill), k.drill});
        }
    }
    return threads;
}

// Clearance holes for metric screws, ISO 273: fine, medium and coarse series.
struct MetricClearanceRow {
    const char* size;
    double fine, medium, coarse;
};
const MetricClearanceRow kIso273[] = {
    {"M1", 1.1, 1.2, 1.3},   {"M1.2", 1.3, 1.4, 1.5}, {"M1.4", 1.5, 1.6, 1.8}, {"M1.6", 1.7, 1.8, 2},
    {"M2", 2.2, 2.4, 2.6},   {"M2.5", 2.7, 2.9, 3.1}, {"M3", 3.2, 3.4, 3.6},   {"M3.5", 3.7, 3.9, 4.2},
    {"M4", 4.3, 4.5, 4.8},   {"M5", 5.3, 5.5, 5.8},   {"M6", 6.4, 6.6, 7},     {"M8", 8.4, 9, 10},
    {"M10", 10.5, 11, 12},   {"M12", 13, 13.5, 14.5}, {"M14", 15, 15.5, 16.5}, {"M16", 17, 17.5, 18.5},
    {"M18", 19, 20, 21},     {"M20", 21, 22, 24},     {"M22", 23, 24, 26},     {"M24", 25, 26, 28},
    {"M27", 28, 30, 32},     {"M30", 31, 33, 35},     {"M33", 34, 36, 38},     {"M36", 37, 39, 42},
    {"M39", 40, 42, 45},     {"M42", 43, 45, 48},     {"M45", 46, 48, 52},     {"M48", 50, 52, 56},
    {"M52", 54, 56, 62},     {"M56", 58, 62, 66},     {"M60", 62, 66, 70},     {"M64", 66, 70, 74},
};

// Clearance holes for inch screws, ASME B18.2.8: the close and normal fits,
// each a drill of the number, letter or fractional series.
struct InchClearanceRow {
    const char* size;
    const char *close, *normal;
};
const InchClearanceRow kB1828[] = {
    {"#0", "#52", "#50"},       {"#1", "#48", "#46"},       {"#2", "#43", "#41"},     {"#3", "#37", "#35"},
    {"#4", "#32", "#30"},       {"#5", "#30", "#29"},       {"#6", "#27", "#25"},     {"#8", "#18", "#16"},
    {"#10", "#9", "#7"},        {"#12", "#2", "#1"},        {"1/4", "F", "H"},        {"5/16", "P", "Q"},
    {"3/8", "W", "X"},          {"7/16", "29/64", "15/32"}, {"1/2", "33/64", "17/32"}, {"9/16", "37/64", "19/32"},
    {"5/8", "41/64", "21/32"},  {"3/4", "49/64", "25/32"},  {"7/8", "57/64", "29/32"}, {"1", "1-1/64", "1-1/32"},
};

std::vector<Clearance> MakeClearances() {
    std::vector<Clearance> all;
    for (const MetricClearanceRow& r : kIso273)
        all.push_back({System::Metric, r.size, "ISO 273", {{"fine", r.fine}, {"medium", r.medium}, {"coarse", r.coarse}}});
    for (const InchClearanceRow& r : kB1828)
        all.push_back({System::Inch, r.size, "ASME B18.2.8",
                       {{"close", InchDrill(r.close)}, {"normal", InchDrill(r.normal)}}});
    return all;
}

// Socket-head cap screws: ISO 4762 (head diameter dk max; head height k = d)
// and ASME B18.3 (head diameter A max, inch; head height = the screw's size).
std::vector<SocketHead> MakeSocketHeads() {
    std::vector<SocketHead> heads;
    const struct {
        const char* size;
        double dk, k;
    } iso[] = {{"M1.6", 3, 1.6}, {"M2", 3.8, 2},  {"M2.5", 4.5, 2.5}, {"M3", 5.5, 3},   {"M4", 7, 4},
               {"M5", 8.5, 5},   {"M6", 10, 6},   {"M8", 13, 8},      {"M10", 16, 10},  {"M12", 18, 12},
               {"M14", 21, 14},  {"M16", 24, 16}, {"M20", 30, 20},    {"M24", 36, 24},  {"M30", 45, 30},
               {"M36", 54, 36},  {"M42", 63, 42}, {"M48", 72, 48}};
    for (const auto& r : iso) heads.push_back({System::Metric, r.size, "ISO 4762", r.dk, r.k});
    const struct {
        const char* size;
        double major, head;
    } inch[] = {{"#0", .060, .096}, {"#1", .073, .118}, {"#2", .086, .140},  {"#3", .099, .161},
                {"#4", .112, .183}, {"#5", .125, .205}, {"#6", .138, .226},  {"#8", .164, .270},
                {"#10", .190, .312}, {"1/4", .25, .375}, {"5/16", .3125, .469}, {"3/8", .375, .562},
                {"7/16", .4375, .656}, {"1/2", .5, .750}, {"5/8", .625, .938}, {"3/4", .75, 1.125},
                {"7/8", .875, 1.312}, {"1", 1.0, 1.5}};
    for (const auto& r : inch) heads.push_back({System::Inch, r.size, "ASME B18.3", In(r.head), In(r.major)});
    return heads;
}

// Countersunk-head screws: ISO 10642 (90°, theoretical head diameter) and the
// flat countersunk socket heads of ASME B18.3 (82°, theoretical sharp head
// diameter, inch).
std::vector<FlatHead> MakeFlatHeads() {
    std::vector<FlatHead> heads;
    const struct {
        const char* size;
        double dk;
    } iso[] = {{"M3", 6.72}, {"M4", 8.96}, {"M5", 11.2},  {"M6", 13.44}, {"M8", 17.92},
               {"M10", 22.4}, {"M12", 26.88}, {"M16", 33.6}, {"M20", 40.32}};
    for (const auto& r : iso) heads.push_back({System::Metric, r.size, "ISO 10642", r.dk, 90});
    const struct {
        const char* size;
        double head;
    } inch[] = {{"#0", .138}, {"#1", .168}, {"#2", .197},  {"#3", .226},  {"#4", .255},  {"#5", .281},
                {"#6", .307}, {"#8", .359}, {"#10", .411}, {"1/4", .531}, {"5/16", .656}, {"3/8", .781},
                {"7/16", .844}, {"1/2", .938}, {"5/8", 1.188}, {"3/4", 1.438}};
    for (const auto& r : inch) heads.push_back({System::Inch, r.size, "ASME B18.3", In(r.head), 82});
    return heads;
}

// The drill series: number and letter drills, fractional drills in 1/64 inch
// steps to 2 inches, metric drills in 0.1 mm steps from 0.5 to 25 mm and
// 0.5 mm steps to 50 mm (the jobber and taper-length series of ISO 235).
std::vector<Drill> MakeDrills() {
    std::vector<Drill> drills;
    for (int n = 1; n <= 80; ++n)
        drills.push_back({Drill::Series::Number, "#" + std::to_string(n), In(kNumberDrills[n - 1])});
    for (int i = 0; i < 26; ++i)
        drills.push_back({Drill::Series::Letter, std::string(1, char('A' + i)), In(kLetterDrills[i])});
    for (int k = 1; k <= 128; ++k) drills.push_back({Drill::Series::Fraction, FractionName(k), In(k / 64.0)});
    for (int tenths = 5; tenths <= 500; tenths += tenths < 250 ? 1 : 5)
        drills.push_back({Drill::Series::Metric, MetricName(tenths) + " mm", tenths / 10.0});
    return drills;
}

}  // namespace

const std::vector<Thread>& Threads() {
    static const std::vector<Thread> threads = MakeThreads();
    return threads;
}
const std::vector<Clearance>& Clearances() {
    static const std::vector<Clearance> clearances = MakeClearances();
    return clearances;
}
const std::vector<SocketHead>& SocketHeads() {
    static const std::vector<SocketHead> heads = MakeSocketHeads();
    return heads;
}
const std::vector<FlatHead>& FlatHeads() {
    static const std::vector<FlatHead> heads = MakeFlatHeads();
    return heads;
}
const std::vector<Drill>& Drills() {
    static const std::vector<Drill> drills = MakeDrills();
    return drills;
}

}  // namespace orvelt::standards
