// Every Shift-JIS text of texts.h decodes to the readable text in the
// comment above it, and no text of the header is left out here.
#include "texts.h"

#include "cp932.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

struct Text {
    const char* name;
    const char* bytes;
};

#define TEXT(name) {#name, name}
const Text kTexts[] = {
    TEXT(TXT_SAME_SHAPE),       TEXT(TXT_DUPLICATE),       TEXT(TXT_CONCENTRIC),
    TEXT(TXT_DIAMETER),         TEXT(TXT_SELECTED),        TEXT(TXT_UNPROCESSED),
    TEXT(TXT_MENU_TITLE),       TEXT(TXT_MENU_Z_ON),       TEXT(TXT_MENU_Z_OFF),
    TEXT(TXT_MENU_VAL_DIGITS),  TEXT(TXT_MENU_MTX_DIGITS), TEXT(TXT_SELECT_PROMPT),
    TEXT(TXT_STATUS_SEARCHING), TEXT(TXT_NO_PART),
};
#undef TEXT

// Macro name -> readable text, from the "// text: what it is" comment
// that stands above each "#define TXT_...".
std::map<std::string, std::string> ReadableTexts() {
    std::ifstream header(ORVELT_TEXTS_HEADER);
    EXPECT_TRUE(header.good()) << ORVELT_TEXTS_HEADER;
    std::map<std::string, std::string> texts;
    std::string line, comment;
    while (std::getline(header, line)) {
        if (line.compare(0, 12, "#define TXT_") == 0) {
            std::string name = line.substr(8, line.find(' ', 8) - 8);
            size_t colon = comment.find(": ");
            EXPECT_TRUE(comment.compare(0, 3, "// ") == 0 && colon != std::string::npos)
                << name << ": no readable text above it";
            texts[name] = colon == std::string::npos ? "" : comment.substr(3, colon - 3);
        }
        comment = line;
    }
    return texts;
}

TEST(TextsTest, EveryTextDecodesToItsReadableForm) {
    std::map<std::string, std::string> readable = ReadableTexts();
    EXPECT_EQ(readable.size(), sizeof kTexts / sizeof kTexts[0]) << "a text of the header is not checked here";
    for (const Text& t : kTexts) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(readable.count(t.name), 1u);
        EXPECT_EQ(Cp932ToUtf8(t.bytes), readable[t.name]);
    }
}

TEST(TextsTest, MenuTitleSpaceIsIdeographic) {
    EXPECT_EQ(Cp932ToUtf8(TXT_MENU_TITLE), "Orvelt\u3000\u8a2d\u5b9a");
}

}  // namespace
