/*
 * Builds a single HTML page that shows a part's mesh and holes in a browser without fetching
 * anything. PageJson turns the Page into JSON, with MeshJson packing the mesh into Base64;
 * ScriptSafe then makes that text fit for a script element, and HtmlPage joins it with the style,
 * the script and three.js from the page assets. The order and widths of the mesh's parts, and the
 * JSON keys, are an agreement with the page's script, so both sides must change together.
 */
#include "report/html_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "report/page/page_assets.h"

#if defined(ORVELT_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace orvelt {

namespace {

using Json = nlohmann::ordered_json;

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for each three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8. The division must
    // come first, since it rounds down.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Each char goes through uint8_t first: where char is signed, a byte such as 0xFF would
        // otherwise widen to a negative number and set the bits of its neighbours.
        std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 |
                          std::uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kDigits[(n >> shift) & 63];
    }
    // One byte left gives two digits and "==", two give three digits and "=". "M" becomes "TQ==".
    if (i < bytes.size()) {
        std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The bytes deflated (zlib's format, which a browser's DecompressionStream
// reads as "deflate"); false when this build has no zlib or it failed.
bool Deflated(const std::string& bytes, std::string* out) {
#if defined(ORVELT_HAVE_ZLIB)
    // compressBound gives the worst case, so the buffer is large enough. compress2 then overwrites
    // `size` with the length really used, and the second resize cuts to it. After a failure `out`
    // holds no usable data, so callers must look at the result first.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    out->resize(size);
    if (compress2(reinterpret_cast<Bytef*>(&(*out)[0]), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), 6) != Z_OK)
        return false;
    out->resize(size);
    return true;
#else
    (void)bytes;
    (void)out;
    return false;
#endif
}

// Copies the items as they lie in memory, so their byte order is the host's and T must be a plain
// number type.
template <typename T>
void Append(std::string* bytes, const T* items, std::size_t n) {
    bytes->append(reinterpret_cast<const char*>(items), n * sizeof(T));
}

// Six bytes get two zeros, eight get none. JavaScript's typed arrays need a 32-bit part to start
// at a multiple of four.
void PadToFour(std::string* bytes) {
    while (bytes->size() % 4) bytes->push_back('\0');
}

// The mesh as the page reads it: each coordinate as a 16-bit step from the
// box's corner (a 65,535th of the model's extent: far below a pixel), the
// triangles' and then the edges' indices in 16 bits where the vertices
// allow, then each face's end; little-endian, each part at a multiple of four bytes; deflated where
// the build can.
Json MeshJson(const part::DisplayMesh& mesh) {
    const std::size_t vertices = mesh.points.size() / 3;
    float lo[3], hi[3];
    // The box starts at the first vertex; starting at zero would stretch it to the origin for a
    // part that lies away from it. An empty mesh gets a box of zeros.
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = vertices ? mesh.points[k] : 0.0f;
    for (std::size_t i = 0; i < vertices; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], mesh.points[3 * i + k]);
            hi[k] = std::max(hi[k], mesh.points[3 * i + k]);
        }
    double step[3];
    // A flat axis has no extent, and a step of 1 avoids dividing by zero there. An extent of
    // 131.07 gives a step of 0.002, so a point 10 from the corner is stored as 5000.
    for (int k = 0; k < 3; ++k) step[k] = hi[k] > lo[k] ? (double(hi[k]) - lo[k]) / 65535.0 : 1.0;
    std::vector<std::uint16_t> steps(mesh.points.size());
    for (std::size_t i = 0; i < mesh.points.size(); ++i) {
        double s = std::round((mesh.points[i] - lo[i % 3]) / step[i % 3]);
        // Clamped before the cast, so that a rounding error at either end of the box cannot leave
        // the 16-bit range.
        steps[i] = static_cast<std::uint16_t>(std::min(65535.0, std::max(0.0, s)));
    }
    std::string bytes;
    Append(&bytes, steps.data(), steps.size());
    PadToFour(&bytes);
    // 65536 vertices have 65535 as their highest index, which still fits 16 bits; one vertex more
    // needs four bytes.
    const int index_bytes = vertices <= 65536 ? 2 : 4;
    for (const std::vector<std::uint32_t>* indices : {&mesh.triangles, &mesh.edges}) {
        if (index_bytes == 2) {
            std::vector<std::uint16_t> small(indices->begin(), indices->end());
            Append(&bytes, small.data(), small.size());
        } else {
            Append(&bytes, indices->data(), indices->size());
        }
        PadToFour(&bytes);
    }
    // Last, so it needs no padding after it; the padding of the parts before keeps its own start
    // aligned.
    Append(&bytes, mesh.face_ends.data(), mesh.face_ends.size());
    std::string packed;
    bool deflated = Deflated(bytes, &packed);
    Json j;
    // These counts, with index_bytes and the padding rule, are enough to work out where each part
    // of the data begins.
    j["vertices"] = vertices;
    j["triangles"] = mesh.triangles.size() / 3;
    j["edges"] = mesh.edges.size() / 2;
    j["faces"] = mesh.face_ends.size();
    j["min"] = {lo[0], lo[1], lo[2]};
    j["step"] = {step[0], step[1], step[2]};
    j["index_bytes"] = index_bytes;
    j["deflated"] = deflated;
    // Must agree with the "deflated" flag, which tells the reader whether to inflate the data
    // after decoding it.
    j["data"] = Base64(deflated ? packed : bytes);
    return j;
}

