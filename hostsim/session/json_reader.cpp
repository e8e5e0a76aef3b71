#include "json_reader.h"

#include <algorithm>

#include "../number_text.h"
#include "../sjis.h"

namespace hostsim {
namespace session_detail {

const std::size_t kQuoteLimit = 80;  // characters of input shown in a message

// `s` cut after 80 characters ("..." marks the cut), with control
// characters escaped (and quotes and backslashes, for `quoted`): a message
// never carries a terminal control sequence or megabytes of someone's input.
std::string Cut(const std::string& s, bool quoted) {
    std::string head;
    std::size_t chars = 0;
    bool cut = false;
    for (char c : s) {
        bool starts_a_character = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts_a_character && chars++ == kQuoteLimit) {
            cut = true;
            break;
        }
        if (quoted && (c == '"' || c == '\\')) head += '\\';
        head += c;
    }
    return EscapeControls(head, false) + (cut ? "..." : "");
}

std::string Quote(const std::string& s) { return "\"" + Cut(s, true) + "\""; }

std::string Child(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// What a value is, for "expected X, got Y".
std::string Describe(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "the integer " + j.dump();
    case json::value_t::number_float: return "the number " + ShortestText(j.get<double>());
    case json::value_t::string: return "the string " + Quote(j.get_ref<const std::string&>());
    case json::value_t::array:
        return j.empty() ? "an empty array" : "an array of " + std::to_string(j.size()) +
                                                  (j.size() == 1 ? " value" : " values");
    case json::value_t::object: return "an object";
    default: return "a value of another type";
    }
}

// "file:line:column" of the byte at `offset`.
std::string Place(const std::string& text, const std::string& file, std::size_t offset) {
    offset = std::min(offset, text.size());
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace session_detail
}  // namespace hostsim
