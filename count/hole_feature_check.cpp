/*
 * Compares one hole definition with the recognised holes and reduces the result to a status.
 * CheckHoleFeature first ties the occurrences to holes, then passes the tied holes' machining to
 * CompareValues, whose Comparison object appends mismatches straight into the check; StatusOf
 * ranks what was found. CountHoleFeatures is a second pass over a whole list of finished checks,
 * because it needs the holes the other definitions tied to, and it can turn an agreeing check into
 * CountDiffers. Lengths are converted to the definition's unit and rounded to ten digits before
 * they meet a limit.
 */
#include "count/hole_feature_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "format/number_text.h"

namespace orvelt {

namespace {

using part::HoleFeature;
using What = FeatureMismatch::What;
using Status = HoleFeatureCheck::Status;

// Sizes compared to ten significant digits, as the dimension check does:
// the export's noise goes, nothing a tolerance could mean.
double WithoutNoise(double v) { return std::strtod(Significant(v, 10).c_str(), nullptr); }

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A length of the part in the feature's unit.
double InFeatureUnit(double length, const std::string& part_unit, const HoleFeature& f) {
    // Where either unit has no positive millimetre size the length is compared unconverted, still
    // rounded. For example 1 inch against a definition in mm gives 1 * 25.4 / 1 = 25.4.
    double from = part::MillimetresPer(part_unit), to = part::MillimetresPer(f.unit);
    return WithoutNoise(from > 0 && to > 0 ? length * from / to : length);
}

// The limits a value allows: its deviations, or its nominal alone.
void LimitsOf(const HoleFeature::Value& v, double* low, double* high) {
    *low = *high = v.nominal;
    // Without readable deviations both limits stay at the nominal, which OfKind relies on for a
    // tolerance of a form not read. A nominal of 10 with -0.1 and +0.2 gives 9.9 to 10.2, the sums
    // rounded so that binary addition leaves no stray digits.
    if (v.tolerance == HoleFeature::Value::Tolerance::Deviations) {
        *low = WithoutNoise(v.nominal + v.lower);
        *high = WithoutNoise(v.nominal + v.upper);
    }
}

bool Within(double value, double low, double high) {
    // The slack is relative, because the measured value was rounded to ten digits and a bare
    // nominal was not. A nominal of 8.46666666666667 meets a measured 8.466666667: they differ by
    // about 3e-10, and the slack is about 8e-9. With both limits zero there is no slack.
    double slack = 1e-9 * std::max(std::fabs(low), std::fabs(high));
    return value >= low - slack && value <= high + slack;
}

// The recognised holes each occurrence ties to: by its faces, else by its
// placement (a hole whose axis is the placement's, through its point).
std::set<int> TiedHoles(const HoleFeature& f, const std::vector<FeatureHole>& holes, size_t* untied) {
    // A set, so two occurrences on the same hole give one id; CountHoleFeatures later sees that as
    // fewer holes than occurrences.
    std::set<int> out;
    *untied = 0;
    for (const HoleFeature::Occurrence& o : f.occurrences) {
        std::set<int> tied;
        for (const FeatureHole& h : holes) {
            bool by_faces = false;
            // One shared face is enough, and an occurrence whose faces belong to several holes
            // ties to all of them.
            for (int face : o.faces) by_faces = by_faces || std::count(h.faces.begin(), h.faces.end(), face) > 0;
            if (by_faces) tied.insert(h.id);
        }
        // Placement is tried only for an occurrence that names no faces. One that names faces
        // found on no hole stays untied, even if its placement would fit.
        if (tied.empty() && o.faces.empty() && o.placed)
            for (const FeatureHole& h : holes) {
                // The absolute value accepts opposite axes as the same line. The test needs unit
                // axes: a longer or shorter one would fail it even when parallel.
                if (std::fabs(std::fabs(Dot(o.axis, h.axis)) - 1) > 1e-9) continue;
                double d[3] = {o.point[0] - h.entry[0], o.point[1] - h.entry[1], o.point[2] - h.entry[2]};
                // Pythagoras gives the distance of the placement's point from the hole's axis,
                // wherever along it the point lies. With d = (3, 4, 12) and the axis along Z,
                // along is 12 and off is 5. The clamp to zero keeps rounding from handing sqrt a
                // negative number for a point on the axis.
                double along = Dot(d, h.axis), off = std::sqrt(std::max(0.0, Dot(d, d) - along * along));
                double size = h.features ? h.features->diameter : 1;
                // The tolerance grows with the hole: a diameter of 10 allows 1.1e-5, and a hole
                // without features, taken as size 1, allows 2e-6.
                if (off <= 1e-6 * (1 + std::fabs(size))) tied.insert(h.id);
            }
        if (tied.empty()) ++*untied;
        out.insert(tied.begin(), tied.end());
    }
    return out;
}

// Gathers the mismatches of one definition. It keeps references and a pointer to its constructor's
// arguments, so it must not outlive them.
class Comparison {
public:
    Comparison(const HoleFeature& f, const std::string& part_unit, HoleFeatureCheck* check)
        : f_(f), part_unit_(part_unit), check_(check) {}

