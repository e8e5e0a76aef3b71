// Sections: geometry of the part in the WCS; labels matched to their circles;
// legend from the report; drawing.
#include "svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "hostsim/part_geometry.h"
#include "hostsim/sjis.h"

namespace orvelt {

namespace {

// One circle or arc of the part, in WCS coordinates.
struct Shape {
    int tag = 0;
    bool round = false;               // full circle seen face-on: drawn as a circle
    double cx = 0, cy = 0, r = 0;     // round: WCS centre and radius
    std::vector<double> pts;          // otherwise: polyline x0, y0, x1, y1, ...
    double anchor[3] = {0, 0, 0};     // where the tool puts its label (absolute)
    int group = 0;                    // group number of its label, 0 = none
    bool returned = false;            // the dialog returned it
};

Shape MakeShape(const hostsim::Object& o, const hostsim::Wcs& wcs) {
    Shape s;
    s.tag = o.tag;
    double r = std::fabs(o.radius);
    double local[3] = {o.arc_center[0] + r, o.arc_center[1], o.arc_center[2]};
    hostsim::LocalToAbsolute(o.matrix, local, s.anchor);

    double centre[3], wc[3];
    hostsim::ArcCentre(o, centre);
    hostsim::AbsoluteToWcs(wcs, centre, wc);
    // The circle's axis in WCS terms: face-on when it is (anti)parallel to WCS Z.
    double axis_wcs_z = wcs.matrix[6] * o.matrix[6] + wcs.matrix[7] * o.matrix[7] + wcs.matrix[8] * o.matrix[8];
    bool full = hostsim::IsFullCircle(o);
    if (full && std::fabs(std::fabs(axis_wcs_z) - 1.0) < 1e-9) {
        s.round = true;
        s.cx = wc[0];
        s.cy = wc[1];
        s.r = r;
        return s;
    }
    double span = o.end_angle - o.start_angle;
    if (full) span = hostsim::kTwoPi;
    int steps = std::max(8, static_cast<int>(std::ceil(std::fabs(span) / hostsim::kTwoPi * 72)));
    for (int k = 0; k <= steps; ++k) {
        double a = o.start_angle + span * k / steps;
        double p[3] = {o.arc_center[0] + o.radius * std::cos(a), o.arc_center[1] + o.radius * std::sin(a),
                       o.arc_center[2]};
        double abs_p[3], w[3];
        hostsim::LocalToAbsolute(o.matrix, p, abs_p);
        hostsim::AbsoluteToWcs(wcs, abs_p, w);
        s.pts.push_back(w[0]);
        s.pts.push_back(w[1]);
    }
    return s;
}

bool Near(const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6 * (1 + std::fabs(a[i]))) return false;
    return true;
}

// The tool labels the returned entries of each counted selection in order,
// skipping null tags; a selection is counted unless the dialog answered 3 or
// 4 or returned nothing. Walk the dialogs the same way and give each circle
// the group of its label, checking the label sits where that circle's label
// belongs; from the first mismatch on, circles stay uncoloured.
void MatchLabels(const hostsim::Record& r, std::map<int, Shape*>& by_tag) {
    size_t next = 0;
    bool in_step = true;
    for (const auto& d : r.dialogs) {
        for (int tag : d.admitted) {
            auto it = by_tag.find(tag);
            if (it != by_tag.end()) it->second->returned = true;
        }
        if (d.response == 3 || d.response == 4 || d.count < 1) continue;
        for (int tag : d.admitted) {
            if (tag == 0) continue;
            if (next >= r.labels.size() || !in_step) return;
            const hostsim::LabelShown& l = r.labels[next++];
            auto it = by_tag.find(tag);
            if (it == by_tag.end() || !Near(it->second->anchor, l.at)) {
                in_step = false;
                continue;
            }
            it->second->group = std::atoi(l.text.c_str());
        }
    }
}

// Group lines and totals of the last report in the listing window (UTF-8).
std::vector<std::string> LegendLines(const std::string& listing_sjis) {
    std::string text = hostsim::SjisToUtf8(listing_sjis);
    size_t start = text.rfind("Orvelt ====");
    std::vector<std::string> lines;
    if (start == std::string::npos) return lines;
    std::istringstream in(text.substr(start));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '=' || line[0] == '*') break;  // footer, or an error report
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        if (line.compare(0, 9, "\xe9\x81\xb8\xe6\x8a\x9e\xe6\x95\xb0") == 0) break;  // 選択数: totals
    }
    return lines;
}

