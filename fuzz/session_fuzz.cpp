// The session/part file loader on arbitrary text. Bad input must end in a
// SessionError, never in another exception or a sanitizer report. A part that
// loads must also write out and read back as the same part file.
#include "hostsim/session.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

[[noreturn]] void Finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "session loader: %s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    hostsim::Session session;
    try {
        session = hostsim::ParseSession(text, "fuzz.json");
    } catch (const hostsim::SessionError& e) {
        std::string message = e.what();
        if (message.compare(0, 9, "fuzz.json") != 0) Finding("error message does not name the file", message);
        return 0;
    } catch (const std::exception& e) {
        Finding("exception other than SessionError", e.what());
    } catch (...) {
        Finding("exception other than SessionError", "not a std::exception");
    }
    if (!session.has_part) return 0;

    // Round trip: what the writer makes of the loaded part loads again and
    // writes out the same text.
    std::string written;
    try {
        written = hostsim::PartToJson(session.part);
    } catch (const std::exception& e) {
        Finding("a loaded part cannot be written", e.what());
    }
    try {
        hostsim::Session again = hostsim::ParseSession(written, "written.json");
        std::string rewritten = hostsim::PartToJson(again.part);
        if (rewritten != written) Finding("part file does not read back the same", written + "\n---\n" + rewritten);
    } catch (const std::exception& e) {
        Finding("a written part file does not load", std::string(e.what()) + "\n" + written);
    }
    return 0;
}
