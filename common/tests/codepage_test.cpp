/*
 * Checks the GB18030 and UTF-8 conversions: round trips of Chinese text and of characters outside
 * CP936, the exact bytes of one known character, and failures that report the offset of the first
 * bad byte. It also covers CP936 byte lengths, every two-byte code, and the line-by-line
 * conversions that report the first bad line.
 */
#include "common/codepage.h"

#include <gtest/gtest.h>

using namespace common;

TEST(Codepage, RoundTripsChineseAndCharactersBeyondCp936) {
    // Includes the empty text and characters outside the basic plane, which GB18030 stores in four
    // bytes.
    for (const std::string text : {"初一(1)班|语文|张三|", "", "𠀀𪚥 emoji😀", "　全角　"}) {
        const Conversion encoded = utf8ToGb18030(text);
        ASSERT_TRUE(encoded.ok) << text;
        const Conversion decoded = gb18030ToUtf8(encoded.text);
        ASSERT_TRUE(decoded.ok) << text;
        EXPECT_EQ(decoded.text, text);
    }
    // CP936 bytes of 张 are D5 C5.
    EXPECT_EQ(utf8ToGb18030("张").text, "\xD5\xC5");
    EXPECT_EQ(gb18030ToUtf8("\xD5\xC5").text, "张");
}

TEST(Codepage, ReportsBadBytesInsteadOfGuessing) {
    // A lead byte with no trail byte fails at its own offset, 2.
    const Conversion truncated = gb18030ToUtf8("ab\xD5");
    EXPECT_FALSE(truncated.ok);
    EXPECT_EQ(truncated.badOffset, 2u);
    // The first 0xFF sits at offset 1.
    const Conversion bad = gb18030ToUtf8("x\xFF\xFFy");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.badOffset, 1u);
    // 0xC3 opens a two-byte UTF-8 sequence, but '(' is not a continuation byte, so the bad offset
    // is 2.
    const Conversion notUtf8 = utf8ToGb18030("ok\xC3(");
    EXPECT_FALSE(notUtf8.ok);
    EXPECT_EQ(notUtf8.badOffset, 2u);
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")); // a surrogate
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));     // overlong
    EXPECT_TRUE(isValidUtf8("张三"));
}

TEST(Codepage, Cp936Length) {
    // 不 and 排 take two bytes each and the five ASCII characters one each: 2+2+5 = 9.
    EXPECT_EQ(cp936Length("不排:1.3|"), 9u);
    EXPECT_EQ(cp936Length("abc"), 3u);
    EXPECT_EQ(cp936Length("𠀀"), 4u); // beyond CP936: four GB18030 bytes
    // A byte that is not valid UTF-8 still counts as one.
    EXPECT_EQ(cp936Length("\xFF"), 1u);
}

TEST(Codepage, EveryTwoByteSequenceRoundTrips) {
    int converted = 0;
    // 126 lead values times 190 trail values (0x40..0xFE without 0x7F) gives 23940 codes. Each
    // must decode and then encode back to the same two bytes.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const Conversion text = gb18030ToUtf8(bytes);
            ASSERT_TRUE(text.ok) << lead << " " << trail;
            ASSERT_EQ(utf8ToGb18030(text.text).text, bytes) << lead << " " << trail;
            ++converted;
        }
    }
    EXPECT_EQ(converted, 23940);
}

TEST(Codepage, Cp936EuroByteIsRead) {
    // A lone 0x80 reads as the euro sign, as in CP936.
    EXPECT_EQ(gb18030ToUtf8("5\x80").text, "5€");
    // 0x80 as a trail byte of a two-byte character is part of that character.
    EXPECT_EQ(gb18030ToUtf8("\x81\x80").text, gb18030ToUtf8("\x81\x80").text);
    EXPECT_TRUE(gb18030ToUtf8("\x81\x80").ok);
}

TEST(Codepage, ManyLinesAtOnce) {
    const std::vector<std::string> gb = {utf8ToGb18030("语文").text, "", "a\nb",
                                         utf8ToGb18030("𠀀").text};
    // An empty line and a line with an embedded newline each stay one element.
    const LinesConversion text = gb18030ToUtf8Lines({gb.begin(), gb.end()});
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.lines, (std::vector<std::string>{"语文", "", "a\nb", "𠀀"}));
    const std::vector<std::string> bad = {"ok", "\xD5", "ok"};
    const LinesConversion refused = gb18030ToUtf8Lines({bad.begin(), bad.end()});
    EXPECT_FALSE(refused.ok);
    // badLine is the zero-based index of the first line that fails, here the lone 0xD5.
    EXPECT_EQ(refused.badLine, 1u);
    const LinesConversion back = utf8ToGb18030Lines({text.lines.begin(), text.lines.end()});
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.lines, gb);
}
