/*
 * Words the result of a PMI check as text lines, table cells and JSON without checking anything
 * again: statuses, limits, tags and counts are taken as the check gives them. Small helpers spell
 * single values with their symbols, CalloutText and FeatureCalloutText join them into what the
 * drawing says, and Finding, FeatureFinding and Problem word what was concluded. WritePmiCheck and
 * PmiJson walk the same check and build their callouts and ids with the same functions, so the
 * transcript and the JSON can be matched. PmiIdsOf and CalloutsOf start from one counted hole and
 * look up the dimensions and features that name it.
 */
#include "report/pmi_report.h"

#include <algorithm>

#include "count/hole_directions.h"
#include "count/hole_standards.h"
#include "format/number_text.h"
#include "part/names.h"

namespace orvelt {

namespace {

using part::SizeDimension;
using Json = nlohmann::ordered_json;
using Status = DimensionCheck::Status;
using Measures = DimensionCheck::Measures;

// Tolerances of inch dimensions go to four decimals and beyond (0.0005).
std::string Value(double v) { return AtMostDecimals(v, 6); }

// For deviations, which need their sign shown. Value brings the minus of a negative number, so
// only the plus is added here; zero stays unsigned, as in "+0.1/0".
std::string Signed(double v) { return (v > 0 ? "+" : "") + Value(v); }

// The symbol before a dimension's value: Ø, R, nothing for a distance.
std::string Symbol(const SizeDimension& d, bool ascii) {
    switch (d.kind) {
        case SizeDimension::Kind::Diameter: return ascii ? "DIA " : "\u00d8";
        case SizeDimension::Kind::Radius: return "R";
        case SizeDimension::Kind::Distance: return "";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // can warn when a new kind has no symbol.
    return "";
}

// The symbol goes before the first number only, so a range is written as Size of its low end and
// Value of its high end.
std::string Size(const SizeDimension& d, double v, bool ascii) { return Symbol(d, ascii) + Value(v); }

// "A1-A4, B2": tags, runs of three or more of one group joined.
std::string TagList(const std::vector<std::string>& tags) {
    // Splits a tag into leading letters and a number, "A12" into "A" and 12. A tag without digits,
    // starting with a digit, or with anything after its digits is refused and then stands alone in
    // the list.
    auto split = [](const std::string& tag, std::string* letters, long* n) {
        size_t digits = tag.find_first_of("0123456789");
        if (digits == std::string::npos || digits == 0 || tag.find_first_not_of("0123456789", digits) != std::string::npos)
            return false;
        *letters = tag.substr(0, digits);
        *n = std::stol(tag.substr(digits));
        return true;
    };
    // Works on the order given and joins neighbours only, so tags must come sorted by group and
    // number for runs to be found. A1, A2, A3, A4, B2: from i = 0, j advances to 3, giving
    // "A1-A4", then i = 4 gives "B2".
    std::string text;
    for (size_t i = 0; i < tags.size();) {
        std::string letters, next_letters;
        long n = 0, next = 0;
        size_t j = i;
        // The run goes on while the letters match and the number is n plus the distance from i.
        // With n = 1 and i = 0, the tag at index 3 has to be number 4; a gap or a repeated tag
        // ends the run.
        if (split(tags[i], &letters, &n))
            while (j + 1 < tags.size() && split(tags[j + 1], &next_letters, &next) && next_letters == letters &&
                   next == n + static_cast<long>(j + 1 - i))
                ++j;
        if (!text.empty()) text += ", ";
        text += tags[i];
        // Two neighbours are written out as "A1, A2", since a dash between them would save
        // nothing; the dash starts at three.
        if (j >= i + 2) text += "-" + tags[j];
        else if (j == i + 1) text += ", " + tags[j];
        // Continues after the last tag taken into the run, so no tag is written twice.
        i = j + 1;
    }
    return text;
}

// Completes "not a hole: on ..." and the JSON member "on". Bounds values other than Boss and Blend
// share the default wording.
const char* OnWhat(part::Bounds on) {
    switch (on) {
        case part::Bounds::Boss: return "a boss or outside diameter";
        case part::Bounds::Blend: return "a fillet or sphere";
        default: return "no round face";
    }
}

// "the model's Ø35", "the model's depth 12.5".
std::string Measured(const DimensionCheck& c, bool ascii) {
    // A distance has no symbol to tell what was measured, so the name of the measure stands in its
    // place; a diameter or radius is told by its symbol.
    const SizeDimension& d = c.dimension;
    if (d.kind != SizeDimension::Kind::Distance) return "the model's " + Size(d, c.measured, ascii);
    return std::string("the model's ") + MeasuresName(c.measures) + " " + Value(c.measured);
}

// Needs low and high filled in by the check. Equal ends mean a single permitted size: 10 and 10
// give "Ø10 only", 34.8 and 35.2 give "Ø34.8 to 35.2".
std::string Allowed(const DimensionCheck& c, bool ascii) {
    const SizeDimension& d = c.dimension;
    return c.low == c.high ? Size(d, c.low, ascii) + " only" : Size(d, c.low, ascii) + " to " + Value(c.high);
}

std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// What the check found, after the callout and its holes.
std::string Finding(const DimensionCheck& c, bool ascii) {
    const SizeDimension& d = c.dimension;
    // Put before the verdict of a distance, so a line reads "depth agrees ..."; it stays empty for
    // diameters and radii.
    std::string what = d.kind == SizeDimension::Kind::Distance ? std::string(MeasuresName(c.measures)) + " " : "";
    bool fit = d.tolerance == SizeDimension::Tolerance::FitClass;
    // A callout that names a thread is judged by what the thread takes, so the two verdicts that
    // quote limits are worded for it before the switch. Other statuses of a threaded callout fall
    // through to the general wording below.
    const std::string thread = HoleStandard::Spelled(c.thread, ascii);
    if (!thread.empty() && c.status == Status::Agrees)
        return "agrees (" + Measured(c, ascii) + "; the thread " + thread + " takes " + Allowed(c, ascii) + ")";
    if (!thread.empty() && c.status == Status::OutOfTolerance)
        return std::string(StatusName(c.status)) + ": " + Measured(c, ascii) + ", the callout's thread " + thread +
               " takes " + Allowed(c, ascii);
    switch (c.status) {
        case Status::Agrees:
            // Limits are quoted on agreement for a fit class alone, because a callout such as "Ø10
            // H7" shows no numbers for them while the other forms already do.
            return what + "agrees (" + Measured(c, ascii) + (fit ? "; " + d.fit + " allows " + Allowed(c, ascii) : "") + ")";
        case Status::OutOfTolerance:
        case Status::OffNominal:
            return what + StatusName(c.status) + ": " + Measured(c, ascii) + ", the callout" +
                   (fit ? " (" + d.fit + ")" : "") + " allows " + Allowed(c, ascii);
        case Status::NotChecked:
            // The missing measurement has to be tested first: the other reason for not checking
            // quotes the measured value, which does not exist here.
            if (!c.has_measured) return what + "not checked: not measured between its faces";
            return what + "not checked: fit class " + d.fit + ", whose limits are not in the table (" +
                   Measured(c, ascii) + ")";
        case Status::DifferentSizes: {
            // Lists the sizes found on the faces in the order of the check, each with its symbol,
            // as in "Ø6, Ø6.5".
            std::string sizes;
            for (size_t i = 0; i < c.sizes.size(); ++i) sizes += (i ? ", " : "") + Size(d, c.sizes[i], ascii);
            return "different sizes: its faces are " + sizes;
        }
        case Status::NotAHole: return std::string("not a hole: on ") + OnWhat(c.on);
        case Status::NoFaces: return "no faces: attached to nothing of the shape counted";
        case Status::NoValue:
            // A callout without a value can still be attached to measured faces, and then the
            // model's size is given to help find what was meant.
            return "no value in the file" + (c.has_measured ? " (" + Measured(c, ascii) + ")" : std::string());
        case Status::CountDiffers:
            // Three counts meet here: stated, named and of that size in the model. With 10 stated,
            // 8 named and 10 in the model, A9 and A10 being the others, it reads "states 10X and
            // names 8 holes (...); the model has 10 of its size (A9, A10 too)".
            return "count differs: the callout states " + std::to_string(d.count) + "X and names " +
                   Plural(c.holes.size(), "hole", "holes") + " (" + Measured(c, ascii) + "); the model has " +
                   std::to_string(c.holes_of_size) + " of its size" +
                   (c.others_of_size_tags.empty() ? "" : " (" + TagList(c.others_of_size_tags) + " too)");
    }
    return "";
}

std::string GroupName(const PartialGroup& g, bool ascii) {
    // An empty direction is left out together with its space, giving "group 2 (Ø6.5)".
    return (g.direction.empty() ? "" : g.direction + " ") + "group " + std::to_string(g.group) + " (" +
           (ascii ? "DIA " : "\u00d8") + Value(g.diameter) + ")";
}

// ---- hole features ----

using part::HoleFeature;
using FeatureStatus = HoleFeatureCheck::Status;

std::string Diameter(double v, bool ascii) { return (ascii ? "DIA " : "\u00d8") + Value(v); }

std::string Degrees(double v, bool ascii) { return Value(v) + (ascii ? " DEG" : "\u00b0"); }

// A value's deviations after it: " ±0.1", " +0.1/-0.05"; nothing without.
std::string Deviations(const HoleFeature::Value& v, bool ascii) {
    // A tolerance in a form that was not read also adds nothing here, so the callout then shows
    // the bare nominal; FeatureFinding and the JSON are where that is told.
    if (v.tolerance != HoleFeature::Value::Tolerance::Deviations) return "";
    // The comparison is exact. Deviations that differ only in their last bits are written as a
    // pair, for example "+0.1/-0.1", rather than with the plus-minus sign.
    if (v.upper == -v.lower) return (ascii ? " +/-" : " \u00b1") + Value(v.upper);
    return " " + Signed(v.upper) + "/" + Signed(v.lower);
}

// Begins with its own space, so callers append it straight after a diameter. It does not look at
// `given`; callers test that first.
std::string Depth(const HoleFeature::Value& v, bool ascii) {
    return (ascii ? " DEPTH " : " \u21a7 ") + Value(v.nominal) + Deviations(v, ascii);
}

// In symbols a counterdrill looks the same as a counterbore, while the spelled-out form tells them
// apart. Round would fall into the default, so FeatureCalloutText keeps it from getting here.
const char* CounterSymbol(HoleFeature::Kind kind, bool ascii) {
    switch (kind) {
        case HoleFeature::Kind::Spotface: return ascii ? " SPOTFACE " : " SF ";
        case HoleFeature::Kind::Counterdrill: return ascii ? " CDRILL " : " \u2334 ";
        case HoleFeature::Kind::Countersink: return ascii ? " CSK " : " \u2335 ";
        default: return ascii ? " CBORE " : " \u2334 ";
    }
}

// "the model's Ø6.5", "the model's depth 12, 14", "the model has none".
std::string ModelValues(const FeatureMismatch& m, bool ascii) {
    // No model values means the model lacks the feature, which has to be told apart before any
    // symbol is put around an empty list.
    if (m.model.empty()) return "the model has none";
    std::string values;
    for (size_t i = 0; i < m.model.size(); ++i) values += (i ? ", " : "") + Value(m.model[i]);
    using What = FeatureMismatch::What;
    bool diameter = m.what == What::Diameter || m.what == What::CounterDiameter;
    bool angle = m.what == What::PointAngle || m.what == What::CountersinkAngle;
    // The diameter symbol is written once before the list and the degree sign once after it: 6.5
    // and 6.6 give "Ø6.5, 6.6", 90 and 120 give "90, 120°".
    return "the model's " + (diameter ? std::string(ascii ? "DIA " : "\u00d8") : "") + values +
           (angle ? (ascii ? " DEG" : "\u00b0") : "");
}

std::string Mismatch(const FeatureMismatch& m, HoleFeature::Kind kind, bool ascii) {
    std::string name = MismatchName(m, kind);
    // A stated form marks a mismatch in kind rather than in size, so the two forms are quoted and
    // the numeric limits are not used.
    if (!m.stated_form.empty()) return name + ": the definition states " + m.stated_form + ", the model's is " + m.model_form;
    using What = FeatureMismatch::What;
    bool diameter = m.what == What::Diameter || m.what == What::CounterDiameter;
    bool angle = m.what == What::PointAngle || m.what == What::CountersinkAngle;
    std::string before = diameter ? (ascii ? "DIA " : "\u00d8") : "", after = angle ? (ascii ? " DEG" : "\u00b0") : "";
    // Equal limits leave one permitted value. A diameter from 6.4 to 6.6 gives "Ø6.4 to 6.6", an
    // angle from 118 to 120 gives "118 to 120°".
    std::string allowed = m.low == m.high ? before + Value(m.low) + after + " only"
                                          : before + Value(m.low) + " to " + Value(m.high) + after;
    return name + ": " + ModelValues(m, ascii) + ", the definition allows " + allowed;
}

std::string FeatureFinding(const HoleFeatureCheck& c, bool ascii) {
    std::string status = FeatureStatusName(c.status);
    switch (c.status) {
        case FeatureStatus::Agrees:
            // Agreement covers just what could be compared. When a tolerance was not read, the
            // line says so, lest the reader take that value as confirmed.
            return c.all_checked ? status : status + " (a tolerance of a form not read left its value unchecked)";
        case FeatureStatus::OutOfTolerance:
        case FeatureStatus::OffNominal:
        case FeatureStatus::Differs: {
            std::string text = status + ": ";
            // One definition can miss on several values at once; they stay on one line, parted by
            // semicolons.
            for (size_t i = 0; i < c.mismatches.size(); ++i)
                text += (i ? "; " : "") + Mismatch(c.mismatches[i], c.feature.kind, ascii);
            return text;
        }
        case FeatureStatus::NotChecked: return status + ": its tolerances are of a form not read";
        case FeatureStatus::NoFaces: return status + ": its occurrences tie to no hole of the shape counted";
        case FeatureStatus::CountDiffers: {
            // With 4 occurrences, 3 holes, 1 untied and 3 of the kind in the model this gives "4
            // occurrences tie to 3 holes (1 occurrence to none); the model has 3 of its
            // machining". The untied part and the list of other tags appear only when there is
            // something to tell.
            std::string text = status + ": " + Plural(c.feature.occurrences.size(), "occurrence", "occurrences") +
                               " tie to " + Plural(c.holes.size(), "hole", "holes");
            if (c.untied) text += " (" + Plural(c.untied, "occurrence", "occurrences") + " to none)";
            text += "; the model has " + std::to_string(c.holes_of_kind) + " of its machining";
            if (!c.others_of_kind_tags.empty()) text += " (" + TagList(c.others_of_kind_tags) + " too)";
            return text;
        }
    }
    return status;
}

// Words a contradiction within the definition itself, which does not depend on the model. Where
// two values clash, `value` belongs to the counter and `other` to the drill or hole; the kind
// supplies the counter's name.
std::string Problem(const FeatureProblem& p, HoleFeature::Kind kind, bool ascii) {
    std::string counter = CounterName(kind);
    switch (p.kind) {
        case FeatureProblem::Kind::CounterNotWider:
            return "its " + counter + " (" + Diameter(p.value, ascii) + ") is not wider than its drill (" +
                   Diameter(p.other, ascii) + ")";
        case FeatureProblem::Kind::CounterNotShallower:
            return "its " + counter + " (depth " + Value(p.value) + ") is not shallower than its hole (depth " +
                   Value(p.other) + ")";
        case FeatureProblem::Kind::PointWithoutAngle: return "its drill point gives no angle";
        case FeatureProblem::Kind::ImpossiblePointAngle:
            return "its drill point's angle (" + Degrees(p.value, ascii) + ") is not between 0 and 180 degrees";
        case FeatureProblem::Kind::CountersinkAngle:
            return "its countersink angle (" + Degrees(p.value, ascii) + ") is not between 0 and 180 degrees";
    }
    return "";
}

// A value the file does not give becomes null, which keeps it apart from a real 0. The deviations
// are added only when they were read, and an unread tolerance is flagged beside the nominal, so a
// reader does not mistake it for no tolerance.
Json FeatureValueJson(const HoleFeature::Value& v) {
    if (!v.given) return nullptr;
    Json j = {{"nominal", v.nominal}};
    if (v.tolerance == HoleFeature::Value::Tolerance::Deviations) {
        j["upper"] = v.upper;
        j["lower"] = v.lower;
    }
    if (v.tolerance == HoleFeature::Value::Tolerance::Unread) j["tolerance"] = "unread";
    return j;
}

}  // namespace

// Also used for hole features and their occurrences, so one id has the same spelling in the
// transcript, the hole table and the JSON.
std::string DimensionName(int id) { return "#" + std::to_string(id); }

std::string CalloutText(const SizeDimension& d, bool ascii) {
    std::string count = d.count > 0 ? std::to_string(d.count) + "X " : "";
    // Without a value no tolerance can be written, so this returns before the switch. The space
    // parts the symbol from the bracket and is not needed for a distance, which has no symbol.
    if (!d.has_value) return count + Symbol(d, ascii) + (d.kind == SizeDimension::Kind::Distance ? "" : " ") + "(no value)";
    auto size = [&](double v) { return Size(d, v, ascii); };
    std::string text;
    switch (d.tolerance) {
        case SizeDimension::Tolerance::PlusMinus:
            // Here upper and lower are deviations from the nominal, and an exact opposite pair
            // shrinks to one number: 0.15 and -0.15 give "Ø25 ±0.15".
            text = size(d.nominal) + (d.upper == -d.lower ? (ascii ? " +/-" : " \u00b1") + Value(d.upper)
                                                          : " " + Signed(d.upper) + "/" + Signed(d.lower));
            break;
        // For limits the same two fields hold the end sizes themselves, not deviations, and the
        // nominal is not shown.
        case SizeDimension::Tolerance::Limits: text = size(d.lower) + " to " + Value(d.upper); break;
        case SizeDimension::Tolerance::FitClass: text = size(d.nominal) + " " + d.fit; break;
        case SizeDimension::Tolerance::None: text = size(d.nominal); break;
    }
    std::string thread;
    // A named thread leads and the size moves into brackets with its unit. With a count of 4, a
    // thread spelled M6 and a diameter of 5, the result is "4X M6 (Ø5 mm)".
    if (ThreadNamed(d, &thread)) return count + HoleStandard::Spelled(thread, ascii) + " (" + text + " " + d.unit + ")";
    return count + text + " " + d.unit;
}

std::string FeatureCalloutText(const HoleFeature& f, bool ascii) {
    // The parts follow the order of machining: hole, depth, bottom, then the counter. A blind hole
    // of diameter 8 and depth 20 with a 118 degree drill point gives "Ø8 ↧ 20 118° mm".
    std::string text = Diameter(f.diameter.nominal, ascii) + Deviations(f.diameter, ascii);
    if (f.through) text += " THRU";
    else if (f.depth.given) text += Depth(f.depth, ascii);
    // A through hole has no bottom to describe, so both bottom forms are skipped for it even if
    // the definition holds one.
    if (!f.through && f.bottom == HoleFeature::Bottom::Flat) text += " FLAT BTM";
    if (!f.through && f.bottom == HoleFeature::Bottom::DrillPoint && f.point_angle.given)
        text += " " + Degrees(f.point_angle.nominal, ascii);
    // The counter's depth and angle are written only behind its diameter; without that diameter
    // the whole counter part is left out.
    if (f.kind != HoleFeature::Kind::Round && f.counter_diameter.given) {
        text += CounterSymbol(f.kind, ascii) + Diameter(f.counter_diameter.nominal, ascii) +
                Deviations(f.counter_diameter, ascii);
        if (f.counter_depth.given) text += Depth(f.counter_depth, ascii);
        // Gives for example "⌵ Ø12 × 90°". Angles show their nominal alone; the diameters and
        // depths carry their deviations.
        if (f.countersink_angle.given) text += (ascii ? " X " : " \u00d7 ") + Degrees(f.countersink_angle.nominal, ascii);
    }
    return text + " " + f.unit;
}

const char* FeatureKindText(HoleFeature::Kind kind) {
    return kind == HoleFeature::Kind::Round ? "round hole" : CounterName(kind);
}

std::string FeatureText(const HoleFeature& f, bool ascii) {
    return std::string(FeatureKindText(f.kind)) + " " + FeatureCalloutText(f, ascii);
}

// The pointers lead into check.features, so the check must outlive the result and its features
// must not be moved or resized meanwhile.
std::vector<const HoleFeatureCheck*> FeaturesOnHoles(const PmiCheck& check, const std::vector<int>& holes) {
    std::vector<const HoleFeatureCheck*> found;
    for (const HoleFeatureCheck& f : check.features)
        for (int id : holes)
            if (std::find(f.holes.begin(), f.holes.end(), id) != f.holes.end()) {
                // Stopping at the first shared hole keeps a feature from being listed twice when
                // it ties to several of the holes asked for.
                found.push_back(&f);
                break;
            }
    return found;
}

namespace {

// The recognised holes a counted hole's circles are rims of.
std::vector<int> RecognisedHoles(const PmiCheck& check, const ResultHole& hole) {
    // A circle that is no rim of a recognised hole is skipped. An id can come up twice, as when
    // both rims of one hole are in the list; that does no harm, because FeaturesOnHoles only tests
    // for membership.
    std::vector<int> ids;
    for (const ResultCircle& c : hole.circles) {
        auto found = check.hole_of_rim.find(c.tag);
        if (found != check.hole_of_rim.end()) ids.push_back(found->second);
    }
    return ids;
}

}  // namespace

// Dimensions come first, then features, the same walk as in CalloutsOf. Entry i here belongs to
// callout i there, so a change of order has to be made in both.
std::vector<std::string> PmiIdsOf(const PmiCheck& check, const ResultHole& hole) {
    std::vector<std::string> ids;
    for (const DimensionCheck* d : check.DimensionsOf(hole)) ids.push_back(DimensionName(d->dimension.id));
    for (const HoleFeatureCheck* f : FeaturesOnHoles(check, RecognisedHoles(check, hole)))
        ids.push_back(DimensionName(f->feature.id));
    return ids;
}

// Dimensions keep their plain callout, while features get their kind in front, since a row may mix
// the two.
std::vector<std::string> CalloutsOf(const PmiCheck& check, const ResultHole& hole, bool ascii) {
    std::vector<std::string> callouts;
    for (const DimensionCheck* d : check.DimensionsOf(hole)) callouts.push_back(CalloutText(d->dimension, ascii));
    for (const HoleFeatureCheck* f : FeaturesOnHoles(check, RecognisedHoles(check, hole)))
        callouts.push_back(FeatureText(f->feature, ascii));
    return callouts;
}

void WritePmiCheck(std::ostream& out, const PmiCheck& check, bool ascii) {
    // Leaves before the heading, so a count without PMI adds not even a blank line to the
    // transcript.
    if (check.empty()) return;
    size_t agree = 0, features_agree = 0;
    for (const DimensionCheck& c : check.dimensions) agree += c.status == Status::Agrees ? 1 : 0;
    for (const HoleFeatureCheck& f : check.features) features_agree += f.status == FeatureStatus::Agrees ? 1 : 0;
    out << "\nPMI check: ";
    if (!check.dimensions.empty())
        out << Plural(check.dimensions.size(), "dimension", "dimensions") << ", " << agree << " agree";
    // The semicolon is needed only if the dimensions were written before it; with features alone
    // the summary starts at their count.
    if (!check.features.empty())
        out << (check.dimensions.empty() ? "" : "; ") << Plural(check.features.size(), "hole feature", "hole features")
            << ", " << features_agree << (features_agree == 1 && check.features.size() == 1 ? " agrees" : " agree");
    out << "\n";
    for (const DimensionCheck& c : check.dimensions) {
        out << "  " << DimensionName(c.dimension.id) << " " << CalloutText(c.dimension, ascii) << ": ";
        if (!c.tags.empty()) out << TagList(c.tags) << ": ";
        // Holes that the callout names but this count left out have no tags to list, so they are
        // told by number.
        if (c.not_counted) out << Plural(c.not_counted, "hole", "holes") << " not counted here: ";
        out << Finding(c, ascii) << "\n";
    }
    for (const HoleFeatureCheck& f : check.features) {
        out << "  " << DimensionName(f.feature.id) << " " << FeatureKindText(f.feature.kind) << " "
            << FeatureCalloutText(f.feature, ascii) << ", "
            << Plural(f.feature.occurrences.size(), "occurrence", "occurrences") << ": ";
        if (!f.tags.empty()) out << TagList(f.tags) << ": ";
        if (f.not_counted) out << Plural(f.not_counted, "hole", "holes") << " not counted here: ";
        out << FeatureFinding(f, ascii) << "\n";
    }
    // The group's size is the sum of both lists: 3 dimensioned and 1 undimensioned give "only 3 of
    // its 4 holes carry a dimension", followed by the tags of the 3.
    for (const PartialGroup& g : check.partial_groups)
        out << "  " << GroupName(g, ascii) << ": only " << g.dimensioned.size() << " of its "
            << g.dimensioned.size() + g.undimensioned.size() << " holes "
            << (g.dimensioned.size() == 1 ? "carries" : "carry") << " a dimension (" << TagList(g.dimensioned_tags)
            << ")\n";
    if (!check.undimensioned.empty()) out << "  Undimensioned: " << TagList(check.undimensioned_tags) << "\n";
    // The heading is written with the first problem found, so it is absent when there is none.
    // These lines stand apart from the verdicts above because they are about the definition, not
    // the part.
    bool problems = false;
    for (const HoleFeatureCheck& f : check.features)
        for (const FeatureProblem& p : f.problems) {
            if (!problems) out << "Problems of the file's PMI (not of the part):\n";
            problems = true;
            out << "  " << DimensionName(f.feature.id) << " " << FeatureKindText(f.feature.kind) << " "
                << FeatureCalloutText(f.feature, ascii) << ": " << Problem(p, f.feature.kind, ascii) << "\n";
        }
}

Json PmiJson(const PmiCheck& check) {
    Json dimensions = Json::array();
    for (const DimensionCheck& c : check.dimensions) {
        const SizeDimension& d = c.dimension;
        Json r;
        r["id"] = DimensionName(d.id);
        r["kind"] = part::NameOf(d.kind);
        if (d.kind == SizeDimension::Kind::Distance) r["measures"] = MeasuresName(c.measures);
        // Keys that apply to every dimension stay present and become null when there is no value,
        // so a reader need not test for them; the keys under an `if` depend on the kind or status.
        r["nominal"] = d.has_value ? Json(d.nominal) : Json(nullptr);
        r["unit"] = d.unit;
        r["tolerance"] = part::NameOf(d.tolerance);
        // Both forms fill upper and lower, but with different meanings: deviations for plus-minus,
        // end sizes for limits. A reader has to look at "tolerance" first.
        bool deviations = d.tolerance == SizeDimension::Tolerance::PlusMinus ||
                          d.tolerance == SizeDimension::Tolerance::Limits;
        r["upper"] = deviations ? Json(d.upper) : Json(nullptr);
        r["lower"] = deviations ? Json(d.lower) : Json(nullptr);
        if (d.tolerance == SizeDimension::Tolerance::FitClass) r["fit"] = d.fit;
        // The range the check compared against, resolved to sizes, which also covers fit classes
        // whose callout gives no numbers.
        r["limits"] = c.has_limits ? Json::array({c.low, c.high}) : Json(nullptr);
        r["callout"] = CalloutText(d);
        r["count"] = d.count > 0 ? Json(d.count) : Json(nullptr);
        r["holes"] = c.counted;
        r["tags"] = c.tags;
        r["holes_not_counted"] = c.not_counted;
        // Holes of the same size can be counted only against a stated count and a measured size,
        // so the two keys are left out otherwise.
        if (d.count > 0 && c.has_measured) {
            r["holes_of_size"] = c.holes_of_size;
            r["other_tags_of_size"] = c.others_of_size_tags;
        }
        if (c.status == Status::NotAHole) r["on"] = OnWhat(c.on);
        r["measured"] = c.has_measured ? Json(c.measured) : Json(nullptr);
        if (c.status == Status::DifferentSizes) r["sizes"] = c.sizes;
        r["status"] = StatusName(c.status);
        dimensions.push_back(r);
    }
    Json partial = Json::array();
    for (const PartialGroup& g : check.partial_groups)
        partial.push_back({{"direction", g.direction},
                           {"group", g.group},
                           {"diameter", g.diameter},
                           {"dimensioned", g.dimensioned},
                           {"dimensioned_tags", g.dimensioned_tags},
                           {"undimensioned", g.undimensioned},
                           {"undimensioned_tags", g.undimensioned_tags}});
    Json features = Json::array();
    for (const HoleFeatureCheck& c : check.features) {
        const HoleFeature& f = c.feature;
        Json r;
        r["id"] = DimensionName(f.id);
        r["kind"] = part::NameOf(f.kind);
        r["unit"] = f.unit;
        r["through"] = f.through;
        // A bottom the file does not give is null rather than a name.
        r["bottom"] = f.bottom == HoleFeature::Bottom::NotGiven ? Json(nullptr) : Json(part::NameOf(f.bottom));
        r["diameter"] = FeatureValueJson(f.diameter);
        r["depth"] = FeatureValueJson(f.depth);
        r["point_angle"] = FeatureValueJson(f.point_angle);
        r["counter_diameter"] = FeatureValueJson(f.counter_diameter);
        r["counter_depth"] = FeatureValueJson(f.counter_depth);
        r["countersink_angle"] = FeatureValueJson(f.countersink_angle);
        r["callout"] = FeatureCalloutText(f);
        Json occurrences = Json::array();
        for (const HoleFeature::Occurrence& o : f.occurrences) occurrences.push_back(DimensionName(o.id));
        r["occurrences"] = occurrences;
        // Counts the occurrences in the file, including ones tied to no hole, so it can differ
        // from the number of holes.
        r["count"] = f.occurrences.size();
        r["holes"] = c.counted;
        r["tags"] = c.tags;
        r["holes_not_counted"] = c.not_counted;
        r["holes_of_kind"] = c.holes_of_kind;
        r["other_tags_of_kind"] = c.others_of_kind_tags;
        Json mismatches = Json::array();
        // Mismatches and problems are written with symbols spelled out, unlike "callout" above,
        // which keeps them.
        for (const FeatureMismatch& m : c.mismatches) mismatches.push_back(Mismatch(m, f.kind, true));
        r["mismatches"] = mismatches;
        Json problems = Json::array();
        for (const FeatureProblem& p : c.problems) problems.push_back(Problem(p, f.kind, true));
        r["problems"] = problems;
        r["status"] = FeatureStatusName(c.status);
        features.push_back(r);
    }
    // The JSON type keeps insertion order, so the order of these statements is the order in the
    // output. "hole_features" is left out when empty, while the other lists stay as empty arrays.
    Json out = {{"dimensions", dimensions}};
    if (!features.empty()) out["hole_features"] = features;
    out["undimensioned"] = check.undimensioned;
    out["undimensioned_tags"] = check.undimensioned_tags;
    out["partial_groups"] = partial;
    return out;
}

}  // namespace orvelt
