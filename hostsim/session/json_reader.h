// Internal to the session reader: reading a JSON text into a document that
// knows where each value came from, and reading its members with the JSON
// path of each at hand, so that every error names the file, the place and
// what was expected.
//
//   json_reader.cpp    quoting and paths in messages
//   json_reader.h      the SAX document builder
//   member_reader.h    typed members of the document (Reader)
#ifndef ORVELT_HOSTSIM_SESSION_JSON_READER_H
#define ORVELT_HOSTSIM_SESSION_JSON_READER_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../session.h"

namespace hostsim {
namespace session_detail {

using json = nlohmann::json;

// `s` cut after 80 characters ("..." marks the cut), with control
// characters escaped (and quotes and backslashes, for `quoted`): a message
// never carries a terminal control sequence or megabytes of someone's input.
std::string Cut(const std::string& s, bool quoted = false);
// `s` cut and quoted.
std::string Quote(const std::string& s);
// The paths of a member and of an element: "part.objects", "part.objects[3]".
std::string Child(const std::string& path, const std::string& key);
std::string Index(const std::string& path, std::size_t i);
// What a value is, for "expected X, got Y".
std::string Describe(const json& j);
// "file:line:column" of the byte at `offset`.
std::string Place(const std::string& text, const std::string& file, std::size_t offset);

// A SAX handler that builds the document. Each object refuses a member name
// it already holds. The elements of the array at part.objects go to
// `objects_` one by one as they complete and are not kept.
class DocumentBuilder {
public:
    using ObjectSink = std::function<void(const json& element, std::size_t index)>;

    DocumentBuilder(const std::string& file, ObjectSink objects) : file_(file), objects_(std::move(objects)) {}

    json& Root() { return root_; }

    // Set by parse_error: what the parser found and where (a byte offset).
    bool failed = false;
    std::size_t error_offset = 0;
    std::string error;

    bool null() { return Scalar(json(nullptr)); }
    bool boolean(bool v) { return Scalar(json(v)); }
    bool number_integer(json::number_integer_t v) { return Scalar(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Scalar(json(v)); }
    bool number_float(json::number_float_t v, const std::string&) { return Scalar(json(v)); }
    bool string(std::string& v) { return Scalar(json(std::move(v))); }
    bool binary(json::binary_t&) { return Scalar(json(nullptr)); }  // JSON text has none

    bool start_object(std::size_t) {
        if (Open()) stack_.push_back(Frame{json::object(), {}, 0, false});
        return true;
    }
    bool key(std::string& k) {
        if (skipped_depth_ > 0) return true;
        Frame& f = stack_.back();
        if (f.value.contains(k))
            throw SessionError(file_ + ": " + PathOfTop() + ": member " + Quote(k) + " appears twice");
        // A note's value is read past, never built: it stands as a null, so
        // that a second note of the name is still found.
        skip_next_ = !k.empty() && k[0] == '_';
        f.key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) {
        if (!Open()) return true;
        // The part's objects: the root's member "part", its member "objects".
        bool objects = stack_.size() == 2 && stack_[0].value.is_object() && stack_[0].key == "part" &&
                       stack_[1].value.is_object() && stack_[1].key == "objects";
        stack_.push_back(Frame{json::array(), {}, 0, objects});
        return true;
    }
    bool end_array() { return Close(); }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        failed = true;
        if (e.id == 406) {  // a number beyond the range of a double
            error = "the number " + Cut(token) + " is out of range";
            error_offset = position >= token.size() ? position - token.size() : 0;
            return false;
        }
        // nlohmann's text after "line L, column C: ", its echo of the input cut.
        std::string what = e.what();
        std::size_t at = what.find("column");
        at = at == std::string::npos ? std::string::npos : what.find(": ", at);
        if (at != std::string::npos) what = what.substr(at + 2);
        const std::string echo = "last read: '";
        std::size_t read = what.find(echo);
        if (read != std::string::npos) {
            std::string shown = what.substr(read + echo.size());
            if (!shown.empty() && shown.back() == '\'') shown.pop_back();
            what = what.substr(0, read) + echo + Cut(shown) + "'";
        }
        error = what;
        error_offset = position == 0 ? 0 : position - 1;
        return false;
    }

private:
    struct Frame {
        json value;
        std::string key;        // objects: the member being read
        std::size_t count;      // arrays: elements so far
        bool streams;           // the part's objects: elements go to the sink
    };

    // An array or object begins: false when it is inside a note (read past).
    // No document is deeper than kMaxDepth; the cap keeps a file of nothing
    // but brackets from taking memory and stack in proportion.
    bool Open() {
        if (stack_.size() + skipped_depth_ >= kMaxDepth)
            throw SessionError(file_ + ": arrays and objects nested more than " +
                               std::to_string(kMaxDepth) + " deep: no session or part file is");
        if (skip_next_ || skipped_depth_ > 0) {
            skip_next_ = false;
            ++skipped_depth_;
            return false;
        }
        return true;
    }
    bool Close() {
        if (skipped_depth_ > 0) {
            if (--skipped_depth_ == 0) return Put(json(nullptr));
            return true;
        }
        return End();
    }
    bool Scalar(json&& v) {
        if (skipped_depth_ > 0) return true;
        if (skip_next_) {
            skip_next_ = false;
            return Put(json(nullptr));
        }
        return Put(std::move(v));
    }

    bool Put(json&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& f = stack_.back();
        if (f.value.is_object()) {
            f.value.emplace(std::move(f.key), std::move(v));
        } else {
            if (f.streams)
                objects_(v, f.count);
            else
                f.value.push_back(std::move(v));
            ++f.count;
        }
        return true;
    }

    bool End() {
        json v = std::move(stack_.back().value);
        stack_.pop_back();
        return Put(std::move(v));
    }

    // Path of the innermost open object: each enclosing frame adds its
    // current member name or element index.
    std::string PathOfTop() const {
        std::string path;
        for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
            const Frame& f = stack_[i];
            path = f.value.is_object() ? Child(path, Cut(f.key)) : Index(path, f.count);
        }
        return path.empty() ? "top level" : path;
    }

    static const std::size_t kMaxDepth = 100;

    std::string file_;
    ObjectSink objects_;
    std::vector<Frame> stack_;
    json root_;
    bool skip_next_ = false;          // the value of a note comes next
    std::size_t skipped_depth_ = 0;   // arrays and objects open inside a note
};

}  // namespace session_detail
}  // namespace hostsim

#endif
