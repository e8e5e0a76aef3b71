// The Shift-JIS texts decode to the Japanese intended: every text of texts.h
// to the readable text in the comment above it (no text of the header is
// left out here), and the report example to its listing.
#include "texts.h"

#include "cp932.h"
#include "report_example.h"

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

TEST(TextsTest, ReportExampleReadsAsIntended) {
    std::string listing;
    for (const std::string& chunk : ExampleListingChunks()) listing += chunk;
    EXPECT_EQ(Cp932ToUtf8(listing),
              "\nOrvelt ==========================================\n"
              "\n"
              "1 同形数 3 重複数 0 同心数 2 直径 6.600 直径 11.000 \n"
              "2 同形数 1 重複数 1 同心数 1 直径 5.000 \n"
              "選択数 8 未処理数 0\n"
              "\n"
              "========================================\n");
}

}  // namespace
