/*
 * Turns the runs of a count, and the circles and holes it left out, into transcript lines and into
 * JSON. For the transcript, WriteAccount prints the totals, sorts the missed items into a ByReason
 * and hands that to one writer per reason; a reason without items prints nothing. ByReason holds
 * pointers into the caller's vector of missed items, so that vector must outlive it and must not
 * change meanwhile. The JSON functions skip both the sorting and the cap of kListed, and give the
 * missed items one by one in their given order.
 */
#include "report/count_summary.h"

#include <cmath>
#include <map>
#include <set>

#include "format/number_text.h"
#include "hostsim/sjis.h"
#include "part/names.h"
#include "part/part_geometry.h"
#include "report/result_text.h"

namespace orvelt {

namespace {

using Json = nlohmann::ordered_json;

// Items of one reason the transcript names one by one before "and N more".
const size_t kListed = 10;

std::string PointText(const double p[3]) { return "(" + AtMostDecimals(p[0], 3) + ", " + AtMostDecimals(p[1], 3) + ", " + AtMostDecimals(p[2], 3) + ")"; }

// What a circle that bounds no hole is, in words.
const char* BoundsWords(part::Bounds b, size_t n) {
    // n only chooses between singular and plural; the caller prints the number itself. The default
    // takes each value without a case of its own, Unknown among them, so a phrase always comes
    // back.
    switch (b) {
        case part::Bounds::Boss: return n == 1 ? "outside diameter or boss" : "outside diameters or bosses";
        case part::Bounds::Blend: return n == 1 ? "fillet or sphere" : "fillets or spheres";
        case part::Bounds::Other: return n == 1 ? "edge of a plane or free-form face" : "edges of planes or free-form faces";
        case part::Bounds::Nothing: return n == 1 ? "free circle" : "free circles";
        default: return n == 1 ? "circle the part says nothing about" : "circles the part says nothing about";
    }
}

// " (faces #7, #8, #9)", "" for none.
std::string FacesText(const std::vector<int>& faces) {
    std::string text;
    // The first pass opens the bracket and later ones write the comma; the bracket is closed at
    // the return, and only where a face opened it.
    for (size_t i = 0; i < faces.size(); ++i) text += (i ? ", #" : " (faces #") + std::to_string(faces[i]);
    return faces.empty() ? text : text + ")";
}

// Tag 0 marks an item without a tag; its direction is printed in place of the tag. Hole number 0
// likewise means no hole is known and drops the last clause. Tag 12 of diameter 8 in hole 3 with
// face 5 reads "tag 12: Ø8 at (1, 2, 3), a rim of hole 3 (faces #5)".
std::string Describe(const NotCounted& m) {
    std::string s = m.tag ? "tag " + std::to_string(m.tag) + ": " : "";
    s += "Ø" + AtMostDecimals(m.diameter, 3);
    if (!m.tag) s += " " + DirectionName(m.axis);
    s += " at " + PointText(m.at);
    if (m.hole) s += ", a rim of hole " + std::to_string(m.hole) + FacesText(m.faces);
    return s;
}

void ListItems(std::ostream& out, const std::vector<const NotCounted*>& items) {
    // Both bounds are needed: the list may be shorter than kListed. Twelve items give ten lines
    // and then "and 2 more"; exactly ten give no closing line.
    for (size_t i = 0; i < items.size() && i < kListed; ++i) out << "    " << Describe(*items[i]) << "\n";
    if (items.size() > kListed) out << "    and " << items.size() - kListed << " more (--json lists every one)\n";
}

// "1 edge could not be measured: <message>, edge #12"; several of one
// message: "3 edges ...: <message>, edges #12, #14, #20".
void WriteUnmeasured(std::ostream& out, part::UnmeasuredItem::Kind kind, const std::string& message,
                     const std::vector<int>& numbers) {
    bool edge = kind == part::UnmeasuredItem::Kind::Edge;
    bool one = numbers.size() == 1;
    // The message goes through EscapeControls on its way to the transcript, while the JSON carries
    // it as it was stored.
    out << "  " << Plural(numbers.size(), edge ? "edge" : "face", edge ? "edges" : "faces")
        << " could not be measured: " << hostsim::EscapeControls(message, false) << ", "
        << (edge ? (one ? "edge" : "edges") : (one ? "face" : "faces"));
    // The noun before this loop ends without a space, so the first number brings its own.
    // SortByReason creates an entry only together with a number, so the list is not empty here.
    for (size_t i = 0; i < numbers.size() && i < kListed; ++i) out << (i ? ", #" : " #") << numbers[i];
    if (numbers.size() > kListed) out << " and " << numbers.size() - kListed << " more (--json lists every one)";
    out << "\n";
}

// "In all: …", then a line per run.
void WriteCounted(std::ostream& out, const std::vector<PluginRun>& runs) {
    size_t total = 0;
    // Adds up the runs as they are, without looking for a circle that two of them share.
    for (const PluginRun& run : runs) total += run.counted;
    out << "\nIn all: " << Plural(total, "circle", "circles") << " counted";
    if (runs.size() > 1) out << " along " << runs.size() << " directions";
    out << "\n";
    for (const PluginRun& run : runs) {
        out << "  " << run.heading << ": " << run.counted;
        if (!run.pick_all) out << " of " << run.offered.size();
        // Where the run had a choice, the noun follows the number offered: "1 of 1 circle", but "1
        // of 5 circles". With pick_all nothing is offered in the text and the count alone decides.
        out << (run.counted == 1 && (run.pick_all || run.offered.size() == 1) ? " circle" : " circles");
        if (run.lowered) out << " (matrix decimals lowered to " << run.settings.mtx_digits << ")";
        out << "\n";
    }
}

// What was not counted, sorted by reason as the account lists it.
struct ByReason {
    // Circles per kind of thing they bound; n_not_holes is the sum of these numbers, kept so that
    // the heading and the test for none need no loop.
    std::map<part::Bounds, size_t> not_holes;
    size_t n_not_holes = 0;
    // The maps sort by the text of the run, so these lines follow that order and not the order of
    // the runs vector.
    std::map<std::string, std::vector<const NotCounted*>> turned_away;  // by run
    std::map<std::string, std::map<std::string, size_t>> off;          // by run, then direction
    std::map<std::string, std::map<int, const NotCounted*>> off_holes; // by run, then hole: one of its rims
    std::vector<const NotCounted*> partial, not_circular, open_walls;
    // Kind and message form the key together, so one message met on both edges and faces gives two
    // lines. The values are the edge or face numbers.
    std::map<std::pair<part::UnmeasuredItem::Kind, std::string>, std::vector<int>> unmeasured;
};

// Sorts in one pass and keeps the order of the missed items within each list. The result points at
// the elements of `missed` and owns none of them.
ByReason SortByReason(const std::vector<NotCounted>& missed) {
    ByReason r;
    for (const NotCounted& m : missed) {
        switch (m.why) {
            case NotCounted::Why::NotAHole: ++r.not_holes[m.bounds]; ++r.n_not_holes; break;
            case NotCounted::Why::MatrixDecimals: r.turned_away[m.run].push_back(&m); break;
            case NotCounted::Why::OffDirection:
                // Counted by the direction's name, so axes that DirectionName words alike share
                // one number.
                ++r.off[m.run][DirectionName(m.axis)];
                // emplace keeps the first rim of a hole and ignores later ones, so a hole with two
                // rims off the axis is named once, with the faces of its first rim.
                if (m.hole) r.off_holes[m.run].emplace(m.hole, &m);
                break;
            case NotCounted::Why::PartialArc: r.partial.push_back(&m); break;
            case NotCounted::Why::RimNotCircular: r.not_circular.push_back(&m); break;
            // For an unmeasured item the tag field carries the number of the edge or face, not the
            // tag of a circle.
            case NotCounted::Why::Unmeasured: r.unmeasured[{m.item, m.message}].push_back(m.tag); break;
            case NotCounted::Why::OpenWall: r.open_walls.push_back(&m); break;
        }
    }
    return r;
}

// "rims of hole 2 (faces #5)", "rims of holes 2 (faces #5), 3 (faces #7, #8)".
std::string HolesText(const std::map<int, const NotCounted*>& holes) {
    std::string text = holes.size() == 1 ? "rims of hole " : "rims of holes ";
    size_t listed = 0;
    for (const auto& h : holes) {
        // Tested before a hole is added, so it is reached only when there is an eleventh: twelve
        // holes give ten names and "and 2 more", ten holes give just the ten.
        if (listed == kListed) {
            text += " and " + std::to_string(holes.size() - kListed) + " more";
            break;
        }
        // listed++ yields the value before the step, so the first hole gets no comma and the count
        // is still right for the test above.
        text += (listed++ ? ", " : "") + std::to_string(h.first) + FacesText(h.second->faces);
    }
    return text;
}

void WriteNotHoles(std::ostream& out, const ByReason& r) {
    if (!r.n_not_holes) return;
    // The verb travels with the noun, so that one circle "bounds" and several "bound".
    out << "  " << Plural(r.n_not_holes, "full circle bounds", "full circles bound") << " no hole (not a hole): ";
    bool first = true;
    for (const auto& b : r.not_holes) {
        out << (first ? "" : ", ") << b.second << " " << BoundsWords(b.first, b.second);
        first = false;
    }
    out << "\n";
}

void WriteHolesWithoutRim(std::ostream& out, const ByReason& r) {
    // These two reasons have a heading each because the first kind of hole still has arcs at its
    // rim, while the second has no circular rim at all.
    if (!r.partial.empty()) {
        out << "  " << Plural(r.partial.size(), "hole has", "holes have")
            << " no full circular rim, only arcs (partial arc):\n";
        ListItems(out, r.partial);
    }
    if (!r.not_circular.empty()) {
        out << "  " << Plural(r.not_circular.size(), "hole has", "holes have")
            << " no circular rim (rim not circular):\n";
        ListItems(out, r.not_circular);
    }
}

// How far round an open wall goes, never rounded up to a whole turn it misses.
std::string TurnText(double degrees) { return AtMostDecimals(std::floor(degrees * 10) / 10, 1) + "°"; }

// "Ø20 cylinder along +Z at (50, 0, 5), 184° round (faces #12, #13)".
std::string DescribeWall(const NotCounted& m) {
    // TurnText cuts to tenths instead of rounding: 269.97 degrees reads 269.9°, where rounding
    // would give 270° and contradict the heading's "less than three quarters".
    return "Ø" + AtMostDecimals(m.diameter, 3) + (m.cone ? " cone " : " cylinder ") + DirectionName(m.axis) + " at " +
           PointText(m.at) + ", " + TurnText(m.turn) + " round" + FacesText(m.faces);
}

void WriteOpenWalls(std::ostream& out, const ByReason& r) {
    if (r.open_walls.empty()) return;
    out << "  " << Plural(r.open_walls.size(), "wall of a hole goes", "walls of holes go")
        << " half way round or more, but less than three quarters (too little round):\n";
    // The loop of ListItems again, with the same cap, because a wall needs DescribeWall: it has a
    // surface kind, a direction and a turn that Describe does not print.
    for (size_t i = 0; i < r.open_walls.size() && i < kListed; ++i)
        out << "    " << DescribeWall(*r.open_walls[i]) << "\n";
    if (r.open_walls.size() > kListed)
        out << "    and " << r.open_walls.size() - kListed << " more (--json lists every one)\n";
}

void WriteTurnedAway(std::ostream& out, const ByReason& r) {
    for (const auto& t : r.turned_away) {
        // rfind from position 0 can match only at the start, which makes it a prefix test. A run
        // whose text begins with "along " already reads as a direction; another is the name of a
        // WCS and gets words put before it.
        bool direction = t.first.rfind("along ", 0) == 0;
        out << "  " << Plural(t.second.size(), "circle", "circles") << " "
            << (direction ? t.first : "along the WCS Z axis of " + t.first) << " turned away by the matrix decimals:\n";
        ListItems(out, t.second);
    }
}

void WriteOffDirection(std::ostream& out, const ByReason& r) {
    for (const auto& o : r.off) {
        size_t n = 0;
        // The heading needs the sum before the directions are listed, and ByReason stores only the
        // numbers per direction.
        for (const auto& d : o.second) n += d.second;
        out << "  " << Plural(n, "circle", "circles") << " off the WCS Z axis of " << o.first << ": ";
        bool first = true;
        for (const auto& d : o.second) {
            out << (first ? "" : ", ") << d.first << " (" << d.second << ")";
            first = false;
        }
        // A run has an entry here only if one of its circles belonged to a known hole. find is
        // used since r is const and operator[] would have to insert.
        auto holes = r.off_holes.find(o.first);
        if (holes != r.off_holes.end()) out << "; " << HolesText(holes->second);
        out << "; --wcs all counts along every direction\n";
    }
}

}  // namespace

void WriteAccount(std::ostream& out, const std::vector<PluginRun>& runs, const std::vector<NotCounted>& missed) {
    WriteCounted(out, runs);
    // An empty list is reported as a complete count, so the caller must have put every item left
    // uncounted into `missed` before this call.
    if (missed.empty()) {
        out << "Not counted: none; every full circle and every hole of the part is counted\n";
        return;
    }
    out << "Not counted:\n";
    ByReason by_reason = SortByReason(missed);
    WriteNotHoles(out, by_reason);
    WriteHolesWithoutRim(out, by_reason);
    WriteOpenWalls(out, by_reason);
    WriteTurnedAway(out, by_reason);
    WriteOffDirection(out, by_reason);
    // The map orders by kind first and by message second, so the lines of one kind stand together.
    for (const auto& u : by_reason.unmeasured) WriteUnmeasured(out, u.first.first, u.first.second, u.second);
}

Json SummaryJson(const std::vector<PluginRun>& runs) {
    Json directions = Json::array();
    size_t total = 0;
    for (const PluginRun& run : runs) {
        total += run.counted;
        Json d;
        d["direction"] = run.heading;
        // Elements 6 to 8 of the run's matrix are given as its axis.
        d["axis"] = {run.wcs.matrix[6], run.wcs.matrix[7], run.wcs.matrix[8]};
        d["counted"] = run.counted;
        // Left out when the run took everything, so a reader must not expect the key in each
        // direction.
        if (!run.pick_all) d["offered"] = run.offered.size();
        d["matrix_digits"] = run.settings.mtx_digits;
        d["value_digits"] = run.settings.val_digits;
        d["matrix_digits_lowered"] = run.lowered;
        directions.push_back(d);
    }
    return Json{{"counted", total}, {"directions", directions}};
}

Json NotCountedJson(const std::vector<NotCounted>& missed) {
    Json items = Json::array();
    for (const NotCounted& m : missed) {
        Json j;
        j["reason"] = WhyName(m.why);
        // An unmeasured item has no geometry to give, so it ends here with its number and message,
        // before the keys for diameter and position.
        if (m.why == NotCounted::Why::Unmeasured) {
            j["kind"] = m.item == part::UnmeasuredItem::Kind::Edge ? "edge" : "face";
            j["number"] = m.tag;
            j["message"] = m.message;
            items.push_back(j);
            continue;
        }
        // An open wall has its own set of keys. The turn is given as stored, while the transcript
        // cuts it to tenths of a degree.
        if (m.why == NotCounted::Why::OpenWall) {
            j["kind"] = "wall";
            j["surface"] = m.cone ? "cone" : "cylinder";
            j["diameter"] = m.diameter;
            j["axis"] = {m.axis[0], m.axis[1], m.axis[2]};
            j["at"] = {m.at[0], m.at[1], m.at[2]};
            j["turn"] = m.turn;
            j["faces"] = m.faces;
            items.push_back(j);
            continue;
        }
        // The tag decides three things together: whether the key is there, whether the kind is
        // "circle" or "hole", and whether the position is called "center" or "at". Readers of the
        // JSON depend on these going together.
        if (m.tag) j["tag"] = m.tag;
        j["kind"] = m.tag ? "circle" : "hole";
        if (m.bounds != part::Bounds::Unknown) j["bounds"] = part::NameOf(m.bounds);
        j["diameter"] = m.diameter;
        j["axis"] = {m.axis[0], m.axis[1], m.axis[2]};
        j[m.tag ? "center" : "at"] = {m.at[0], m.at[1], m.at[2]};
        if (!m.run.empty()) j["direction"] = m.run;
        if (m.hole) {
            j["hole"] = m.hole;
            j["faces"] = m.faces;
        }
        items.push_back(j);
    }
    return items;
}

}  // namespace orvelt
