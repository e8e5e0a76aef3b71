// Shift-JIS (code page 932) text, as the plug-in writes it, to and from UTF-8.
#ifndef ORVELT_HOSTSIM_SJIS_H
#define ORVELT_HOSTSIM_SJIS_H

#include <cstddef>
#include <string>

namespace hostsim {

// The first byte of a Shift-JIS double-byte character.
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

// The UTF-8 sequence that starts at s[at]: its length (1 to 4) when its lead
// byte and continuation bytes are well formed, with its code point; 0 when
// they are not. Overlong forms, surrogates and noncharacters pass: callers
// that must refuse them check the code point.
std::size_t Utf8Sequence(const std::string& s, std::size_t at, unsigned long* code_point);

// Decodes Shift-JIS bytes. A byte that starts no valid character becomes
// U+FFFD and decoding goes on with the next byte; never fails.
std::string SjisToUtf8(const std::string& sjis);

// Encodes UTF-8 text (e.g. a session's messages) as Shift-JIS. Characters
// code page 932 cannot hold, and invalid UTF-8, become '?'.
std::string Utf8ToSjis(const std::string& utf8);

// UTF-8 text with its control characters (C0, DEL and C1) written as
// escapes (\n, \t, \u001b), so that shown on a terminal it can only
// print, never steer it. `keep_layout` leaves line feeds and tabs as they
// are, for multi-line text.
std::string EscapeControls(const std::string& utf8, bool keep_layout);

}  // namespace hostsim

#endif
