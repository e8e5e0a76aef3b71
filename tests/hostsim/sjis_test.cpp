// Shift-JIS decoding of the plug-in's texts: valid text, and bad bytes that
// must become U+FFFD without losing the rest.
#include <gtest/gtest.h>

#include "hostsim/sjis.h"

namespace {

using hostsim::SjisToUtf8;
using hostsim::Utf8ToSjis;

TEST(Sjis, DecodesText) {
    struct Case {
        const char* sjis;
        const char* utf8;
    } cases[] = {
        {"", ""},
        {"Orvelt", "Orvelt"},
        {"Orvelt\x81\x40\x90\xdd\x92\xe8", "Orvelt　設定"},  // ideographic space
        {"\x8d\x73\x5c", "行\\"},                          // 0x5c stays a backslash
        {"\xb1\xb2", "ｱｲ"},                                // half-width katakana
        {"\x87\x40", "①"},                                 // a code page 932 extension
    };
    for (const Case& c : cases) EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << c.utf8;
}

TEST(Sjis, BadBytesBecomeReplacementCharacters) {
    struct Case {
        std::string sjis;
        const char* utf8;
    } cases[] = {
        {"a\x80" "b", "a\xEF\xBF\xBD" "b"},
        {"\xa0", "\xEF\xBF\xBD"},
        {"x\x81", "x\xEF\xBF\xBD"},               // lead byte at the end
        {"\x81\x20y", "\xEF\xBF\xBD y"},          // bad trail byte: it is kept
        {std::string("\x82\xa0\0\x82\xa2", 5), "あ\0い"},
        {"\xff\xfe", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string want = c.sjis.size() == 5 && c.sjis[2] == '\0' ? std::string("あ\0い", 7) : c.utf8;
        EXPECT_EQ(SjisToUtf8(c.sjis), want);
    }
}

TEST(Sjis, EncodesForTheHost) {
    EXPECT_EQ(Utf8ToSjis("Orvelt　設定"), "Orvelt\x81\x40\x90\xdd\x92\xe8");
    EXPECT_EQ(Utf8ToSjis("a😀b"), "a?b");      // not in code page 932
    EXPECT_EQ(Utf8ToSjis("a\xff" "b"), "a?b"); // not UTF-8
}

// C0, DEL and C1 controls become escapes; everything else, Japanese
// included, stays; line feeds and tabs stay where the layout is kept.
TEST(Sjis, ControlCharactersAreEscapedForTerminals) {
    struct Case {
        const char* text;
        const char* line;    // keep_layout false
        const char* layout;  // keep_layout true
    } cases[] = {
        {"plain 点", "plain 点", "plain 点"},
        {"a\x1b[2Jb", "a\\u001b[2Jb", "a\\u001b[2Jb"},
        {"bell\x07 del\x7f", "bell\\u0007 del\\u007f", "bell\\u0007 del\\u007f"},
        {"csi\xC2\x9B c1 \xC2\xA0nbsp", "csi\\u009b c1 \xC2\xA0nbsp", "csi\\u009b c1 \xC2\xA0nbsp"},
        {"1\n2\t3\r", "1\\n2\\t3\\r", "1\n2\t3\\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hostsim::EscapeControls(c.text, false), c.line) << c.text;
        EXPECT_EQ(hostsim::EscapeControls(c.text, true), c.layout) << c.text;
    }
}

}  // namespace