    // A size of the definition against each hole's (nullopt: the hole has
    // none of it). `length`: in the part's unit, converted; else an angle.
    void Size(What what, const HoleFeature::Value& v, const std::vector<std::optional<double>>& model, bool length) {
        if (!v.given) return;
        if (v.tolerance == HoleFeature::Value::Tolerance::Unread) {
            // A value whose tolerance was not read is not compared at all, so a check may still
            // agree while all_checked is false.
            check_->all_checked = false;
            return;
        }
        ++checked_;
        FeatureMismatch m;
        m.what = what;
        m.toleranced = v.tolerance == HoleFeature::Value::Tolerance::Deviations;
        LimitsOf(v, &m.low, &m.high);
        bool missing = false;
        for (const std::optional<double>& value : model) {
            if (!value) {
                missing = true;
                continue;
            }
            double x = length ? InFeatureUnit(*value, part_unit_, f_) : WithoutNoise(*value);
            // Values are already rounded, so exact equality is enough to list a size shared by
            // many holes once.
            if (!Within(x, m.low, m.high) && !std::count(m.model.begin(), m.model.end(), x)) m.model.push_back(x);
        }
        // Holes lacking the value matter only when no other hole is outside the limits: then the
        // form "none" marks the mismatch, and StatusOf treats it as a difference of form. If some
        // hole is outside, its size is reported and the lack is not.
        if (m.model.empty() && !missing) return;
        std::sort(m.model.begin(), m.model.end());
        if (m.model.empty()) m.model_form = "none";
        check_->mismatches.push_back(m);
    }

    // A form (through or blind, the bottom) against each hole's.
    void Form(What what, const std::string& stated, const std::vector<std::string>& model) {
        ++checked_;
        for (const std::string& form : model)
            if (form != stated) {
                // Only the first differing form is recorded, so a definition gets at most one
                // mismatch for through or blind and one for the bottom.
                FeatureMismatch m;
                m.what = what;
                m.stated_form = stated;
                m.model_form = form;
                check_->mismatches.push_back(m);
                return;
            }
    }

