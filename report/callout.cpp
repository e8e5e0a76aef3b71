/*
 * Builds a hole's callout as one line of text: the drill diameter, THRU or the depth and point,
 * then the machining of the near end and of the far end. The public overloads pack the decimals
 * and the unit into a Lengths and hand it to CalloutIn, which picks a symbol set and lets EndText
 * describe an end. The overload that takes a HoleStandard starts from that drill text and puts the
 * thread in front of it or in place of its diameter.
 */
#include "report/callout.h"

#include "format/number_text.h"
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

// The spaces belong to the symbols: a drawn depth sign brings its trailing space, a drawn diameter
// sign has none. Code that joins them adds only the space before.
const Symbols kDrawn = {"\u00d8", "\u2334 ", "\u2335 ", "\u21a7 ", " \u00d7 ", "\u00b0"};
const Symbols kAscii = {"DIA ", "CBORE ", "CSK ", "DEPTH ", " X ", " DEG"};

}  // namespace

std::string CalloutLength(const CountResult& count, double value) {
    return CalloutLength(value, count.settings.val_digits, count.unit);
}

std::string CalloutAngle(double degrees) { return AtMostDecimals(degrees, 3); }

namespace {

// How a callout writes its lengths: the count's decimals in the part's unit.
struct Lengths {
    int digits;
    // A reference, so the unit string has to outlive the Lengths built on it.
    const std::string& unit;
    std::string operator()(double v) const { return CalloutLength(v, digits, unit); }
};

// The machining at one end: its counterbore, then its countersink.
std::string EndText(const Lengths& length, const Symbols& s, const std::optional<double>& cb_diameter,
                    const std::optional<double>& cb_depth, const std::optional<double>& csk_diameter,
                    const std::optional<double>& csk_angle) {
    std::string text;
    if (cb_diameter) {
        text += std::string(" ") + s.counterbore + s.diameter + length(*cb_diameter);
        if (cb_depth) text += std::string(" ") + s.depth + length(*cb_depth);
    }
    if (csk_diameter) {
        text += std::string(" ") + s.countersink + s.diameter + length(*csk_diameter);
        if (csk_angle) text += s.times + CalloutAngle(*csk_angle) + s.degrees;
    }
    return text;
}

std::string CalloutIn(const Lengths& length, const HoleFeatures& hole, bool ascii) {
    const Symbols& s = ascii ? kAscii : kDrawn;
    std::string text = s.diameter + length(hole.diameter);
    if (hole.through) {
        text += " THRU";
    } else {
        if (hole.depth) text += std::string(" ") + s.depth + length(*hole.depth);
        // A missing point angle prints nothing, so an unknown bottom is not mistaken for a flat
        // one.
        if (hole.point_angle && *hole.point_angle >= 180) text += " FLAT BTM";
        else if (hole.point_angle) text += " " + CalloutAngle(*hole.point_angle) + s.degrees;
    }
    std::string near = EndText(length, s, hole.counterbore_diameter, hole.counterbore_depth,
                               hole.countersink_diameter, hole.countersink_angle);
    text += near;
    if (!hole.FarMachined()) return text;
    // Compared as printed: ends that print alike are made alike.
    std::string far = EndText(length, s, hole.far_counterbore_diameter, hole.far_counterbore_depth,
                              hole.far_countersink_diameter, hole.far_countersink_angle);
    // With two decimals, counterbore depths of 10.001 and 10.002 print the same, so such a hole
    // reads BOTH ENDS.
    return text + (far == near ? " BOTH ENDS" : " FAR SIDE" + far);
}

}  // namespace

std::string Callout(const CountResult& count, const HoleFeatures& hole, bool ascii) {
    return CalloutIn({count.settings.val_digits, count.unit}, hole, ascii);
}

std::string Callout(int digits, const std::string& unit, const HoleFeatures& hole, bool ascii) {
    return CalloutIn({digits, unit}, hole, ascii);
}

std::string Callout(int digits, const HoleFeatures& hole, bool ascii) {
    static const std::string kNoUnit;
    return CalloutIn({digits, kNoUnit}, hole, ascii);
}

std::string Callout(int digits, const std::string& unit, const HoleFeatures& hole, const HoleStandard& standard,
                    bool ascii) {
    std::string drill = Callout(digits, unit, hole, ascii);
    if (!standard.thread_called_out) return drill;
    const Symbols& s = ascii ? kAscii : kDrawn;
    std::string thread = HoleStandard::Spelled(standard.thread, ascii);
    // The hole modelled at the thread's minor diameter is the thread itself.
    const std::string diameter = s.diameter + CalloutLength(hole.diameter, digits, unit);
    // Swaps the leading diameter for the thread and keeps the rest: "DIA 2.5 DEPTH 12" with thread
    // M3 becomes "M3 DEPTH 12".
    if (standard.hole_is_thread && drill.rfind(diameter, 0) == 0) return thread + drill.substr(diameter.size());
    // A known thread depth wins over THRU. A blind hole whose thread depth is unknown gets
    // neither, and its drill depth still follows after the semicolon.
    if (standard.thread_depth)
        thread += std::string(" ") + s.depth + CalloutLength(*standard.thread_depth, digits, unit);
    else if (hole.through)
        thread += " THRU";
    return thread + "; " + drill;
}

}  // namespace orvelt
