// Code page 932 conversion: glibc iconv ("CP932") on Linux, the Windows
// code page functions under _WIN32.
#include "../sjis.h"

#include <cstdio>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <cerrno>
#  include <iconv.h>
#endif

namespace hostsim {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

#if defined(_WIN32)

// Bytes of the character starting with `lead` in Shift-JIS.
int SjisLength(unsigned char lead) {
    return IsSjisLeadByte(lead) ? 2 : 1;
}

// Single bytes code page 932 leaves undefined. Windows maps some of them to
// private or control characters; treat them as invalid, as iconv does.
bool UndefinedSingleByte(unsigned char c) { return c == 0x80 || c == 0xa0 || c >= 0xfd; }

// Character by character, so that one bad byte costs one U+FFFD and the
// decoding resynchronises on the next byte.
std::string SjisToUtf8Win(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        unsigned char lead = static_cast<unsigned char>(in[i]);
        int n = SjisLength(lead);
        if (i + n > in.size()) n = 1;
        wchar_t w[2];
        int wn = 0;
        if (!(n == 1 && UndefinedSingleByte(lead))) {
            wn = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in.data() + i, n, w, 2);
            if (wn <= 0 && n == 2) {
                n = 1;  // bad trail byte: only the lead byte is lost
                wn = 0;
            }
        }
        if (wn <= 0) {
            out += kReplacement;
        } else {
            char u[8];
            int un = WideCharToMultiByte(CP_UTF8, 0, w, wn, u, sizeof u, nullptr, nullptr);
            if (un > 0) out.append(u, un); else out += kReplacement;
        }
        i += n;
    }
    return out;
}

// Code point by code point: invalid UTF-8 and characters code page 932
// lacks (those beyond the BMP included) become one '?' each.
std::string Utf8ToSjisWin(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        unsigned long cp = 0;
        std::size_t n = Utf8Sequence(in, i, &cp);
        if (n == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += n;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        if (cp > 0xffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out += '?';
            continue;
        }
        wchar_t w = static_cast<wchar_t>(cp);
        char b[4];
        BOOL used = FALSE;
        int bn = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &w, 1, b, sizeof b, "?", &used);
        if (bn <= 0 || used) out += '?'; else out.append(b, bn);
    }
    return out;
}

#else

// iconv over the whole text; an invalid or incomplete sequence is replaced
// and skipped one byte at a time.
std::string Convert(const std::string& in, const char* to, const char* from,
                    const std::string& replacement, bool from_utf8) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out;
    char buffer[4096];
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        std::size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, dst - buffer);
        if (r != static_cast<std::size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip the offending character.
        out += replacement;
        std::size_t skip = 1;
        if (from_utf8) {
            // A valid UTF-8 character that CP932 lacks: skip all of it.
            unsigned long cp = 0;
            std::size_t n = Utf8Sequence(in, static_cast<std::size_t>(src - in.data()), &cp);
            if (n > 0) skip = n;
        }
        src += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buffer, dst - buffer);
    iconv_close(cd);
    return out;
}

#endif

}  // namespace

std::size_t Utf8Sequence(const std::string& s, std::size_t at, unsigned long* code_point) {
    unsigned char c = static_cast<unsigned char>(s[at]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0;
    unsigned long cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char t = static_cast<unsigned char>(s[at + k]);
        if ((t & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (t & 0x3f);
    }
    *code_point = cp;
    return n;
}

std::string SjisToUtf8(const std::string& sjis) {
#if defined(_WIN32)
    return SjisToUtf8Win(sjis);
#else
    return Convert(sjis, "UTF-8", "CP932", kReplacement, false);
#endif
}

std::string Utf8ToSjis(const std::string& utf8) {
#if defined(_WIN32)
    return Utf8ToSjisWin(utf8);
#else
    return Convert(utf8, "CP932", "UTF-8", "?", true);
#endif
}

std::string EscapeControls(const std::string& utf8, bool keep_layout) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        bool c1 = c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;  // U+0080 to U+009F
        if (c1) code = static_cast<unsigned char>(utf8[++i]);
        if (!c1 && c >= 0x20 && c != 0x7F) {
            out += utf8[i];
        } else if (keep_layout && (c == '\n' || c == '\t')) {
            out += utf8[i];
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", code);
            out += escape;
        }
    }
    return out;
}

}  // namespace hostsim
