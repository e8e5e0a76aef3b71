// Reporting of failed host calls.
//
// Every host operation whose status the tool examines goes through CheckCall,
// normally by way of CHECK_CALL, which adds the file and line of the call site.
// The call text is the call as the error report must show it, with the
// caller's variable names (Japanese parts from core/texts.h as adjacent
// literals). It is written at the call site, or taken from a table where one
// call serves several roles whose reports name different variables.
#ifndef ORVELT_HOST_CHECK_CALL_H
#define ORVELT_HOST_CHECK_CALL_H

// Returns `code` unchanged. 0 returns at once and touches nothing. Any other
// code is reported as
//     *** ERROR code <code> at line <line> in <file base name>:
//     +++ <the host's message for code>
//     <call_text>;
// first to the host's system log, then, when the listing window opens, to the
// listing window, as five pieces each: header, message, "\n", call text, ";\n".
// The header is cut to 135 bytes, never inside a double-byte character.
// A listing window that does not open only loses the second copy.
int CheckCall(const char* file, int line, const char* call_text, int code);

// CHECK_CALL("UF_initialize()", UF_initialize()): runs the call and reports
// a non-zero status with this file, this line and the given call text.
// CheckCall with the usual zero status answered in place: a large count
// checks tens of millions of statuses.
inline int CheckStatus(const char* file, int line, const char* call_text, int code) {
    return code == 0 ? 0 : CheckCall(file, line, call_text, code);
}

#define CHECK_CALL(call_text, call) CheckStatus(__FILE__, __LINE__, call_text, (call))

#endif
