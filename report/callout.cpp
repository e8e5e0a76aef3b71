#include "report/callout.h"

#include "count/hole_directions.h"
#include "report/result_text.h"

namespace orvelt {

namespace {

// The symbols of a callout, drawn or spelled out.
struct Symbols {
    const char* diameter;
    const char* counterbore;
    const char* countersink;
    const char* depth;
    const char* times;
    const char* degrees;
};

const Symbols kDrawn = {"\u00d8", "\u2334 ", "\u2335 ", "\u21a7 ", " \u00d7 ", "\u00b0"};
const Symbols kAscii = {"DIA ", "CBORE ", "CSK ", "DEPTH ", " X ", " DEG"};

}  // namespace

std::string CalloutLength(const CountResult& count, double value) {
    std::string text = Printed(count, value);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string CalloutAngle(double degrees) { return ShortNumber(degrees); }

std::string Callout(const CountResult& count, const HoleFeatures& hole, bool ascii) {
    const Symbols& s = ascii ? kAscii : kDrawn;
    std::string text = s.diameter + CalloutLength(count, hole.diameter);
    if (hole.through) {
        text += " THRU";
    } else {
        if (hole.depth) text += std::string(" ") + s.depth + CalloutLength(count, *hole.depth);
        if (hole.point_angle && *hole.point_angle >= 180) text += " FLAT BTM";
        else if (hole.point_angle) text += " " + CalloutAngle(*hole.point_angle) + s.degrees;
    }
    if (hole.counterbore_diameter) {
        text += std::string(" ") + s.counterbore + s.diameter + CalloutLength(count, *hole.counterbore_diameter);
        if (hole.counterbore_depth) text += std::string(" ") + s.depth + CalloutLength(count, *hole.counterbore_depth);
    }
    if (hole.countersink_diameter) {
        text += std::string(" ") + s.countersink + s.diameter + CalloutLength(count, *hole.countersink_diameter);
        if (hole.countersink_angle) text += s.times + CalloutAngle(*hole.countersink_angle) + s.degrees;
    }
    return text;
}

}  // namespace orvelt