std::string Xml(const std::string& s) {
    std::string out;
    for (char c : s) {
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

std::string Px(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

const char* GroupColour(int group) {
    static const char* const kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                           "#17becf", "#8c564b", "#e377c2", "#bcbd22", "#7f7f7f"};
    return kPalette[(group - 1) % 10];
}

}  // namespace

std::string MakeSvg(const hostsim::Part& part, const hostsim::Record& record, const std::string& title,
                    const std::string& subtitle) {
    std::vector<Shape> shapes;
    for (const auto& o : part.objects)
        if (o.has_arc && hostsim::IsArcKind(o))
            shapes.push_back(MakeShape(o, part.wcs));
    std::map<int, Shape*> by_tag;
    for (auto& s : shapes) by_tag[s.tag] = &s;
    MatchLabels(record, by_tag);

    struct Label {
        double x, y;
        std::string text;
        int group;
    };
    std::vector<Label> labels;
    for (const auto& l : record.labels) {
        double w[3];
        hostsim::AbsoluteToWcs(part.wcs, l.at, w);
        std::string t = hostsim::SjisToUtf8(l.text);
        t.erase(0, t.find_first_not_of(' '));
        labels.push_back({w[0], w[1], t, std::atoi(t.c_str())});
    }

    // Extent of everything drawn, in WCS units.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    auto extend = [&](double x, double y) {
        x0 = std::min(x0, x); x1 = std::max(x1, x);
        y0 = std::min(y0, y); y1 = std::max(y1, y);
    };
    std::vector<double> radii;
    for (const auto& s : shapes) {
        if (s.round) {
            extend(s.cx - s.r, s.cy - s.r);
            extend(s.cx + s.r, s.cy + s.r);
            if (s.group > 0) radii.push_back(s.r);
        } else {
            for (size_t k = 0; k + 1 < s.pts.size(); k += 2) extend(s.pts[k], s.pts[k + 1]);
        }
    }
    for (const auto& l : labels) extend(l.x, l.y);
    if (x0 > x1) x0 = y0 = 0, x1 = y1 = 1;

    const double kWidth = 800, kMargin = 24, kTop = 64;
    double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
    double scale = std::min((kWidth - 2 * kMargin) / w, 560.0 / h);
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    double draw_h = h * scale;
    auto X = [&](double x) { return kMargin + (x - x0) * scale; };
    auto Y = [&](double y) { return kTop + (y1 - y) * scale; };  // WCS Y points up

    std::vector<std::string> legend = LegendLines(record.listing);
    double legend_top = kTop + draw_h + 48;
    double height = legend_top + 22.0 * legend.size() + 18 + kMargin;

    // Labels sized to the circles they sit on, within readable bounds.
    double font = 14;
    if (!radii.empty()) {
        std::nth_element(radii.begin(), radii.begin() + radii.size() / 2, radii.end());
        font = std::clamp(radii[radii.size() / 2] * scale * 0.9, 7.0, 16.0);
    }

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << Px(height)
        << "\" viewBox=\"0 0 " << kWidth << " " << Px(height) << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << kMargin << "\" y=\"30\" font-size=\"17\" font-weight=\"bold\">" << Xml(title) << "</text>\n"
        << "<text x=\"" << kMargin << "\" y=\"50\" font-size=\"12\" fill=\"#555\">" << Xml(subtitle) << "</text>\n";

    svg << "<g fill=\"none\">\n";
    for (int pass = 0; pass < 3; ++pass) {
        // Faint first, so the counted circles are drawn on top.
        for (const auto& s : shapes) {
            int level = s.group > 0 ? 2 : (s.returned ? 1 : 0);
            if (level != pass) continue;
            std::string style = level == 2 ? std::string("stroke=\"") + GroupColour(s.group) + "\" stroke-width=\"1.6\""
                                : level == 1 ? "stroke=\"#333\" stroke-width=\"1.4\""
                                             : "stroke=\"#bbb\" stroke-width=\"0.8\" stroke-dasharray=\"3 2\"";
            if (s.round) {
                svg << "<circle cx=\"" << Px(X(s.cx)) << "\" cy=\"" << Px(Y(s.cy)) << "\" r=\""
                    << Px(std::max(s.r * scale, 0.5)) << "\" " << style << "/>\n";
            } else {
                svg << "<polyline points=\"";
                for (size_t k = 0; k + 1 < s.pts.size(); k += 2)
                    svg << (k ? " " : "") << Px(X(s.pts[k])) << "," << Px(Y(s.pts[k + 1]));
                svg << "\" " << style << "/>\n";
            }
        }
    }
    svg << "</g>\n<g font-size=\"" << Px(font) << "\">\n";
    for (const auto& l : labels)  // bottom-left of the text at the anchor, as the tool asks
        svg << "<text x=\"" << Px(X(l.x)) << "\" y=\"" << Px(Y(l.y)) << "\" fill=\""
            << (l.group > 0 ? GroupColour(l.group) : "#000") << "\">" << Xml(l.text) << "</text>\n";
    svg << "</g>\n";

    // WCS axes at the lower left of the drawing.
    double ax = kMargin, ay = kTop + draw_h + 32;
    svg << "<g stroke=\"#555\" font-size=\"11\" fill=\"#555\">"
        << "<line x1=\"" << ax << "\" y1=\"" << Px(ay) << "\" x2=\"" << ax + 24 << "\" y2=\"" << Px(ay) << "\"/>"
        << "<line x1=\"" << ax << "\" y1=\"" << Px(ay) << "\" x2=\"" << ax << "\" y2=\"" << Px(ay - 16) << "\"/>"
        << "<text x=\"" << ax + 27 << "\" y=\"" << Px(ay + 4) << "\" stroke=\"none\">X</text>"
        << "<text x=\"" << ax - 3 << "\" y=\"" << Px(ay - 19) << "\" stroke=\"none\">Y</text></g>\n";

    for (size_t i = 0; i < legend.size(); ++i) {
        double y = legend_top + 22.0 * i + 14;
        int group = std::atoi(legend[i].c_str());
        if (group > 0)
            svg << "<circle cx=\"" << kMargin + 6 << "\" cy=\"" << Px(y - 5) << "\" r=\"6\" fill=\"none\" stroke=\""
                << GroupColour(group) << "\" stroke-width=\"2\"/>\n";
        svg << "<text x=\"" << kMargin + 20 << "\" y=\"" << Px(y) << "\" font-size=\"14\">" << Xml(legend[i])
            << "</text>\n";
    }
    svg << "<text x=\"" << kMargin << "\" y=\"" << Px(legend_top + 22.0 * legend.size() + 14)
        << "\" font-size=\"11\" fill=\"#555\">WCS XY plane, X right, Y up. In colour: counted, "
           "by group; grey: returned, not counted; dashed: not admitted by the filter.</text>\n";
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace orvelt
