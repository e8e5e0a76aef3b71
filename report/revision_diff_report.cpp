// Sections: numbers and words; the text; the CSV table; the JSON; the picture.
#include "report/revision_diff_report.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/round_digits.h"
#include "format/number_text.h"
#include "part/part_geometry.h"
#include "report/callout.h"
#include "report/chart_table.h"
#include "report/result_text.h"
#include "report/table_rows.h"

namespace orvelt {

namespace {

using Json = nlohmann::ordered_json;

// ---- numbers and words ----

// The count the callouts are printed as: only its decimals matter.
CountResult Style(int digits) {
    // Callout and CalloutLength take a whole CountResult, while a diff has only a number of
    // decimals; the rest stays at its defaults.
    CountResult style;
    style.settings.val_digits = digits;
    return style;
}

std::string Length(const DiffReport& r, double v) { return CountDecimals(v, r.digits); }

// A negative length brings its own minus, so only the plus is added: with three decimals 0.2 gives
// "+0.200" and -0.1 gives "-0.100".
std::string Signed(const DiffReport& r, double v) { return (v >= 0 ? "+" : "") + Length(r, v); }

// The hole of a revision a diff names, or null.
const RevisionHole* OldOf(const DiffReport& r, const HoleDiff& d) { return d.old_index < 0 ? nullptr : &r.olds[d.old_index]; }
// Like OldOf, this points into the report's own list, so the pointer lasts only while that list is
// alive and unchanged. The writers below dereference by the change flags without a null check: a
// removed hole must have an old index, an added one a new index, and a moved, resized or
// remachined one both.
const RevisionHole* NewOf(const DiffReport& r, const HoleDiff& d) { return d.new_index < 0 ? nullptr : &r.news[d.new_index]; }

// X, Y, Z of a hole in the setup's WCS.
void At(const HoleDiff& d, const RevisionHole& h, double out[3]) { part::AbsoluteToWcs(d.frame, h.position, out); }

// The old and the new position both go through the frame stored in the diff, so the two points of
// a moved hole can be compared axis by axis.
std::string Point(const DiffReport& r, const HoleDiff& d, const RevisionHole& h) {
    double p[3];
    At(d, h, p);
    return Length(r, p[0]) + ", " + Length(r, p[1]) + ", " + Length(r, p[2]);
}

// "moved", "moved, resized", ...
std::vector<std::string> ChangeWords(unsigned changes) {
    // "moved" has to stay first: SetupPicture appends the distance to the first word whenever
    // kMoved is set. The order also fixes how combined changes read in the table and the JSON,
    // such as "moved, resized".
    static const struct {
        unsigned bit;
        const char* word;
    } kWords[] = {{kMoved, "moved"}, {kResized, "resized"}, {kMachining, "machining"},
                  {kRemoved, "removed"}, {kAdded, "added"}};
    std::vector<std::string> words;
    for (const auto& w : kWords)
        if (changes & w.bit) words.push_back(w.word);
    return words;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    // The separator goes before each item but the first, so one item stands alone and an empty
    // list gives an empty text.
    for (size_t i = 0; i < items.size(); ++i) text += (i ? separator : "") + items[i];
    return text;
}

// "X +0.200, Y -0.100": the axes a hole moved along.
std::string Offsets(const DiffReport& r, const HoleDiff& d) {
    static const char* const kAxes[] = {"X", "Y", "Z"};
    std::vector<std::string> parts;
    for (int k = 0; k < 3; ++k)
        if (d.offset[k] != 0) parts.push_back(std::string(kAxes[k]) + " " + Signed(r, d.offset[k]));
    return Joined(parts, ", ");
}

// The unit in a column's header: " (mm)".
std::string UnitSuffix(const DiffReport& r) { return r.unit.empty() ? "" : " (" + r.unit + ")"; }

std::string Tolerance(const DiffReport& r) {
    // A given tolerance is a length and carries the unit. Without one the limit depends on the
    // size of the hole, so there is no single length to print.
    if (r.rules.tolerance) return "within " + Length(r, *r.rules.tolerance) + (r.unit.empty() ? "" : " " + r.unit);
    return "within half their diameter";
}

}  // namespace

// Fills in `callout` in place. The text, the table and the JSON print that member as it stands, so
// it has to be set in both the old and the new holes before the report is written.
void NameCallouts(std::vector<RevisionHole>* holes, int digits, bool ascii) {
    CountResult style = Style(digits);
    for (RevisionHole& h : *holes) {
        if (h.features) {
            h.callout = Callout(style, *h.features, ascii);
            continue;
        }
        // Without known machining the circle sizes stand in: sizes 6.6 and 11 at three decimals
        // give "DIA 6.600 + DIA 11.000" in ASCII. A hole with no sizes either ends up with an
        // empty callout, which the machining change in HoleLine prints as "-".
        std::vector<std::string> sizes;
        for (double d : h.sizes) sizes.push_back((ascii ? "DIA " : "\u00d8") + CountDecimals(d, digits));
        h.callout = Joined(sizes, " + ");
    }
}

std::string SummaryLine(const std::string& name, const DiffTally& t) {
    const std::pair<int, const char*> counts[] = {{t.moved, "moved"},     {t.resized, "resized"},
                                                  {t.machining, "machining"}, {t.removed, "removed"},
                                                  {t.added, "added"}};
    std::vector<std::string> parts;
    // Kinds that did not occur are dropped rather than shown as zero: 2 moved, 1 added and 5
    // unchanged give "2 moved, 1 added; 5 the same". With no unchanged hole the end reads "none
    // the same".
    for (const auto& c : counts)
        if (c.first) parts.push_back(std::to_string(c.first) + " " + c.second);
    std::string changed = parts.empty() ? "nothing changed" : Joined(parts, ", ");
    return name + ": " + changed + "; " + (t.same ? std::to_string(t.same) : std::string("none")) + " the same";
}

// ---- the text ----

namespace {

// "A2", "A3, now A4", "new D1".
std::string HoleName(const RevisionHole* was, const RevisionHole* is) {
    // At least one of the two must be present. The null tests come before the tags are compared,
    // so a removed hole, which has no new side, falls back to its old tag.
    if (!was) return "new " + is->tag;
    if (!is || is->tag == was->tag) return was->tag;
    return was->tag + ", now " + is->tag;
}

std::string HoleLine(const DiffReport& r, const HoleDiff& d) {
    // One hole can carry several changes; each flag adds its own part and the parts are joined by
    // semicolons, as in "A2: moved 0.200 (X +0.200) from 1.000, 5.000, 0.000 to 1.200, 5.000,
    // 0.000; resized ...". The flags decide which of `was` and `is` may be read.
    const RevisionHole *was = OldOf(r, d), *is = NewOf(r, d);
    std::vector<std::string> parts;
    if (d.changes & kRemoved) parts.push_back("removed (" + was->callout + " at " + Point(r, d, *was) + ")");
    if (d.changes & kAdded) parts.push_back("added (" + is->callout + " at " + Point(r, d, *is) + ")");
    if (d.changes & kMoved)
        parts.push_back("moved " + Length(r, d.distance) + " (" + Offsets(r, d) + ") from " + Point(r, d, *was) +
                        " to " + Point(r, d, *is));
    const char* diameter = r.ascii ? "DIA " : "\u00d8";
    if (d.changes & kResized)
        parts.push_back(std::string("resized ") + diameter + Length(r, was->diameter) + " to " + diameter +
                        Length(r, is->diameter));
    if (d.changes & kMachining)
        parts.push_back("machining (" + Joined(d.machining, ", ") + ") " + (was->callout.empty() ? "-" : was->callout) +
                        " to " + (is->callout.empty() ? "-" : is->callout));
    return HoleName(was, is) + ": " + Joined(parts, "; ");
}

}  // namespace

void WriteDiffText(std::ostream& out, const DiffReport& r, bool quiet) {
    const std::string name = r.new_name + " against " + r.old_name;
    // Quiet drops the header and the lists of holes but keeps the summary, which is written in
    // both cases.
    if (!quiet) {
        out << name << "\n  unit: " << (r.unit.empty() ? "not stated" : r.unit);
        if (!r.new_unit.empty()) out << " (" << r.new_name << " converted from " << r.new_unit << ")";
        out << "; holes matched " << Tolerance(r) << "\n";
        for (const DiffTally& t : r.diff.setups) {
            // A setup without changes gets no section here, yet it still has its line in the
            // summary below, so a reader can tell that it was compared.
            if (!t.Changed()) continue;
            out << "\n== " << t.setup << " ==\n";
            for (const HoleDiff& d : r.diff.holes)
                if (d.setup == t.setup && d.changes) out << "  " << HoleLine(r, d) << "\n";
        }
        out << "\n";
    }
    out << "Summary\n  " << SummaryLine(name, r.diff.total) << "\n";
    for (const DiffTally& t : r.diff.setups) out << "  " << SummaryLine(t.setup, t) << "\n";
}

// ---- the CSV table ----

std::string DiffTableCsv(const DiffReport& r) {
    const std::string unit = UnitSuffix(r);
    // These fourteen columns must match the order in which the loop below pushes its cells;
    // nothing checks the two against each other. The unit stands in the headers so that the cells
    // hold bare numbers.
    std::vector<std::string> header = {"change", "old tag", "new tag", "old x" + unit, "old y" + unit, "old z" + unit,
                                       "new x" + unit, "new y" + unit, "new z" + unit, "offset" + unit,
                                       "old callout", "new callout", "body", "setup"};
    // Cells go through CsvField because some contain the separator themselves, for example the
    // joined changes "moved, resized". Rows end in CR LF, the line ending RFC 4180 gives for CSV.
    auto row_text = [](const std::vector<std::string>& row) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) line += (i ? "," : "") + CsvField(row[i]);
        return line + "\r\n";
    };
    std::string csv = row_text(header);
    for (const HoleDiff& d : r.diff.holes) {
        // The table lists changed holes only; the JSON lists the unchanged ones too.
        if (!d.changes) continue;
        const RevisionHole *was = OldOf(r, d), *is = NewOf(r, d);
        std::vector<std::string> row = {Joined(ChangeWords(d.changes), ", "), was ? was->tag : "", is ? is->tag : ""};
        // Old first, then new, to match the header. A missing side still pushes three empty cells,
        // otherwise the columns after it would shift to the left.
        for (const RevisionHole* h : {was, is}) {
            double p[3] = {0, 0, 0};
            if (h) At(d, *h, p);
            for (int k = 0; k < 3; ++k) row.push_back(h ? Length(r, p[k]) : "");
        }
        // Empty rather than zero when the hole did not move, so a blank cell and a measured
        // distance stay distinct.
        row.push_back(d.changes & kMoved ? Length(r, d.distance) : "");
        row.push_back(was ? was->callout : "");
        row.push_back(is ? is->callout : "");
        // The old body wins when it has a name, then the new one. Thus an added hole shows its new
        // body, and a removed hole without a body name leaves the cell empty.
        row.push_back(was && !was->body.empty() ? was->body : is ? is->body : "");
        row.push_back(d.setup);
        csv += row_text(row);
    }
    return csv;
}