Json Point(const double p[3]) { return Json::array({p[0], p[1], p[2]}); }

Json HoleJson(const PageHole& h) {
    Json j;
    j["tag"] = h.tag;
    j["letters"] = h.letters;
    j["setup"] = h.setup;
    j["entry"] = Point(h.entry);
    j["axis"] = Point(h.axis);
    j["entry_known"] = h.entry_known;
    j["diameter"] = h.diameter;
    j["cells"] = h.cells;
    j["faces"] = h.faces;
    j["notes"] = h.notes;
    j["warn"] = h.warn;
    return j;
}

Json PageJson(const Page& page) {
    Json j;
    j["title"] = page.title;
    j["subtitle"] = page.subtitle;
    j["unit"] = page.unit;
    j["columns"] = page.columns;
    Json holes = Json::array();
    for (const PageHole& h : page.holes) holes.push_back(HoleJson(h));
    j["holes"] = std::move(holes);
    Json setups = Json::array();
    for (const PageSetup& s : page.setups) setups.push_back({{"name", s.name}, {"toward", Point(s.toward)}});
    j["setups"] = std::move(setups);
    Json datums = Json::array();
    for (const Page::Datum& d : page.datums)
        datums.push_back({{"at", Point(d.at)}, {"axes", Json(std::vector<double>(d.axes, d.axes + 9))}, {"text", d.text}});
    j["datums"] = std::move(datums);
    // A missing mesh and an empty one both become null, so the reader has one case to test.
    j["mesh"] = page.mesh && !page.mesh->empty() ? MeshJson(*page.mesh) : Json(nullptr);
    Json circles = Json::array();
    // Circles are bare arrays without keys, so the order of the six entries is their only meaning
    // and must not change.
    for (const Page::Circle& c : page.circles)
        circles.push_back({Point(c.centre), Point(c.x_axis), Point(c.y_axis), c.radius, c.start, c.end});
    j["circles"] = std::move(circles);
    return j;
}

// Text for inside a <script> element: no "</" that could end it early, and
// JSON's own escapes for the rest.
std::string ScriptSafe(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '!')) {
            out += "\\u003c";
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string HtmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        // One pass over the input, so the "&" of an escape just written is not escaped again. The
        // single quote is left as it is, which suits element text and double-quoted attributes.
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

}  // namespace

std::string HtmlPage(const Page& page) {
    // ScriptSafe has to come after dump, since its escape is meant for finished JSON text. The
    // replace handler keeps a title or note with bad UTF-8 from throwing.
    std::string data = ScriptSafe(PageJson(page).dump(-1, ' ', false, Json::error_handler_t::replace));
    std::string html;
    html.reserve(data.size() + std::strlen(kThreeDeflatedBase64) + 64 * 1024);
    html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // Nothing is fetched: everything the page needs is inside it.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'unsafe-inline'; "
            "style-src 'unsafe-inline'; img-src data: blob:; connect-src data:\">\n";
    html += "<title>" + HtmlText(page.title) + " \xe2\x80\x93 holes</title>\n";
    html += "<style>\n" + std::string(kPageStyle) + "</style>\n</head>\n<body>\n";
    html += "<noscript>This page draws the model with JavaScript: allow scripts to see it.</noscript>\n";
    // The JSON type keeps the browser from running the element; it only holds text that can be
    // found by its id.
    html += "<script type=\"application/json\" id=\"orvelt-data\">" + data + "</script>\n";
    html += "<!--\n" + std::string(kThreeNotice) + "-->\n";
    html += "<script type=\"application/octet-stream\" id=\"three-js\" data-version=\"" + std::string(kThreeVersion) +
            "\" data-deflated=\"1\">" + std::string(kThreeDeflatedBase64) + "</script>\n";
    // Comes last because an inline script runs as soon as the parser reaches its end, and the data
    // and library elements must already exist by then.
    html += "<script>\n" + std::string(kPageScript) + "</script>\n</body>\n</html>\n";
    return html;
}

}  // namespace orvelt
