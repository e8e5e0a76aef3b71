/*
 * Turns the text of a --wcs option into a coordinate system. ParseWcs tries the fixed view table
 * first and, when no name matches, splits the text at commas and reads numbers. The count and
 * part::FrameProblem are checked before anything is written, so a false return leaves `wcs` as it
 * was. The view names stand both in the table and in the string WcsViewNames returns, so a new
 * view has to go into both.
 */
#include "count/wcs_views.h"

#include "hostsim/number_text.h"
#include "part/part_geometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvelt {

namespace {

struct View {
    const char* name;
    double matrix[9];  // rows: WCS X, Y, Z axes in absolute coordinates
};

const View kViews[] = {
    {"top", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {"bottom", {1, 0, 0, 0, -1, 0, 0, 0, -1}},
    {"front", {1, 0, 0, 0, 0, 1, 0, -1, 0}},
    {"back", {-1, 0, 0, 0, 0, 1, 0, 1, 0}},
    {"right", {0, 1, 0, 0, 0, 1, 1, 0, 0}},
    {"left", {0, -1, 0, 0, 0, 1, -1, 0, 0}},
};

}  // namespace

bool SetWcsView(const std::string& name, part::Wcs* wcs) {
    for (const View& v : kViews) {
        if (name == v.name) {
            std::memcpy(wcs->matrix, v.matrix, sizeof v.matrix);
            wcs->origin[0] = wcs->origin[1] = wcs->origin[2] = 0;
            return true;
        }
    }
    return false;
}

const char* WcsViewNames() { return "top|bottom|front|back|left|right"; }

std::vector<std::string> WcsViewNameList() {
    std::vector<std::string> names;
    for (const View& v : kViews) names.push_back(v.name);
    return names;
}

// On failure `numbers` keeps the items read before the bad one. Empty items are not skipped:
// "1,,2" hands "1" and then "" to ReadDecimal.
bool ParseNumberList(const std::string& text, std::vector<double>* numbers, std::string* bad_item) {
    numbers->clear();
    size_t at = 0;
    while (true) {
        size_t comma = text.find(',', at);
        std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        double d = 0;
        if (!hostsim::ReadDecimal(item, &d)) {
            *bad_item = item;
            return false;
        }
        numbers->push_back(d);
        // Tested after the push so that the last item, which no comma follows, is kept.
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

bool ParseWcs(const std::string& text, part::Wcs* wcs, std::string* error) {
    if (SetWcsView(text, wcs)) return true;
    std::vector<double> v;
    std::string item;
    if (!ParseNumberList(text, &v, &item)) {
        *error = "--wcs must be one of " + std::string(WcsViewNames()) +
                 ", or 9 numbers (the matrix) or 12 (origin, then matrix) separated by commas; '" + item +
                 "' in '" + text + "' is not a number";
        return false;
    }
    if (v.size() != 9 && v.size() != 12) {
        *error = "--wcs takes 9 numbers (the matrix) or 12 (origin, then matrix), not " + std::to_string(v.size());
        return false;
    }
    // With 12 numbers, v[0] to v[2] are the origin and the matrix starts at v[3]. `m` points into
    // `v`, so `v` must not grow before the copy below.
    const double* m = v.data() + (v.size() == 12 ? 3 : 0);
    // The same check as a part file's WCS and arc matrices get.
    std::string problem = part::FrameProblem(m);
    if (!problem.empty()) {
        *error = "--wcs: " + problem;
        return false;
    }
    for (int i = 0; i < 3; ++i) wcs->origin[i] = v.size() == 12 ? v[i] : 0.0;
    std::memcpy(wcs->matrix, m, sizeof wcs->matrix);
    return true;
}

}  // namespace orvelt