    int checked() const { return checked_; }

private:
    const HoleFeature& f_;
    const std::string& part_unit_;
    HoleFeatureCheck* check_;
    int checked_ = 0;
};

const char* BottomForm(const HoleFeatures& h) {
    if (h.through) return "through";
    // This text equals neither form a definition can state, so a blind hole with an unread bottom
    // counts as a mismatch wherever the bottom is compared.
    if (!h.point_angle) return "not read";
    return *h.point_angle == 180 ? "flat" : "drill point";
}

// The definition's values against its holes' machining, as the chart reads it.
void CompareValues(const HoleFeature& f, const std::vector<const HoleFeatures*>& holes, const std::string& part_unit,
                   HoleFeatureCheck* check) {
    Comparison c(f, part_unit, check);
    // Collects one value per hole through the getter given; an absent feature comes back as
    // nullopt, which Size takes as missing.
    auto each = [&](auto get) {
        std::vector<std::optional<double>> values;
        for (const HoleFeatures* h : holes) values.push_back(get(*h));
        return values;
    };
    c.Size(What::Diameter, f.diameter, each([](const HoleFeatures& h) { return std::optional<double>(h.diameter); }), true);
    std::vector<std::string> through;
    for (const HoleFeatures* h : holes) through.push_back(h->through ? "through" : "blind");
    c.Form(What::Through, f.through ? "through" : "blind", through);
    if (!f.through) {
        // A through hole has no depth to compare: that it is through is said.
        std::vector<std::optional<double>> depths;
        for (const HoleFeatures* h : holes)
            if (!h->through) depths.push_back(h->depth);
        c.Size(What::Depth, f.depth, depths, true);
        if (f.bottom == HoleFeature::Bottom::Flat || f.bottom == HoleFeature::Bottom::DrillPoint) {
            std::vector<std::string> bottoms;
            for (const HoleFeatures* h : holes)
                if (!h->through) bottoms.push_back(BottomForm(*h));
            c.Form(What::Bottom, f.bottom == HoleFeature::Bottom::Flat ? "flat" : "drill point", bottoms);
        }
        // An angle outside 0 to 180 is the definition's own problem and is reported by
        // DefinitionProblems, so the holes are not blamed for it.
        if (f.bottom == HoleFeature::Bottom::DrillPoint && f.point_angle.given && f.point_angle.nominal > 0 &&
            f.point_angle.nominal < 180) {
            std::vector<std::optional<double>> angles;
            // Flat bottoms are left out here because the bottom comparison above already reports
            // them; their 180 would otherwise appear as a wrong point angle too.
            for (const HoleFeatures* h : holes)
                if (h->point_angle && *h->point_angle != 180) angles.push_back(h->point_angle);
            c.Size(What::PointAngle, f.point_angle, angles, false);
        }
    }
    bool countersink = f.kind == HoleFeature::Kind::Countersink;
    if (countersink) {
        c.Size(What::CounterDiameter, f.counter_diameter, each([](const HoleFeatures& h) { return h.countersink_diameter; }),
               true);
        if (f.countersink_angle.nominal > 0 && f.countersink_angle.nominal < 180)
            c.Size(What::CountersinkAngle, f.countersink_angle,
                   each([](const HoleFeatures& h) { return h.countersink_angle; }), false);
    } else if (f.kind != HoleFeature::Kind::Round) {
        // A spotface and a counterdrill are read as a counterbore is: a wider
        // cylinder before the drill, to its floor. A counterdrill's cone
        // between the two is not checked.
        c.Size(What::CounterDiameter, f.counter_diameter,
               each([](const HoleFeatures& h) { return h.counterbore_diameter; }), true);
        c.Size(What::CounterDepth, f.counter_depth, each([](const HoleFeatures& h) { return h.counterbore_depth; }), true);
    }
    if (c.checked() == 0) check->status = Status::NotChecked;
}

// Expects at least one mismatch, since an empty list would give Differs. A size outside its limits
// outranks a difference of form, and a toleranced size outranks a nominal one: a blind hole stated
// as through whose diameter is also off an untoleranced nominal gives OffNominal.
Status StatusOf(const std::vector<FeatureMismatch>& mismatches) {
    bool sizes = false, toleranced = false;
    for (const FeatureMismatch& m : mismatches) {
        if (m.what == What::Through || m.what == What::Bottom || !m.model_form.empty()) continue;
        sizes = true;
        toleranced = toleranced || m.toleranced;
    }
    if (!sizes) return Status::Differs;
    return toleranced ? Status::OutOfTolerance : Status::OffNominal;
}

// Whether a hole is of a definition's machining: its drill within the
// definition's limits, through or blind alike, with a counterbore or
// countersink where the definition has one.
bool OfKind(const HoleFeature& f, const HoleFeatures& h, const std::string& part_unit) {
    double low = 0, high = 0;
    LimitsOf(f.diameter, &low, &high);
    if (!Within(InFeatureUnit(h.diameter, part_unit, f), low, high) || h.through != f.through) return false;
    bool counterbore = h.counterbore_diameter.has_value(), countersink = h.countersink_diameter.has_value();
    switch (f.kind) {
        // A countersink does not exclude a hole from a round definition; a counterbore does.
        case HoleFeature::Kind::Round: return !counterbore;
        case HoleFeature::Kind::Countersink: return countersink && !counterbore;
        default: return counterbore;
    }
}

}  // namespace

std::vector<FeatureProblem> DefinitionProblems(const HoleFeature& f) {
    std::vector<FeatureProblem> out;
    auto add = [&](FeatureProblem::Kind kind, double value, double other) {
        FeatureProblem p;
        p.kind = kind;
        p.value = value;
        p.other = other;
        out.push_back(p);
    };
    // Written as a negated "greater than" so that equal diameters are a problem too.
    if (f.kind != HoleFeature::Kind::Round && f.counter_diameter.given && f.diameter.given &&
        !(f.counter_diameter.nominal > f.diameter.nominal))
        add(FeatureProblem::Kind::CounterNotWider, f.counter_diameter.nominal, f.diameter.nominal);
    if (!f.through && f.counter_depth.given && f.depth.given && !(f.counter_depth.nominal < f.depth.nominal))
        add(FeatureProblem::Kind::CounterNotShallower, f.counter_depth.nominal, f.depth.nominal);
    if (f.bottom == HoleFeature::Bottom::DrillPoint) {
        if (!f.point_angle.given) add(FeatureProblem::Kind::PointWithoutAngle, 0, 0);
        else if (!(f.point_angle.nominal > 0 && f.point_angle.nominal < 180))
            add(FeatureProblem::Kind::ImpossiblePointAngle, f.point_angle.nominal, 0);
    }
    if (f.countersink_angle.given && !(f.countersink_angle.nominal > 0 && f.countersink_angle.nominal < 180))
        add(FeatureProblem::Kind::CountersinkAngle, f.countersink_angle.nominal, 0);
    return out;
}

HoleFeatureCheck CheckHoleFeature(const HoleFeature& feature, const std::vector<FeatureHole>& holes,
                                  const std::string& part_unit) {
    HoleFeatureCheck check;
    check.feature = feature;
    check.problems = DefinitionProblems(feature);
    std::set<int> tied = TiedHoles(feature, holes, &check.untied);
    check.holes.assign(tied.begin(), tied.end());
    std::vector<const HoleFeatures*> machining;
    // Tied holes without features stay in check.holes but give nothing to compare; if no tied hole
    // has features the status is NoFaces and the comparison is skipped.
    for (const FeatureHole& h : holes)
        if (tied.count(h.id) && h.features) machining.push_back(&*h.features);
    if (machining.empty()) {
        check.status = Status::NoFaces;
        return check;
    }
    CompareValues(feature, machining, part_unit, &check);
    if (!check.mismatches.empty()) check.status = StatusOf(check.mismatches);
    return check;
}

void CountHoleFeatures(std::vector<HoleFeatureCheck>* checks, const std::vector<FeatureHole>& holes,
                       const std::string& part_unit) {
    for (HoleFeatureCheck& c : *checks) {
        // Definitions whose values already differ keep that status, and no count is made for them.
        if (c.status != Status::Agrees && c.status != Status::NotChecked) continue;
        std::set<int> of_kind;
        for (const FeatureHole& h : holes)
            if (h.features && OfKind(c.feature, *h.features, part_unit)) of_kind.insert(h.id);
        for (const HoleFeatureCheck& other : *checks)
            if (&other != &c)
                for (int id : other.holes)
                    if (!std::count(c.holes.begin(), c.holes.end(), id)) of_kind.erase(id);
        // Its own holes are put back whatever OfKind said, so holes_of_kind is never below the
        // number tied.
        for (int id : c.holes) of_kind.insert(id);
        c.holes_of_kind = of_kind.size();
        for (int id : of_kind)
            if (!std::count(c.holes.begin(), c.holes.end(), id)) c.others_of_kind.push_back(id);
        size_t stated = c.feature.occurrences.size();
        // The untied test is needed besides the totals: of three occurrences, one may tie to two
        // holes, one to a single hole and one to none, which still makes three holes.
        if (stated != c.holes.size() || stated != c.holes_of_kind || c.untied > 0) c.status = Status::CountDiffers;
    }
}

const char* CounterName(HoleFeature::Kind kind) {
    switch (kind) {
        case HoleFeature::Kind::Counterbore: return "counterbore";
        case HoleFeature::Kind::Countersink: return "countersink";
        case HoleFeature::Kind::Counterdrill: return "counterdrill";
        case HoleFeature::Kind::Spotface: return "spotface";
        case HoleFeature::Kind::Round: break;
    }
    return "";
}

std::string MismatchName(const FeatureMismatch& m, HoleFeature::Kind kind) {
    switch (m.what) {
        case What::Diameter: return "drill diameter";
        case What::Depth: return "depth";
        case What::Through: return "through or blind";
        case What::Bottom: return "bottom";
        case What::PointAngle: return "drill point angle";
        // For a round hole the name would start with a blank, but CompareValues records no counter
        // sizes for that kind.
        case What::CounterDiameter: return std::string(CounterName(kind)) + " diameter";
        case What::CounterDepth: return std::string(CounterName(kind)) + " depth";
        case What::CountersinkAngle: return "countersink angle";
    }
    return "";
}

const char* FeatureStatusName(HoleFeatureCheck::Status status) {
    // Indexed by the enum's value, so the texts must stay in the order of Status, and a new status
    // needs its text at the same place.
    static const char* const kNames[] = {"agrees",      "out of tolerance", "off nominal", "differs",
                                         "not checked", "no faces",         "count differs"};
    return kNames[static_cast<int>(status)];
}

}  // namespace orvelt
