// Sections: geometry of the part in the WCS; placing texts without overlap;
// the steps of a picture (shapes, frame, labels, hole numbers, near-miss
// marks, legend); writing it.
#include "report/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <sstream>
#include <vector>

#include "format/number_text.h"
#include "hostsim/sjis.h"
#include "part/part_geometry.h"
#include "report/near_misses_report.h"
#include "report/result_text.h"

namespace orvelt {

namespace {

// One circle or arc of the part, in WCS coordinates.
struct Shape {
    int tag = 0;
    bool round = false;               // full circle seen face-on: drawn as a circle
    double cx = 0, cy = 0, r = 0;     // round: WCS centre and radius
    std::vector<double> pts;          // otherwise: polyline x0, y0, x1, y1, ...
    int group = 0;                    // group of the count, 0 = not counted
    bool returned = false;            // the dialog returned it
    bool derived = false;             // a circle on a hole's axis, no edge of the model
};

Shape MakeShape(const part::Object& o, const part::Wcs& wcs) {
    Shape s;
    s.tag = o.tag;
    s.derived = o.rim == part::Rim::Derived;
    double r = std::fabs(o.radius);

    double centre[3], wc[3];
    part::ArcCentre(o, centre);
    part::AbsoluteToWcs(wcs, centre, wc);
    // The circle's axis in WCS terms: face-on when it is (anti)parallel to WCS Z.
    double axis_wcs_z = wcs.matrix[6] * o.matrix[6] + wcs.matrix[7] * o.matrix[7] + wcs.matrix[8] * o.matrix[8];
    bool full = part::IsFullCircle(o);
    if (full && std::fabs(std::fabs(axis_wcs_z) - 1.0) < 1e-9) {
        s.round = true;
        s.cx = wc[0];
        s.cy = wc[1];
        s.r = r;
        return s;
    }
    double span = o.end_angle - o.start_angle;
    if (full) span = part::kTwoPi;
    int steps = std::max(8, static_cast<int>(std::ceil(std::fabs(span) / part::kTwoPi * 72)));
    for (int k = 0; k <= steps; ++k) {
        double a = o.start_angle + span * k / steps;
        double p[3] = {o.arc_center[0] + o.radius * std::cos(a), o.arc_center[1] + o.radius * std::sin(a),
                       o.arc_center[2]};
        double abs_p[3], w[3];
        part::LocalToAbsolute(o.matrix, p, abs_p);
        part::AbsoluteToWcs(wcs, abs_p, w);
        s.pts.push_back(w[0]);
        s.pts.push_back(w[1]);
    }
    return s;
}

// `s` as XML character data or an attribute value: invalid UTF-8 becomes
// U+FFFD, control characters (which XML cannot hold even as references)
// their escapes as text, and the markup characters entities.
std::string Xml(const std::string& s) {
    std::string valid;
    for (size_t i = 0; i < s.size();) {
        unsigned long cp = 0;
        size_t n = hostsim::Utf8Sequence(s, i, &cp);
        bool ok = n > 0;
        if (ok && n > 1) {  // no overlong forms, surrogates, U+FFFE/U+FFFF or code points past U+10FFFF
            const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
        }
        if (ok) {
            valid.append(s, i, n);
            i += n;
        } else {
            valid += "\xEF\xBF\xBD";
            ++i;
        }
    }
    std::string out;
    for (char c : hostsim::EscapeControls(valid, false)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Px(double v) { return PictureNumber(v); }

const char* GroupColour(int group) {
    static const char* const kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                           "#17becf", "#8c564b", "#e377c2", "#bcbd22", "#7f7f7f"};
    return kPalette[(group - 1) % 10];
}


// A line of the tool's report as text: decoded, without the space the tool
// ends its items with.
std::string ReportLine(const std::string& sjis) {
    std::string line = hostsim::SjisToUtf8(sjis);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// ---- placing texts without overlap ----

struct Box {
    double x0, y0, x1, y1;  // picture coordinates, y down
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The boxes of the texts placed so far, in a grid of cells so that a
// picture of thousands of labels still places each in constant time.
class Placer {
public:
    explicit Placer(double cell) : cell_(std::max(cell, 1.0)) {}

    bool Free(const Box& b) const {
        bool free = true;
        ForCells(b, [&](long long key) {
            auto it = cells_.find(key);
            if (it == cells_.end()) return;
            for (size_t i : it->second)
                if (boxes_[i].Overlaps(b)) free = false;
        });
        return free;
    }
    void Add(const Box& b) {
        boxes_.push_back(b);
        ForCells(b, [&](long long key) { cells_[key].push_back(boxes_.size() - 1); });
    }

private:
    template <class F>
    void ForCells(const Box& b, F f) const {
        long long cx0 = static_cast<long long>(std::floor(b.x0 / cell_)), cx1 = static_cast<long long>(std::floor(b.x1 / cell_));
        long long cy0 = static_cast<long long>(std::floor(b.y0 / cell_)), cy1 = static_cast<long long>(std::floor(b.y1 / cell_));
        for (long long x = cx0; x <= cx1; ++x)
            for (long long y = cy0; y <= cy1; ++y) f(x * 1000003LL + y);
    }
    double cell_;
    std::vector<Box> boxes_;
    std::map<long long, std::vector<size_t>> cells_;
};

// Width of a text in the sans-serif faces of the picture, roughly: digits
// and most letters are about 0.6 of the font size.
double TextWidth(const std::string& text, double font) { return 0.62 * font * static_cast<double>(text.size()); }

// A text to draw with its bottom-left corner at (x, y); `anchor` is the
// point it belongs to when it had to move away from it (leader line).
struct Placed {
    double x, y;
    std::string text;
    const char* colour;
    bool moved;
    double ax, ay;
};

// Puts `text` with its bottom-left at the first of the positions around
// (x, y) where it overlaps no text placed before: the point itself, then
// rows above and below it, then further right. Nothing free nearby: at the
// point, overlapping.
Placed Place(Placer& placer, double x, double y, const std::string& text, double font, const char* colour) {
    double w = TextWidth(text, font), h = font;
    const double step = font * 1.1;
    // Texts closer than a third of the font apart read as one ("1 1" as 11).
    const double pad = font / 3;
    const double offsets[][2] = {{0, 0},         {0, -step},     {0, step},      {0, -2 * step}, {0, 2 * step},
                                 {w, 0},         {w, -step},     {w, step},      {0, -3 * step}, {0, 3 * step}};
    for (const auto& d : offsets) {
        Box b{x + d[0] - pad, y + d[1] - h, x + d[0] + w + pad, y + d[1]};
        if (placer.Free(b)) {
            placer.Add(b);
            return {x + d[0], y + d[1], text, colour, d[0] != 0 || d[1] != 0, x, y};
        }
    }
    placer.Add({x - pad, y - h, x + w + pad, y});
    return {x, y, text, colour, false, x, y};
}

// The near-miss marks: a highlighter's yellow, and a red no group uses.
const char kHalo[] = "#f5c400";
const char kSplitRing[] = "#e0001b";

// The chart's datum, when it is not the WCS origin: a quartered circle, as
// drawings mark a reference point.
bool HasDatum(const CountResult* result) { return result && result->origin.from != ChartOrigin::From::Wcs; }

std::string DatumMark(double x, double y) {
    std::string at = "cx=\"" + Px(x) + "\" cy=\"" + Px(y) + "\"";
    return "<g class=\"datum\"><circle " + at + " r=\"6\" fill=\"white\" stroke=\"#000\" stroke-width=\"1.2\"/>" +
           "<path d=\"M" + Px(x) + "," + Px(y) + " h6 a6,6 0 0,0 -6,-6 z M" + Px(x) + "," + Px(y) +
           " h-6 a6,6 0 0,0 6,6 z\" fill=\"#000\"/></g>\n";
}

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

const char kFonts[] =
    "DejaVu Sans, Liberation Sans, Arial, Helvetica, Noto Sans CJK JP, IPAGothic, Yu Gothic, Meiryo, "
    "Segoe UI Symbol, Symbola, sans-serif";  // the last for the callouts' symbols (counterbore, countersink)

// ---- the steps of a picture ----

// The part's circles and arcs in the WCS, each marked with the group that
// counted it and whether a dialog returned it.
std::vector<Shape> CountedShapes(const part::Part& part, const hostsim::Record& record, const CountResult* result) {
    std::vector<Shape> shapes;
    for (const auto& o : part.objects)
        if (o.has_arc && part::IsArcKind(o))
            shapes.push_back(MakeShape(o, part.wcs));
    std::map<int, Shape*> by_tag;
    for (auto& s : shapes) by_tag[s.tag] = &s;
    for (const auto& d : record.dialogs)
        for (int tag : d.admitted)
            if (by_tag.count(tag)) by_tag[tag]->returned = true;
    if (result)
        for (const auto& g : result->groups)
            for (const auto& h : g.holes)
                for (const auto& c : h.circles)
                    if (by_tag.count(c.tag)) by_tag[c.tag]->group = g.number;
    return shapes;
}

const double kWidth = 800, kMargin = 24, kTop = 64, kRight = 40;  // room for labels right of the part

// Where the WCS lands in the picture: the extent of everything drawn, fitted
// into the drawing area.
struct Frame {
    const part::Wcs* wcs;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;  // extent, WCS units
    double scale = 1, draw_h = 0;
    double X(double x) const { return kMargin + (x * 0.5 - x0 * 0.5) * (2 * scale); }
    double Y(double y) const { return kTop + (y1 * 0.5 - y * 0.5) * (2 * scale); }  // WCS Y points up
    std::pair<double, double> WcsPoint(const double p[3]) const {
        double w[3];
        part::AbsoluteToWcs(*wcs, p, w);
        return std::make_pair(w[0], w[1]);
    }
};

Frame FrameOf(const part::Part& part, const hostsim::Record& record, const CountResult* result,
              const std::vector<Shape>& shapes) {
    Frame f;
    f.wcs = &part.wcs;
    auto extend = [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;  // a circle's edge beyond a double: its centre counts
        f.x0 = std::min(f.x0, x); f.x1 = std::max(f.x1, x);
        f.y0 = std::min(f.y0, y); f.y1 = std::max(f.y1, y);
    };
    for (const auto& s : shapes) {
        if (s.round) {
            extend(s.cx - s.r, s.cy - s.r);
            extend(s.cx + s.r, s.cy + s.r);
        } else {
            for (size_t k = 0; k + 1 < s.pts.size(); k += 2) extend(s.pts[k], s.pts[k + 1]);
        }
    }
    for (const auto& l : record.labels) {
        auto p = f.WcsPoint(l.at);
        extend(p.first, p.second);
    }
    if (HasDatum(result)) extend(result->origin.wcs[0], result->origin.wcs[1]);
    if (f.x0 > f.x1) f.x0 = f.y0 = 0, f.x1 = f.y1 = 1;
    // Half spans: the span of coordinates far apart can overflow a double,
    // their halves cannot.
    double half_w = std::max(f.x1 * 0.5 - f.x0 * 0.5, 1e-9), half_h = std::max(f.y1 * 0.5 - f.y0 * 0.5, 1e-9);
    f.scale = std::min((kWidth - 2 * kMargin - kRight) * 0.5 / half_w, 280.0 / half_h);
    if (!std::isfinite(f.scale) || f.scale <= 0) f.scale = 1;
    f.draw_h = 2 * (half_h * f.scale);
    return f;
}

// Labels sized to the counted circles they sit on, within readable bounds.
double LabelFont(const std::vector<Shape>& shapes, double scale) {
    std::vector<double> radii;
    for (const auto& s : shapes)
        if (s.round && s.group > 0) radii.push_back(s.r);
    if (radii.empty()) return 14;
    std::nth_element(radii.begin(), radii.begin() + radii.size() / 2, radii.end());
    return std::clamp(radii[radii.size() / 2] * scale * 0.9, 10.0, 16.0);
}

// The labels, each where the tool put it unless a label placed before covers
// that spot: in the report's view the tool's group number at every circle,
// in English the chart's tag of each hole, once, at its outer circle.
// Coincident labels with the same text are one.
std::vector<Placed> PlaceLabels(Placer& placer, const Frame& f, const hostsim::Record& record,
                                const CountResult* result, bool tags, double font) {
    std::vector<Placed> texts;
    // The labels placed so far by the unit square of their point, so that
    // finding a coincident one looks at the nine squares around a point,
    // not at every label (a part of thousands of holes).
    std::unordered_map<long long, std::vector<std::size_t>> near;
    auto square = [](double x, double y) {
        return static_cast<long long>(std::floor(x)) * 1000003LL + static_cast<long long>(std::floor(y));
    };
    auto place_label = [&](const double at[3], const std::string& label, const char* colour) {
        auto p = f.WcsPoint(at);
        double x = f.X(p.first), y = f.Y(p.second);
        bool square_known = std::fabs(x) < 1e15 && std::fabs(y) < 1e15;  // not NaN nor far out
        for (int dx = -1; square_known && dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                auto it = near.find(square(x + dx, y + dy));
                if (it == near.end()) continue;
                for (std::size_t i : it->second) {
                    const Placed& t = texts[i];
                    if (t.text == label && std::fabs(t.ax - x) < 0.5 && std::fabs(t.ay - y) < 0.5) return;
                }
            }
        if (square_known) near[square(x, y)].push_back(texts.size());
        texts.push_back(Place(placer, x, y, label, font, colour));
    };
    if (result && tags) {
        for (const auto& g : result->groups)
            for (const auto& hole : g.holes) {
                const ResultCircle* outer = &hole.founder();
                for (const auto& c : hole.circles)
                    if (c.diameter_exact > outer->diameter_exact) outer = &c;
                place_label(outer->label_at, hole.tag, GroupColour(g.number));
            }
    } else if (result) {
        for (const auto& g : result->groups)
            for (const auto& hole : g.holes)
                for (const auto& c : hole.circles) place_label(c.label_at, std::to_string(g.number), GroupColour(g.number));
    } else {
        for (const auto& l : record.labels) {
            std::string t = hostsim::SjisToUtf8(l.text);
            t.erase(0, t.find_first_not_of(' '));
            place_label(l.at, t, "#000");
        }
    }
    return texts;
}

struct Ring {
    double cx, cy, r;
};

// The hole numbers of the table (none when the tags name the holes). A hole
// number sits at the centre when the hole's smallest circle has room for it,
// else under the hole's largest one. The same pass keeps each hole's centre
// and outer radius for the near-miss marks (hole number -> ring, in the
// picture).
std::vector<Placed> PlaceHoleNumbers(Placer& placer, const Frame& f, const CountResult& result, bool tags,
                                     double hole_font, std::map<int, Ring>* hole_rings) {
    std::vector<Placed> hole_numbers;
    for (const auto& g : result.groups)
        for (const auto& hole : g.holes) {
            std::string n = "#" + std::to_string(hole.number);
            double inner = HUGE_VAL, outer = 0;
            for (const auto& c : hole.circles) {
                inner = std::min(inner, c.diameter_exact / 2 * f.scale);
                outer = std::max(outer, c.diameter_exact / 2 * f.scale);
            }
            auto c = f.WcsPoint(hole.founder().centre_absolute);
            (*hole_rings)[hole.number] = {f.X(c.first), f.Y(c.second), std::max(outer, 3.0)};
            if (tags) continue;
            double tw = TextWidth(n, hole_font);
            double y = inner > tw / 2 + 2 ? f.Y(c.second) + hole_font * 0.35 : f.Y(c.second) + outer + hole_font + 1;
            hole_numbers.push_back(Place(placer, f.X(c.first) - tw / 2, y, n, hole_font, "#444"));
        }
    return hole_numbers;
}

// Marks of the near misses that have a place: a halo around each hole with a
// value at a rounding boundary, a dashed ring around each pair of holes the
// rounding split (their centres a fraction of a unit apart, so one ring
// holds both).
struct NearMissMarks {
    std::vector<Ring> halos, split_rings;
};

NearMissMarks MarksOf(const NearMisses& m, std::map<int, Ring>& hole_rings) {
    NearMissMarks marks;
    std::vector<Ring>& halos = marks.halos;
    for (const auto& nb : m.near_boundary)
        if (halos.empty() || hole_rings[nb.hole].cx != halos.back().cx || hole_rings[nb.hole].cy != halos.back().cy)
            halos.push_back(hole_rings[nb.hole]);
    for (const auto& s : m.split_holes) {
        const Ring &a = hole_rings[s.hole_a], &b = hole_rings[s.hole_b];
        double cx = (a.cx + b.cx) / 2, cy = (a.cy + b.cy) / 2;
        double r = std::max(std::hypot(a.cx - cx, a.cy - cy) + a.r, std::hypot(b.cx - cx, b.cy - cy) + b.r);
        marks.split_rings.push_back({cx, cy, r});
    }
    return marks;
}

enum class Swatch { None, Group, Halo, SplitRing, Datum, Derived };
struct LegendLine {
    int group;
    std::string text;
    Swatch swatch = Swatch::Group;
};

// Legend: the groups in English, or as the report prints them; then what the
// near-miss marks mean.
std::vector<LegendLine> Legend(const CountResult* result, const SvgText& text, bool derived) {
    std::vector<LegendLine> legend;
    if (!result) return legend;
    if (text.report_text) {
        // The report's own lines: one per group, then the totals.
        for (const auto& g : result->groups) legend.push_back({g.number, ReportLine(g.report_line)});
        legend.push_back({0, ReportLine(result->totals_line)});
        legend.push_back({0, UnitLine(*result)});
    } else {
        for (const auto& g : result->groups) legend.push_back({g.number, GroupLine(*result, g, text.ascii)});
        legend.push_back({0, TotalsLine(*result)});
        legend.push_back({0, UnitLine(*result)});
        if (HasDatum(result)) legend.push_back({0, OriginLine(*result), Swatch::Datum});
    }
    using Mark = NearMissLegendLine::Mark;
    for (const NearMissLegendLine& line : NearMissLegend(result->near_misses)) {
        Swatch swatch = line.mark == Mark::Halo ? Swatch::Halo
                        : line.mark == Mark::SplitRing ? Swatch::SplitRing
                                                       : Swatch::None;
        legend.push_back({0, line.text, swatch});
    }
    if (derived)
        legend.push_back({0, "dashed ring: a circle on a hole's axis where its rim is no full circle (derived)",
                          Swatch::Derived});
    return legend;
}

// ---- writing the picture ----

void WriteHead(std::ostream& svg, double height, const SvgText& text) {
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << Px(height)
        << "\" viewBox=\"0 0 " << kWidth << " " << Px(height) << "\" font-family=\"" << kFonts << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << kMargin << "\" y=\"30\" font-size=\"17\" font-weight=\"bold\">" << Xml(text.title) << "</text>\n"
        << "<text x=\"" << kMargin << "\" y=\"50\" font-size=\"12\" fill=\"#555\">" << Xml(text.subtitle) << "</text>\n";
}

// Under the circles and labels, so that the marks frame them.
void WriteMarks(std::ostream& svg, const NearMissMarks& marks) {
    svg << "<g class=\"split-holes\" fill=\"none\" stroke=\"" << kSplitRing << "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\">\n";
    for (const Ring& s : marks.split_rings)
        svg << "<circle cx=\"" << Px(s.cx) << "\" cy=\"" << Px(s.cy) << "\" r=\"" << Px(s.r + 9) << "\"/>\n";
    svg << "</g>\n";
    svg << "<g class=\"near-boundary\" fill=\"none\" stroke=\"" << kHalo << "\" stroke-opacity=\"0.6\" stroke-width=\"6\">\n";
    for (const Ring& h : marks.halos)
        svg << "<circle cx=\"" << Px(h.cx) << "\" cy=\"" << Px(h.cy) << "\" r=\"" << Px(h.r + 5) << "\"/>\n";
    svg << "</g>\n";
}

void WriteShapes(std::ostream& svg, const Frame& f, const std::vector<Shape>& shapes) {
    svg << "<g fill=\"none\">\n";
    for (int pass = 0; pass < 3; ++pass) {
        // Faint first, so the counted circles are drawn on top.
        for (const auto& s : shapes) {
            int level = s.group > 0 ? 2 : (s.returned ? 1 : 0);
            if (level != pass) continue;
            std::string style = level == 2 ? std::string("stroke=\"") + GroupColour(s.group) + "\" stroke-width=\"1.6\""
                                : level == 1 ? "stroke=\"#333\" stroke-width=\"1.4\""
                                             : "stroke=\"#bbb\" stroke-width=\"0.8\" stroke-dasharray=\"3 2\"";
            // A derived rim stands for a boundary that is no circle: a dashed ring in its colour.
            if (s.derived && level > 0) style = "class=\"derived\" " + style + " stroke-dasharray=\"6 3\"";
            if (s.round) {
                svg << "<circle cx=\"" << Px(f.X(s.cx)) << "\" cy=\"" << Px(f.Y(s.cy)) << "\" r=\""
                    << Px(std::max(s.r * f.scale, 0.5)) << "\" " << style << "/>\n";
            } else {
                svg << "<polyline points=\"";
                for (size_t k = 0; k + 1 < s.pts.size(); k += 2)
                    svg << (k ? " " : "") << Px(f.X(s.pts[k])) << "," << Px(f.Y(s.pts[k + 1]));
                svg << "\" " << style << "/>\n";
            }
        }
    }
    svg << "</g>\n";
}

void WriteTexts(std::ostream& svg, const std::vector<Placed>& texts, double font,
                const std::vector<Placed>& hole_numbers, double hole_font) {
    // A label moved off its point keeps a leader line back to it.
    svg << "<g stroke-width=\"0.7\">\n";
    for (const auto& t : texts)
        if (t.moved)
            svg << "<line x1=\"" << Px(t.ax) << "\" y1=\"" << Px(t.ay) << "\" x2=\"" << Px(t.x) << "\" y2=\""
                << Px(t.y - font * 0.3) << "\" stroke=\"" << t.colour << "\"/><circle cx=\"" << Px(t.ax) << "\" cy=\""
                << Px(t.ay) << "\" r=\"1.3\" fill=\"" << t.colour << "\"/>\n";
    svg << "</g>\n<g class=\"labels\" font-size=\"" << Px(font) << "\" font-weight=\"bold\">\n";
    for (const auto& t : texts)  // bottom-left of the text at the point, as the tool asks
        svg << "<text x=\"" << Px(t.x) << "\" y=\"" << Px(t.y) << "\" fill=\"" << t.colour << "\">" << Xml(t.text)
            << "</text>\n";
    svg << "</g>\n<g class=\"holes\" font-size=\"" << Px(hole_font) << "\" fill=\"#444\">\n";
    for (const auto& t : hole_numbers)
        svg << "<text x=\"" << Px(t.x) << "\" y=\"" << Px(t.y) << "\">" << Xml(t.text) << "</text>\n";
    svg << "</g>\n";
}

// WCS axes at the lower left of the drawing.
void WriteAxes(std::ostream& svg, const Frame& f) {
    double ax = kMargin, ay = kTop + f.draw_h + 32;
    svg << "<g stroke=\"#555\" font-size=\"11\" fill=\"#555\">"
        << "<line x1=\"" << ax << "\" y1=\"" << Px(ay) << "\" x2=\"" << ax + 24 << "\" y2=\"" << Px(ay) << "\"/>"
        << "<line x1=\"" << ax << "\" y1=\"" << Px(ay) << "\" x2=\"" << ax << "\" y2=\"" << Px(ay - 16) << "\"/>"
        << "<text x=\"" << ax + 27 << "\" y=\"" << Px(ay + 4) << "\" stroke=\"none\">X</text>"
        << "<text x=\"" << ax + 4 << "\" y=\"" << Px(ay - 10) << "\" stroke=\"none\">Y</text></g>\n";
}

void WriteLegend(std::ostream& svg, const std::vector<LegendLine>& legend, double legend_top, bool tags) {
    svg << "<g class=\"legend\" font-size=\"14\">\n";
    for (size_t i = 0; i < legend.size(); ++i) {
        double y = legend_top + 22.0 * i + 14;
        std::string swatch = "<circle cx=\"" + Px(kMargin + 6) + "\" cy=\"" + Px(y - 5) + "\" r=\"6\" fill=\"none\" ";
        if (legend[i].swatch == Swatch::Group && legend[i].group > 0)
            svg << swatch << "stroke=\"" << GroupColour(legend[i].group) << "\" stroke-width=\"2\"/>\n";
        else if (legend[i].swatch == Swatch::Halo)
            svg << swatch << "stroke=\"" << kHalo << "\" stroke-opacity=\"0.6\" stroke-width=\"5\"/>\n";
        else if (legend[i].swatch == Swatch::SplitRing)
            svg << swatch << "stroke=\"" << kSplitRing << "\" stroke-width=\"1.5\" stroke-dasharray=\"3 2\"/>\n";
        else if (legend[i].swatch == Swatch::Derived)
            svg << swatch << "stroke=\"#333\" stroke-width=\"1.6\" stroke-dasharray=\"4 2\"/>\n";
        else if (legend[i].swatch == Swatch::Datum)
            svg << DatumMark(kMargin + 6, y - 5);
        svg << "<text x=\"" << kMargin + 20 << "\" y=\"" << Px(y) << "\">" << Xml(legend[i].text) << "</text>\n";
    }
    svg << "</g>\n";
    double notes = legend_top + 22.0 * legend.size() + 14;
    svg << "<text x=\"" << kMargin << "\" y=\"" << Px(notes) << "\" font-size=\"11\" fill=\"#555\">WCS XY plane, X right, "
           "Y up. In colour: counted, by group, with "
        << (tags ? "the table's tag of each hole." : "the tool's group labels; #n: hole number of the table.")
        << "</text>\n"
        << "<text x=\"" << kMargin << "\" y=\"" << Px(notes + 16) << "\" font-size=\"11\" fill=\"#555\">Grey: returned, "
           "not counted; dashed: not offered, or not admitted by the filter.</text>\n";
}

}  // namespace


std::string SvgEscaped(const std::string& text) { return Xml(text); }
std::string SvgNumber(double v) { return Px(v); }
const char* SvgFonts() { return kFonts; }

std::string SvgPicture::Document() const { return kXmlDeclaration + element; }

SvgPicture StackPictures(const std::vector<SvgPicture>& pictures) {
    if (pictures.size() == 1) return pictures[0];
    std::string body;
    double top = 0, width = 0;
    for (const SvgPicture& picture : pictures) {
        std::string inner = picture.element;
        inner.insert(4, " y=\"" + std::to_string(static_cast<long>(top)) + "\"");  // after "<svg"
        body += inner;
        top += picture.height;
        width = std::max(width, picture.width);
    }
    SvgPicture stack;
    stack.width = width;
    stack.height = static_cast<long>(top);
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << stack.height
        << "\" viewBox=\"0 0 " << width << " " << stack.height << "\">\n"
        << body << "</svg>\n";
    stack.element = out.str();
    return stack;
}

SvgPicture MakeSvg(const part::Part& part, const hostsim::Record& record, const CountResult* result,
                   const SvgText& text) {
    std::vector<Shape> shapes = CountedShapes(part, record, result);
    Frame frame = FrameOf(part, record, result, shapes);
    double font = LabelFont(shapes, frame.scale);
    const double hole_font = std::max(8.0, font * 0.75);

    // The tool's labels first, then the hole numbers at the centres.
    Placer placer(font * 2);
    const bool tags = result && !text.report_text;
    std::vector<Placed> texts = PlaceLabels(placer, frame, record, result, tags, font);
    std::vector<Placed> hole_numbers;
    std::map<int, Ring> hole_rings;
    NearMissMarks marks;
    if (result) {
        hole_numbers = PlaceHoleNumbers(placer, frame, *result, tags, hole_font, &hole_rings);
        marks = MarksOf(result->near_misses, hole_rings);
    }
    bool derived = std::any_of(shapes.begin(), shapes.end(), [](const Shape& s) { return s.derived && s.group > 0; });
    std::vector<LegendLine> legend = Legend(result, text, derived);
    double legend_top = kTop + frame.draw_h + 48;
    double height = legend_top + 22.0 * legend.size() + 36 + kMargin;

    std::ostringstream svg;
    WriteHead(svg, height, text);
    WriteMarks(svg, marks);
    WriteShapes(svg, frame, shapes);
    WriteTexts(svg, texts, font, hole_numbers, hole_font);
    if (HasDatum(result)) svg << DatumMark(frame.X(result->origin.wcs[0]), frame.Y(result->origin.wcs[1]));
    WriteAxes(svg, frame);
    WriteLegend(svg, legend, legend_top, tags);
    svg << "</svg>\n";
    SvgPicture picture;
    picture.element = svg.str();
    picture.width = kWidth;
    picture.height = std::strtod(Px(height).c_str(), nullptr);  // as the element states it
    return picture;
}

}  // namespace orvelt
