#include "report/callout.h"

#include "core/round_digits.h"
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
    return CalloutLength(count.settings.val_digits, value);
}

std::string CalloutLength(int digits, double value) {
    std::string text = Fixed(value, digits);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string CalloutAngle(double degrees) { return ShortNumber(degrees); }

namespace {

// The machining at one end: its counterbore, then its countersink.
std::string EndText(int digits, const Symbols& s, const std::optional<double>& cb_diameter,
                    const std::optional<double>& cb_depth, const std::optional<double>& csk_diameter,
                    const std::optional<double>& csk_angle) {
    std::string text;
    if (cb_diameter) {
        text += std::string(" ") + s.counterbore + s.diameter + CalloutLength(digits, *cb_diameter);
        if (cb_depth) text += std::string(" ") + s.depth + CalloutLength(digits, *cb_depth);
    }
    if (csk_diameter) {
        text += std::string(" ") + s.countersink + s.diameter + CalloutLength(digits, *csk_diameter);
        if (csk_angle) text += s.times + CalloutAngle(*csk_angle) + s.degrees;
    }
    return text;
}

}  // namespace

std::string Callout(const CountResult& count, const HoleFeatures& hole, bool ascii) {
    return Callout(count.settings.val_digits, hole, ascii);
}

std::string Callout(int digits, const HoleFeatures& hole, bool ascii) {
    const Symbols& s = ascii ? kAscii : kDrawn;
    std::string text = s.diameter + CalloutLength(digits, hole.diameter);
    if (hole.through) {
        text += " THRU";
    } else {
        if (hole.depth) text += std::string(" ") + s.depth + CalloutLength(digits, *hole.depth);
        if (hole.point_angle && *hole.point_angle >= 180) text += " FLAT BTM";
        else if (hole.point_angle) text += " " + CalloutAngle(*hole.point_angle) + s.degrees;
    }
    std::string near = EndText(digits, s, hole.counterbore_diameter, hole.counterbore_depth,
                               hole.countersink_diameter, hole.countersink_angle);
    text += near;
    if (!hole.FarMachined()) return text;
    // Compared as printed: ends that print alike are made alike.
    std::string far = EndText(digits, s, hole.far_counterbore_diameter, hole.far_counterbore_depth,
                              hole.far_countersink_diameter, hole.far_countersink_angle);
    return text + (far == near ? " BOTH ENDS" : " FAR SIDE" + far);
}

}  // namespace orvelt