// ---- the JSON ----

namespace {

Json FeaturesJson(const std::optional<HoleFeatures>& features) {
    // Unknown machining becomes JSON null, so a reader can tell it from a hole whose features are
    // known.
    if (!features) return nullptr;
    return FeaturesJson({{"type", features->through ? "THRU" : "BLIND"}}, *features);
}

Json HoleJson(const DiffReport& r, const HoleDiff& d, const RevisionHole* h) {
    if (!h) return nullptr;
    double p[3];
    At(d, *h, p);
    // Lengths appear twice on purpose of use: x, y, z and diameter are texts in the setup's WCS,
    // rounded as the report prints them, while position and diameter_exact are unrounded numbers,
    // the position still in absolute coordinates as At receives it.
    Json hole = {{"tag", h->tag},
                 {"x", Length(r, p[0])},
                 {"y", Length(r, p[1])},
                 {"z", Length(r, p[2])},
                 {"diameter", Length(r, h->diameter)},
                 {"callout", h->callout},
                 {"thread", h->thread.empty() ? Json(nullptr) : Json(h->thread)},
                 {"body", h->body.empty() ? Json(nullptr) : Json(h->body)},
                 {"position", {h->position[0], h->position[1], h->position[2]}},
                 {"axis", {h->axis[0], h->axis[1], h->axis[2]}},
                 {"diameter_exact", h->diameter},
                 {"features", FeaturesJson(h->features)}};
    return hole;
}

// The tally's counts, after `head` (the setup's name) when given.
Json TallyJson(const DiffTally& t, Json head = Json::object()) {
    // An ordered_json keeps its members in the order they are added, so a setup name passed in
    // `head` comes before the counts. Without a head the object holds the counts alone.
    head["moved"] = t.moved;
    head["resized"] = t.resized;
    head["machining"] = t.machining;
    head["removed"] = t.removed;
    head["added"] = t.added;
    head["same"] = t.same;
    return head;
}

}  // namespace

