/*
 * Checks the tables of threads, drills, clearances and screw heads against fixed figures, and then
 * the readings made from such sizes. Lengths are in millimetres throughout, inch threads and
 * drills included, so figures known in inches are written as a product with 25.4. The table tests
 * walk the rows directly. The reading tests fill a HoleSizes, pass it to ReadHoleSize, with a
 * KnownThread where the file or the model names one, and look at both the wording and the optional
 * thread of the result. The last test takes designations out of free text with ParseThread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "standards/readings.h"
#include "standards/table.h"

namespace orvelt::standards {
namespace {

// The match is exact, so the name needs the × sign and the spacing of the table. The result points
// into what Threads() returns and is null for an unknown name, which is why callers assert on it
// before reading a field.
const Thread* ThreadNamed(const std::string& designation) {
    for (const Thread& t : Threads())
        if (t.designation == designation) return &t;
    return nullptr;
}

// Basic minor diameters as the thread tables print them (ISO 724 for metric,
// ASME B1.1 for unified), rounded to the table's decimals.
TEST(StandardsTable, MinorDiametersMatchPublishedFigures) {
    const struct {
        const char* thread;
        double minor;
        double decimals;
    } cases[] = {
        {"M3\u00d70.5", 2.459, 3},     {"M4\u00d70.7", 3.242, 3},   {"M5\u00d70.8", 4.134, 3},
        {"M6\u00d71", 4.917, 3},       {"M8\u00d71.25", 6.647, 3},  {"M10\u00d71.5", 8.376, 3},
        {"M12\u00d71.75", 10.106, 3},  {"M16\u00d72", 13.835, 3},   {"M20\u00d72.5", 17.294, 3},
        {"M24\u00d73", 20.752, 3},     {"M8\u00d71", 6.917, 3},     {"M12\u00d71.5", 10.376, 3},
        {"1/4-20 UNC", .1959 * 25.4, 4}, {"1/4-28 UNF", .2113 * 25.4, 4}, {"#10-24 UNC", .1449 * 25.4, 4},
        {"#10-32 UNF", .1562 * 25.4, 4}, {"3/8-16 UNC", .3073 * 25.4, 4}, {"1/2-13 UNC", .4167 * 25.4, 4},
    };
    for (const auto& c : cases) {
        const Thread* t = ThreadNamed(c.thread);
        ASSERT_NE(t, nullptr) << c.thread;
        // Both sides are brought back to the unit of the printed table before they are compared,
        // because the tolerance is half of its last decimal. M6×1 may lie within 0.0005 mm of
        // 4.917, and 1/4-20 UNC within 0.00005 inch of .1959. Without the division that second
        // limit would be taken in millimetres, 25.4 times tighter.
        double unit = t->system == System::Inch ? 25.4 : 1;
        EXPECT_NEAR(t->minor() / unit, c.minor / unit, 0.5 * std::pow(10, -c.decimals)) << c.thread;
    }
}

TEST(StandardsTable, TapDrillsAndDrillSeriesMatchPublishedFigures) {
    // Tap drills are picked sizes, not rounded results, so they are compared to 1e-9 mm. The 64.0
    // matters: 27 / 64 in integers would be 0.
    const struct {
        const char* thread;
        double tap_drill;  // mm
    } taps[] = {{"M3\u00d70.5", 2.5},   {"M4\u00d70.7", 3.3},     {"M5\u00d70.8", 4.2},    {"M6\u00d71", 5},
                {"M8\u00d71.25", 6.8},  {"M10\u00d71.5", 8.5},    {"M12\u00d71.75", 10.2}, {"M16\u00d72", 14},
                {"M20\u00d72.5", 17.5}, {"1/4-20 UNC", .201 * 25.4}, {"1/4-28 UNF", .213 * 25.4},
                {"5/16-18 UNC", .257 * 25.4}, {"3/8-16 UNC", .3125 * 25.4}, {"1/2-13 UNC", 27 / 64.0 * 25.4},
                {"#10-32 UNF", .159 * 25.4}, {"#4-40 UNC", .089 * 25.4}};
    for (const auto& c : taps) {
        const Thread* t = ThreadNamed(c.thread);
        ASSERT_NE(t, nullptr) << c.thread;
        EXPECT_NEAR(t->tap_drill, c.tap_drill, 1e-9) << c.thread;
    }
    // Each comparison adds 1 or 0, and a drill of another series adds to none of the three sums.
    // The named drills in the loop are checked only when they turn up, so the totals after it are
    // what notice a lost row.
    int numbers = 0, letters = 0, fractions = 0;
    for (const Drill& d : Drills()) {
        numbers += d.series == Drill::Series::Number;
        letters += d.series == Drill::Series::Letter;
        fractions += d.series == Drill::Series::Fraction;
        if (d.name == "#1") {
            EXPECT_NEAR(d.diameter, .228 * 25.4, 1e-9);
        }
        if (d.name == "#80") {
            EXPECT_NEAR(d.diameter, .0135 * 25.4, 1e-9);
        }
        if (d.name == "Z") {
            EXPECT_NEAR(d.diameter, .413 * 25.4, 1e-9);
        }
        if (d.name == "1-1/4") {
            EXPECT_NEAR(d.diameter, 31.75, 1e-9);
        }
    }
    EXPECT_EQ(numbers, 80);
    EXPECT_EQ(letters, 26);
    EXPECT_EQ(fractions, 128);
}

// What must hold of any such table, whatever its figures: a tap drill lies
// between a thread's minor and major diameters, clearances are wider than the
// screw and grow from fine to coarse, a head is wider than its clearance.
TEST(StandardsTable, FiguresAreConsistent) {
    for (const Thread& t : Threads()) {
        // A thread without a tap drill size holds no positive number here and is passed over.
        if (t.tap_drill > 0) {
            EXPECT_GT(t.tap_drill, t.minor() - 1e-9) << t.designation;
            EXPECT_LT(t.tap_drill, t.major) << t.designation;
        }
    }
    for (const Clearance& c : Clearances()) {
        const Thread* thread = nullptr;
        // The system is compared as well as the screw. If several threads fit, the last one
        // stands, and only its major diameter is used.
        for (const Thread& t : Threads())
            if (t.screw == c.screw && t.system == c.system) thread = &t;
        ASSERT_NE(thread, nullptr) << c.screw;
        // Starts at the screw's own diameter and moves up with each fit, so the fits must be
        // stored from tightest to widest. For M6 the medium 6.6 must exceed both 6 and the fit
        // before it. After the loop it holds the widest clearance, which is what the head has to
        // cover.
        double previous = thread->major;
        for (const Clearance::Fit& fit : c.fits) {
            EXPECT_GT(fit.diameter, previous) << c.screw << " " << fit.name;
            previous = fit.diameter;
        }
        for (const SocketHead& h : SocketHeads())
            if (h.screw == c.screw && h.system == c.system) {
                EXPECT_GT(h.head_diameter, previous) << c.screw;
            }
    }
}

// What holes of known sizes read as.
TEST(HoleReadings, SizesReadAsTheirStandards) {
    const double in = 25.4;
    // A size with two meanings has them joined by "or", and here it yields a thread only when the
    // tap drill comes first: 5.1054 gives 1/4-20 UNC, while 9 mm, read first as M8 clearance,
    // gives none. The model's unit does not shut out the other system, as 6.6 in an inch model is
    // still M6 clearance. Near is not enough: .2375 inch, 0.0127 mm below letter B, has no
    // standard size.
    const struct {
        double diameter;
        System model;
        std::optional<double> counterbore, countersink, angle;
        const char* text;
        const char* thread;  // "" for none
        ThreadSource source;
    } cases[] = {
        {2.459, System::Metric, {}, {}, {}, "M3\u00d70.5 thread (modelled at its minor \u00d8)", "M3\u00d70.5",
         ThreadSource::MinorDiameter},
        {3.242, System::Metric, {}, {}, {}, "M4\u00d70.7 thread (modelled at its minor \u00d8)", "M4\u00d70.7",
         ThreadSource::MinorDiameter},
        {10.2, System::Metric, {}, {}, {}, "tap drill for M12\u00d71.75 (ISO 2306)", "M12\u00d71.75",
         ThreadSource::TapDrill},
        {6.6, System::Metric, {}, {}, {}, "clearance for M6, medium (ISO 273)", "", {}},
        {6.6, System::Metric, 11.0, {}, {},
         "clearance for M6, medium (ISO 273), socket-head counterbore (ISO 4762)", "", {}},
        {6.6, System::Metric, {}, 13.44, 90.0,
         "clearance for M6, medium (ISO 273), flat-head countersink (ISO 10642)", "", {}},
        {9, System::Metric, {}, {}, {}, "clearance for M8, medium (ISO 273) or tap drill for M10\u00d71 (ISO 2306)",
         "", {}},
        {5, System::Metric, {}, {}, {}, "tap drill for M6\u00d71 (ISO 2306)", "M6\u00d71", ThreadSource::TapDrill},
        {6.7, System::Metric, {}, {}, {}, "6.7 mm drill", "", {}},
        {6.63, System::Metric, {}, {}, {}, "no standard size", "", {}},
        {5.1054, System::Metric, {}, {}, {},
         "#7: tap drill for 1/4-20 UNC or #7: normal clearance for #10 (ASME B18.2.8)", "1/4-20 UNC",
         ThreadSource::TapDrill},
        {.213 * in, System::Inch, {}, {}, {}, "#3: tap drill for 1/4-28 UNF", "1/4-28 UNF", ThreadSource::TapDrill},
        {.257 * in, System::Inch, .4375 * in, {}, {},
         "F: close clearance for 1/4 (ASME B18.2.8), socket-head counterbore (ASME B18.3) or "
         "F: tap drill for 5/16-18 UNC",
         "", {}},
        {.266 * in, System::Inch, .4375 * in, {}, {},
         "H: normal clearance for 1/4 (ASME B18.2.8), socket-head counterbore (ASME B18.3)", "",
         {}},
        {.28125 * in, System::Inch, {}, {}, {}, "9/32 drill", "", {}},
        {.238 * in, System::Inch, {}, {}, {}, "letter B drill", "", {}},
        {.2375 * in, System::Inch, {}, {}, {}, "no standard size", "", {}},
        {6.6, System::Inch, {}, {}, {}, "clearance for M6, medium (ISO 273)", "", {}},
    };
    for (const auto& c : cases) {
        HoleSizes hole;
        hole.diameter = c.diameter;
        hole.model = c.model;
        hole.counterbore_diameter = c.counterbore;
        hole.countersink_diameter = c.countersink;
        hole.countersink_angle = c.angle;
        SizeReading r = ReadHoleSize(hole);
        EXPECT_EQ(r.Text(), c.text) << c.diameter;
        // The first character tells whether a thread is expected. The assertion below must come
        // before the dereferences, as an empty optional can't be read.
        if (*c.thread) {
            ASSERT_TRUE(r.thread) << c.diameter;
            EXPECT_EQ(r.thread->designation, c.thread);
            EXPECT_EQ(r.thread->source, c.source) << c.diameter;
        } else {
            EXPECT_FALSE(r.thread) << c.diameter << " " << (r.thread ? r.thread->designation : "");
        }
    }
}

TEST(HoleReadings, TheFileOrTheModelNamesTheThreadFirst) {
    HoleSizes drilled;
    // By size alone 10.2 reads as the tap drill for M12×1.75, the same thread the two sources
    // below name, so it is the source field that shows which one won.
    drilled.diameter = 10.2;
    // The quantity 4X is dropped and the x becomes ×, but the class 6H stays in the designation,
    // and the depth of 24 is handed through.
    SizeReading from_pmi = ReadHoleSize(drilled, KnownThread{"4X M12x1.75-6H", "PMI #1234", 0, 24.0});
    ASSERT_TRUE(from_pmi.thread);
    EXPECT_EQ(from_pmi.thread->designation, "M12\u00d71.75-6H");
    EXPECT_EQ(from_pmi.thread->source, ThreadSource::Pmi);
    EXPECT_EQ(from_pmi.thread->source_text, "PMI #1234");
    EXPECT_EQ(from_pmi.thread->depth, 24.0);

    // With no designation to go by, the 12.0 leads to M12×1.75, although the table holds M12×1.5
    // too.
    SizeReading modelled = ReadHoleSize(drilled, KnownThread{"", "modelled thread", 12.0, 24.0});
    ASSERT_TRUE(modelled.thread);
    EXPECT_EQ(modelled.thread->designation, "M12\u00d71.75");
    EXPECT_EQ(modelled.thread->source, ThreadSource::ModelledThread);

    // A note that names no thread of the table leaves the size's own reading.
    SizeReading unknown = ReadHoleSize(drilled, KnownThread{"M13x9", "PMI #7", 0, {}});
    ASSERT_TRUE(unknown.thread);
    EXPECT_EQ(unknown.thread->source, ThreadSource::TapDrill);
}

// A bare M8 means the coarse M8×1.25, not M8×1. In "2X 1-1/4-7 UNC" only the quantity goes, and
// the hyphen inside the size stays. An M with no number after it, or with a size the table lacks
// such as M13, gives null.
TEST(ThreadDesignations, ParsedFromNotes) {
    const struct {
        const char* text;
        const char* thread;  // "" for none
        const char* tolerance_class;
    } cases[] = {
        {"4X M12x1.75-6H", "M12\u00d71.75", "6H"}, {"M8", "M8\u00d71.25", ""},
        {"M10\u00d71.25", "M10\u00d71.25", ""},    {"1/4-20 UNC-2B", "1/4-20 UNC", "2B"},
        {"#10-32 UNF", "#10-32 UNF", ""},          {"2X 1-1/4-7 UNC", "1-1/4-7 UNC", ""},
        {"M13", "", ""},                           {"4X \u00d86.6 THRU", "", ""},
        {"TOLERANCE ZONE M", "", ""},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that an expected empty class can't be hidden by one left
        // from the note before.
        std::string tolerance_class;
        const Thread* t = ParseThread(c.text, &tolerance_class);
        if (*c.thread) {
            ASSERT_NE(t, nullptr) << c.text;
            EXPECT_EQ(t->designation, c.thread) << c.text;
            EXPECT_EQ(tolerance_class, c.tolerance_class) << c.text;
        } else {
            EXPECT_EQ(t, nullptr) << c.text;
        }
    }
    EXPECT_EQ(AsciiText("M3\u00d70.5 thread (modelled at its minor \u00d8)"), "M3x0.5 thread (modelled at its minor DIA)");
}

}  // namespace
}  // namespace orvelt::standards
