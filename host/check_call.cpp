#include "check_call.h"

#include <cstdio>
#include <cstring>

#include "host_api.h"

namespace {

const int kHeaderSize = 136;   // 135 characters and the terminator
const int kMessageSize = UF_UI_FAIL_MESSAGE_BUFSIZE;

// Shift-JIS lead byte: the first byte of a double-byte character. Its second
// byte may be 0x5C ('\') or any other ASCII punctuation, so texts that may
// hold Japanese are walked character by character, never byte by byte.
bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The part of `path` after its last directory separator ('/' or '\').
const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') {
            ++p;  // second byte of a double-byte character, never a separator
        } else if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    return base;
}

// Drops a lead byte left without its second byte at the end of `text`.
void CutAtCharacter(char* text) {
    size_t i = 0;
    size_t n = std::strlen(text);
    while (i < n) {
        if (IsLeadByte(static_cast<unsigned char>(text[i]))) {
            if (i + 1 == n) {
                text[i] = '\0';
                return;
            }
            i += 2;
        } else {
            ++i;
        }
    }
}

}  // namespace

int CheckCall(const char* file, int line, const char* call_text, int code) {
    if (code == 0) {
        return 0;
    }

    char header[kHeaderSize];
    int length = std::snprintf(header, sizeof header, "*** ERROR code %d at line %d in %s:\n+++ ",
                               code, line, BaseName(file));
    if (length < 0) {
        header[0] = '\0';
    } else if (length >= kHeaderSize) {
        CutAtCharacter(header);
    }

    // Emptied first: whatever the host leaves unwritten stays empty, and the
    // last byte stays a terminator even if the host fills the whole buffer.
    char message[kMessageSize];
    std::memset(message, 0, sizeof message);
    UF_get_fail_message(code, message);
    message[kMessageSize - 1] = '\0';

    const char* pieces[5] = {header, message, "\n", call_text, ";\n"};
    for (int k = 0; k < 5; ++k) {
        UF_print_syslog(pieces[k], 0);
    }
    // Not checked through CheckCall: a report about the report window
    // would only try to open it again.
    if (UF_UI_open_listing_window() == 0) {
        for (int k = 0; k < 5; ++k) {
            UF_UI_write_listing_window(pieces[k]);
        }
    }
    return code;
}