std::string DiffJson(const DiffReport& r) {
    Json doc;
    doc["old"] = r.old_name;
    doc["new"] = r.new_name;
    doc["unit"] = r.unit.empty() ? Json(nullptr) : Json(r.unit);
    // new_unit falls back to the common unit when nothing was converted, and to null when that is
    // not stated either, so the member is present in all three cases.
    doc["new_unit"] = r.new_unit.empty() ? Json(r.unit.empty() ? Json(nullptr) : Json(r.unit)) : Json(r.new_unit);
    doc["tolerance"] = r.rules.tolerance ? Json({{"length", *r.rules.tolerance}})
                                         : Json({{"fraction_of_diameter", kDiffToleranceFraction}});
    doc["changed"] = r.diff.total.Changed();
    doc["summary"] = TallyJson(r.diff.total);
    Json setups = Json::array();
    for (const DiffTally& t : r.diff.setups) setups.push_back(TallyJson(t, {{"setup", t.setup}}));
    doc["setups"] = setups;
    Json holes = Json::array();
    // Unchanged holes are written as well, with an empty list under "change" and a null offset.
    for (const HoleDiff& d : r.diff.holes) {
        Json hole = {{"setup", d.setup}, {"change", ChangeWords(d.changes)}, {"machining", d.machining}};
        hole["offset"] = d.changes & kMoved ? Json({{"x", d.offset[0]}, {"y", d.offset[1]}, {"z", d.offset[2]},
                                                     {"distance", d.distance}})
                                            : Json(nullptr);
        // One side is null for an added or a removed hole; HoleJson turns the null pointer into a
        // JSON null.
        hole["old"] = HoleJson(r, d, OldOf(r, d));
        hole["new"] = HoleJson(r, d, NewOf(r, d));
        holes.push_back(hole);
    }
    doc["holes"] = holes;
    // Names and tags may hold bytes that are not valid UTF-8. The default handler of dump would
    // throw on them; this one writes a replacement character.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// ---- the picture ----

namespace {

const double kWidth = 800, kMargin = 40, kTop = 80, kMostHeight = 640;
const double kLabelRoom = 130;  // right of the holes, for the last one's tag
// The room left for holes: 800 - 2 * 40 - 130 = 590 pixels.
const double kDrawnWidth = kWidth - 2 * kMargin - kLabelRoom;
// The least extent drawn, in hole diameters: a setup of one or two holes is
// not blown up to fill the picture.
const double kLeastExtent = 8;
const double kShortestArrow = 16;  // pixels: a move too small to see at scale still shows its way

// ColourOf and WriteLegend both read these constants, which keeps the legend in step with the
// drawing.
const char kSame[] = "#9a9a9a", kMovedColour[] = "#1f77b4", kResizedColour[] = "#ff7f0e",
           kMachiningColour[] = "#9467bd", kRemovedColour[] = "#d62728", kAddedColour[] = "#2ca02c";

// Where the holes of one setup go in the picture.
struct Frame {
    // Maps the setup's WCS to pixels. Y is turned over because SVG counts downwards: max_y lands
    // on kTop and smaller values below it. With min_x 10 and scale 2, x = 15 is drawn at 40 + 5 *
    // 2 = 50.
    double min_x = 0, max_y = 0, scale = 1;
    double X(double x) const { return kMargin + (x - min_x) * scale; }
    double Y(double y) const { return kTop + (max_y - y) * scale; }
};

// A circle in the setup's WCS, not yet in pixels; a Frame converts it when it is drawn. Z is
// dropped, so the picture looks along the setup's axis.
struct Drawn {
    double x, y, r;
};

Drawn Place(const HoleDiff& d, const RevisionHole& h) {
    double p[3];
    At(d, h, p);
    return {p[0], p[1], h.diameter / 2};
}

// The hole with its widest circle: what it takes of the picture.
Drawn Outer(const HoleDiff& d, const RevisionHole& h) {
    Drawn c = Place(d, h);
    // The drill's radius is the starting value, so a hole without listed sizes keeps it. FrameOf
    // and the labels use this outline, so a wide counterbore is neither cut off nor written over.
    for (double size : h.sizes) c.r = std::max(c.r, size / 2);
    return c;
}

Frame FrameOf(const DiffReport& r, const std::string& setup, double* height) {
    // The bounds start inside out, so the first hole sets all four. Old and new places both count,
    // which keeps removed holes and the start of a move within the picture.
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL}, largest = 0;
    for (const HoleDiff& d : r.diff.holes) {
        if (d.setup != setup) continue;
        for (const RevisionHole* h : {OldOf(r, d), NewOf(r, d)}) {
            if (!h) continue;
            Drawn c = Outer(d, *h);
            lo[0] = std::min(lo[0], c.x - c.r);
            hi[0] = std::max(hi[0], c.x + c.r);
            lo[1] = std::min(lo[1], c.y - c.r);
            hi[1] = std::max(hi[1], c.y + c.r);
            largest = std::max(largest, 2 * c.r);
        }
    }
    Frame f;
    // The floor keeps the divisions below away from zero when the extent has no width or height.
    double w = std::max(hi[0] - lo[0], 1e-9), h = std::max(hi[1] - lo[1], 1e-9);
    // One scale for both directions keeps circles round, and the tightest of three limits wins.
    // For a single hole 10 across they are 590 / 10 = 59, 640 / 10 = 64 and 590 / (8 * 10) =
    // 7.375, so it is drawn about 74 pixels wide instead of filling the picture.
    f.scale = std::min({kDrawnWidth / w, kMostHeight / h, kDrawnWidth / (kLeastExtent * largest)});
    // For the same hole the 590 pixels span 590 / 7.375 = 80 units, so min_x lies (80 - 10) / 2 =
    // 35 to the left of its edge.
    f.min_x = lo[0] - (kDrawnWidth / f.scale - w) / 2;  // centred across
    f.max_y = hi[1];
    *height = h * f.scale;
    return f;
}

std::string Circle(const Frame& f, const Drawn& c, const char* colour, double width, const char* dash) {
    std::ostringstream s;
    // A radius below 1.5 pixels is raised to 1.5 so that a tiny hole stays visible. Labels uses
    // the same floor in Add and Keep; change them together, or tags will be placed against a
    // different ring from the one drawn.
    s << "<circle cx=\"" << SvgNumber(f.X(c.x)) << "\" cy=\"" << SvgNumber(f.Y(c.y)) << "\" r=\""
      << SvgNumber(std::max(c.r * f.scale, 1.5)) << "\" stroke=\"" << colour << "\" stroke-width=\"" << width << "\"";
    if (dash) s << " stroke-dasharray=\"" << dash << "\"";
    return s.str() + "/>\n";
}

// A hole: its drill in `width`, its other circles (a counterbore, a
// countersink's rim) thinner around it.
std::string HoleRings(const Frame& f, const HoleDiff& d, const RevisionHole& h, const char* colour, double width,
                      const char* dash) {
    Drawn c = Place(d, h);
    std::string rings = Circle(f, c, colour, width, dash);
    // The drill is drawn already, and `sizes` may list it again. The small relative margin skips a
    // size equal to the diameter up to rounding, which would otherwise be drawn twice.
    for (double size : h.sizes)
        if (size > h.diameter * (1 + 1e-6)) rings += Circle(f, {c.x, c.y, size / 2}, colour, width * 0.5, dash);
    return rings;
}

// Tags placed one by one where they overlap none placed before: beside the
// hole's top right, else around it, else stacked above.
class Labels {
  public:
    void Add(const Frame& f, const Drawn& c, const std::string& text, const char* colour, bool bold) {
        // The width is an estimate, 0.62 of the font size per character, since no font is measured
        // here: a two-letter tag counts as 2 * 6.82 = 13.64 pixels. The font has to agree with the
        // font-size of the "tags" group in SetupPicture.
        const double font = 11, width = 0.62 * font * static_cast<double>(Letters(text)), gap = 3;
        // The diagonal step of 0.75 r, plus the gap, puts the text's corner just outside the ring:
        // for r = 20 it is 18 each way, about 25 from the centre.
        double r = std::max(c.r * f.scale, 1.5), x = f.X(c.x), y = f.Y(c.y), d = r * 0.75 + gap;
        const double spots[][2] = {{x + d, y - d},         {x - width / 2, y - r - gap}, {x + d, y + d + font},
                                   {x - width / 2, y + r + gap + font}, {x - d - width, y - d}, {x - d - width, y + d + font}};
        // Inside the picture, whatever the spot.
        auto inside = [&](double at_x) { return std::min(std::max(at_x, 2.0), kWidth - width - 2); };
        // The first spot is kept as the starting point for stacking in case none of the six is
        // free.
        double at[2] = {inside(spots[0][0]), spots[0][1]};
        bool placed = false;
        for (const auto& spot : spots)
            if (!placed && Free(inside(spot[0]), spot[1], width, font)) {
                at[0] = inside(spot[0]);
                at[1] = spot[1];
                placed = true;
            }
        // Climbs from the first spot in steps of 12 pixels, one line plus a pixel, until the tag
        // fits. The climb ends near the top edge, and the tag then takes the last position
        // reached.
        while (!placed && at[1] > font) {
            at[1] -= font + 1;
            placed = Free(at[0], at[1], width, font);
        }
        // SVG places text by its baseline, so the box starts one font size above it. The padding
        // on the left and right is stored with the box, so Free can test later tags by their bare
        // width.
        boxes_.push_back({at[0] - kPad, at[1] - font, width + 2 * kPad, font});
        std::ostringstream s;
        s << "<text x=\"" << SvgNumber(at[0]) << "\" y=\"" << SvgNumber(at[1]) << "\" fill=\"" << colour << "\""
          << (bold ? " font-weight=\"bold\"" : "") << ">" << SvgEscaped(text) << "</text>\n";
        text_ += s.str();
    }
    const std::string& Text() const { return text_; }
    // A hole's ring, which no tag may cover.
    void Keep(const Frame& f, const Drawn& c) { rings_.push_back({f.X(c.x), f.Y(c.y), std::max(c.r * f.scale, 1.5)}); }

  private:
    struct Ring {
        double x, y, r;
    };
    struct Box {
        double x, y, w, h;
    };
    static constexpr double kPad = 4;  // tags closer than this read as one
    // Characters, not bytes: a UTF-8 arrow is one letter wide.
    static size_t Letters(const std::string& text) {
        size_t n = 0;
        // UTF-8 continuation bytes have the bits 10 on top and are not counted, so the two bytes
        // of "Ø" add one.
        for (unsigned char c : text) n += (c & 0xC0) != 0x80;
        return n;
    }
    // `baseline` is the bottom of the tag and `h` reaches upwards from it. The comparisons are
    // strict: a tag may touch a box or a ring but not overlap it.
    bool Free(double x, double baseline, double w, double h) const {
        for (const Box& b : boxes_)
            if (x < b.x + b.w && b.x < x + w && baseline - h < b.y + b.h && b.y < baseline) return false;
        for (const Ring& c : rings_) {
            // The point of the tag's box nearest the ring's centre.
            double nx = std::min(std::max(c.x, x), x + w), ny = std::min(std::max(c.y, baseline - h), baseline);
            if (std::hypot(nx - c.x, ny - c.y) < c.r) return false;
        }
        return true;
    }
    std::vector<Box> boxes_;
    std::vector<Ring> rings_;
    std::string text_;
};

// From where the hole was to where it is; a move too small to see at scale
// drawn at the least length that shows it, ending at the new centre.
std::string Arrow(const Frame& f, const Drawn& from, const Drawn& to, const std::string& marker) {
    double x0 = f.X(from.x), y0 = f.Y(from.y), x1 = f.X(to.x), y1 = f.Y(to.y);
    double length = std::hypot(x1 - x0, y1 - y0);
    if (length < 1e-9) return "";  // moved along the setup's axis only: the label says it
    // The start is pushed back along the direction of the move: a move of 4 pixels to the right is
    // drawn from 16 pixels left of the new centre. The length was tested against zero above, so
    // the division holds.
    if (length < kShortestArrow) {
        x0 = x1 - (x1 - x0) / length * kShortestArrow;
        y0 = y1 - (y1 - y0) / length * kShortestArrow;
    }
    return "<line x1=\"" + SvgNumber(x0) + "\" y1=\"" + SvgNumber(y0) + "\" x2=\"" + SvgNumber(x1) + "\" y2=\"" +
           SvgNumber(y1) + "\" stroke=\"" + kMovedColour + "\" stroke-width=\"1.6\" marker-end=\"url(#" + marker +
           ")\"/>\n";
}

// A hole with several changes gets one colour, by the first test that applies: moved and resized
// together is drawn as moved, and the tag's words name the rest.
const char* ColourOf(unsigned changes) {
    if (changes & kRemoved) return kRemovedColour;
    if (changes & kAdded) return kAddedColour;
    if (changes & kMoved) return kMovedColour;
    if (changes & kResized) return kResizedColour;
    if (changes & kMachining) return kMachiningColour;
    return kSame;
}

void WriteLegend(std::ostream& svg, double y) {
    const struct {
        const char* colour;
        double width;
        const char* dash;
        const char* text;
    } kKeys[] = {{kSame, 1, nullptr, "the same"},          {kMovedColour, 2, nullptr, "moved (arrow)"},
                 {kResizedColour, 2, nullptr, "resized"},  {kMachiningColour, 2, nullptr, "machining"},
                 {kRemovedColour, 2, "6 4", "removed"},    {kAddedColour, 3.5, nullptr, "added"}};
    double x = kMargin;
    svg << "<g font-size=\"12\" fill=\"none\">\n";
    for (const auto& k : kKeys) {
        svg << "<circle cx=\"" << x + 7 << "\" cy=\"" << y << "\" r=\"6\" stroke=\"" << k.colour
            << "\" stroke-width=\"" << k.width << "\"" << (k.dash ? std::string(" stroke-dasharray=\"3 2\"") : "")
            << "/><text x=\"" << x + 18 << "\" y=\"" << y + 4 << "\" fill=\"#333\">" << k.text << "</text>\n";
        // Each entry advances by a fixed part for the ring and the gaps plus 7.2 pixels per
        // letter: "the same" has 8 letters, so 34 + 57.6 = 91.6.
        x += 34 + 7.2 * std::string(k.text).size();
    }
    svg << "</g>\n";
}

// Draws one setup: FrameOf fixes the scale, then shapes and tags are collected apart so that the
// tags can be written after all shapes and lie on top of them. The size of the svg element depends
// on the height FrameOf returns, so its opening tag is built last.
SvgPicture SetupPicture(const DiffReport& r, const DiffTally& t, size_t index) {
    double height = 0;
    Frame f = FrameOf(r, t.setup, &height);
    // The pictures of all setups are stacked into one, where ids must differ for an arrow to find
    // its own marker; hence the setup's index in the name.
    const std::string marker = "arrow" + std::to_string(index + 1);
    std::ostringstream shapes;
    // The rings of all holes are registered before the first tag is placed. In a single pass a tag
    // could land on a hole that comes later in the list.
    Labels labels;
    for (const HoleDiff& d : r.diff.holes)
        if (d.setup == t.setup)
            for (const RevisionHole* h : {OldOf(r, d), NewOf(r, d)})
                if (h) labels.Keep(f, Outer(d, *h));
    for (const HoleDiff& d : r.diff.holes) {
        if (d.setup != t.setup) continue;
        const RevisionHole *was = OldOf(r, d), *is = NewOf(r, d);
        const char* colour = ColourOf(d.changes);
        // Removed and added holes are finished here and skipped, since each has only one side; the
        // code after them reads both `was` and `is`.
        if (d.changes & kRemoved) {
            shapes << HoleRings(f, d, *was, colour, 2, "6 4");
            labels.Add(f, Outer(d, *was), "old " + was->tag + " removed", colour, true);
            continue;
        }
        Drawn now = Place(d, *is);
        if (d.changes & kAdded) {
            shapes << HoleRings(f, d, *is, colour, 3.5, nullptr);
            labels.Add(f, Outer(d, *is), is->tag + " added", colour, true);
            continue;
        }
        // The old outline goes in first, thin, grey and dashed, so the new hole drawn next covers
        // it where they meet. A change of machining alone leaves the drill in place and needs no
        // outline.
        if (d.changes & (kMoved | kResized)) shapes << Circle(f, Place(d, *was), kSame, 1, "3 3");
        shapes << HoleRings(f, d, *is, colour, d.changes ? 2 : 1, nullptr);
        if (d.changes & kMoved) shapes << Arrow(f, Place(d, *was), now, marker);
        // Named as NEW names it: the picture shows NEW over OLD.
        std::vector<std::string> words = ChangeWords(d.changes);
        // Relies on ChangeWords giving "moved" first; the tag then reads like "A2 moved 0.2,
        // resized".
        if (d.changes & kMoved) words.front() += " " + CalloutLength(Style(r.digits), d.distance);
        labels.Add(f, Outer(d, *is), d.changes ? is->tag + " " + Joined(words, ", ") : is->tag,
                   d.changes ? colour : "#777", d.changes != 0);
    }
    // The legend sits 36 pixels below the holes, with 24 more under it. For the single hole of
    // 73.75 pixels that is 80 + 73.75 + 36 = 189.75, and the picture is 214 high after rounding
    // up.
    const double legend_y = kTop + height + 36;
    SvgPicture picture;
    picture.width = kWidth;
    picture.height = std::ceil(legend_y + 24);
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << picture.width << "\" height=\"" << picture.height
        << "\" viewBox=\"0 0 " << picture.width << " " << picture.height << "\" font-family=\"" << SvgFonts()
        << "\">\n"
        << "<defs><marker id=\"" << marker
        << "\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" markerWidth=\"7\" markerHeight=\"7\" orient=\"auto\">"
        << "<path d=\"M0,0 L10,5 L0,10 z\" fill=\"" << kMovedColour << "\"/></marker></defs>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << kMargin << "\" y=\"28\" font-size=\"17\" font-weight=\"bold\">"
        << SvgEscaped(r.new_name + " against " + r.old_name + ", " + t.setup) << "</text>\n"
        << "<text x=\"" << kMargin << "\" y=\"48\" font-size=\"12\" fill=\"#555\">"
        << SvgEscaped(SummaryLine(t.setup, t) + (r.unit.empty() ? "" : " (" + r.unit + ")")) << "</text>\n"
        << "<g class=\"holes\" fill=\"none\">\n" << shapes.str() << "</g>\n"
        << "<g class=\"tags\" font-size=\"11\">\n" << labels.Text() << "</g>\n";
    WriteLegend(svg, legend_y);
    svg << "</svg>\n";
    picture.element = svg.str();
    return picture;
}

}  // namespace

SvgPicture DiffPicture(const DiffReport& r) {
    std::vector<SvgPicture> pictures;
    // One picture per setup, in the order of the tallies, which is also the order of the sections
    // in the text.
    for (size_t i = 0; i < r.diff.setups.size(); ++i) pictures.push_back(SetupPicture(r, r.diff.setups[i], i));
    // Without setups there is nothing to scale or stack, so a small picture with a sentence takes
    // their place and the caller still gets a valid image.
    if (pictures.empty()) {
        SvgPicture none;
        none.width = kWidth;
        none.height = 80;
        none.element = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"80\" viewBox=\"0 0 800 80\" "
                       "font-family=\"" + std::string(SvgFonts()) + "\"><rect width=\"100%\" height=\"100%\" "
                       "fill=\"white\"/><text x=\"40\" y=\"40\" font-size=\"15\">" +
                       SvgEscaped(r.new_name + " against " + r.old_name + ": neither has a hole") + "</text></svg>\n";
        pictures.push_back(none);
    }
    return StackPictures(pictures);
}

}  // namespace orvelt
