/*
 * Checks the .tz codec. encodeLine and decodeLine percent-encode a line byte by byte over GB18030
 * text. parseTz keeps only the lines inside the condition block and the optional sheetinformation
 * block, returned as UTF-8. It refuses files with no condition block, unclosed blocks or
 * undecodable text, and formatTz writes the blocks back with CRLF line ends.
 */
#include "tabwright/document/tz_codec.h"

#include "common/codepage.h"

#include <gtest/gtest.h>

using namespace tabwright::document;

namespace {

// Converts UTF-8 to the GB18030 bytes that file lines are stored in.
std::string gb(std::string_view utf8) { return common::utf8ToGb18030(utf8).text; }

// A file line holding the encoded GB18030 bytes of a UTF-8 text.
std::string stored(std::string_view utf8) { return encodeLine(gb(utf8)); }

} // namespace

TEST(TzCodec, EncodesByteWise) {
    // A blank becomes '+', and '|' and '_' are escaped with upper-case hex.
    EXPECT_EQ(encodeLine("a b|c"), "a+b%7Cc");
    EXPECT_EQ(decodeLine("a+b%7Cc"), "a b|c");
    EXPECT_EQ(encodeLine("condition_begin"), "condition%5Fbegin");
    EXPECT_EQ(encodeLine(gb("张")), "%D5%C5");
    EXPECT_EQ(decodeLine("%d5%c5"), gb("张")); // lower-case hex is read too
    EXPECT_EQ(decodeLine("a%20b"), "a b");
}

TEST(TzCodec, RoundTripsEveryByteValue) {
    std::string all;
    // All 256 byte values must encode into letters, digits, '+' and '%' only and decode back
    // unchanged.
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::string encoded = encodeLine(all);
    EXPECT_EQ(encoded.find_first_not_of(
                  "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+%"),
              std::string::npos);
    EXPECT_EQ(decodeLine(encoded), all);
}

TEST(TzCodec, UndecodableLinesAreReported) {
    // A '%' needs two hex digits after it; a lone or trailing '%', a single digit or non-hex
    // characters make decodeLine return nothing.
    for (const char* bad : {"%", "abc%", "%4", "%zz", "%4g", "100%+"}) {
        EXPECT_FALSE(decodeLine(bad)) << bad;
    }
}

TEST(TzCodec, ReadsBlocksAndIgnoresLinesOutside) {
    // Lines outside the blocks are skipped, and both CRLF and a bare LF end a line. "bad%zz",
    // which decodeLine rejects, is kept as its raw text, and the timetable block keeps its inner
    // sheet markers.
    const std::string file =
        "before\r\n" + stored("condition_begin") + "\r\n" + stored("weekcount_begin") + "\n" +
        "5%7c0%7C5%7c3%7C0%7C\r\n" + stored("weekcount_end") + "\r\n" + "bad%zz\r\n" +
        stored("condition_end") + "\r\nbetween\r\n" + stored("sheetinformation_begin") + "\r\n" +
        stored("sheet@初一1班_begin") + "\r\n" + stored("1.1|1|语文|张三||||||") + "\r\n" +
        stored("sheet@初一1班_end") + "\r\n" + stored("sheetinformation_end") +
        "\r\n\xFF\xFE after";
    std::size_t last = 0;
    // The callback gets the lines read so far; the file has 14 lines, counting those outside the
    // blocks, so the last call reports 14.
    const TzReadResult read = parseTz(file, [&last](std::size_t done, std::size_t total) {
        EXPECT_LE(done, total);
        last = done;
    });
    ASSERT_TRUE(read.content) << read.error;
    EXPECT_EQ(
        read.content->conditionLines,
        (std::vector<std::string>{"weekcount_begin", "5|0|5|3|0|", "weekcount_end", "bad%zz"}));
    ASSERT_TRUE(read.content->timetableLines);
    EXPECT_EQ(read.content->timetableLines->size(), 3u);
    EXPECT_EQ(read.content->timetableLines->at(1), "1.1|1|语文|张三||||||");
    EXPECT_EQ(last, 14u);
}

TEST(TzCodec, FilesWithoutTheConditionBlockAreNoSchoolFiles) {
    // An empty file, a text, a PDF's first lines, a timetable block alone: none of them is a
    // school, and none may open as an empty one.
    const std::string timetableOnly =
        stored("sheetinformation_begin") + "\r\n" + stored("sheetinformation_end") + "\r\n";
    // kNotASchoolFile is reported whenever there is no condition block, even when a timetable
    // block is present.
    for (const std::string& file :
         {std::string(), std::string("hello\r\nworld"),
          std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"),
          timetableOnly}) {
        const TzReadResult read = parseTz(file);
        EXPECT_FALSE(read.content) << file;
        EXPECT_EQ(read.error, kNotASchoolFile);
    }
    // A condition block with nothing inside is a valid, empty school.
    const TzReadResult emptySchool =
        parseTz(stored("condition_begin") + "\r\n" + stored("condition_end") + "\r\n");
    ASSERT_TRUE(emptySchool.content) << emptySchool.error;
    EXPECT_TRUE(emptySchool.content->conditionLines.empty());
}

TEST(TzCodec, DamagedFilesAreRefusedWithAClearMessage) {
    const std::string begin = stored("condition_begin") + "\r\n";
    const std::string end = stored("condition_end") + "\r\n";
    struct Case {
        std::string file;
        std::string messagePart;
    };
    const Case cases[] = {
        {begin + stored("course_begin") + "\r\n", "结束标记"},
        {end + begin, "结束标记"},
        {begin + end + stored("sheetinformation_begin") + "\r\n", "课表数据的结束标记"},
        // Line 3 decodes to bytes that are no GB18030 text.
        {begin + "ok\r\n%FF%FF\r\n" + end, "第 3 行"},
        {begin + "%D5\r\n" + end, "第 2 行"},
    };
    for (const Case& c : cases) {
        const TzReadResult read = parseTz(c.file);
        EXPECT_FALSE(read.content) << c.file;
        EXPECT_NE(read.error.find(c.messagePart), std::string::npos) << read.error;
    }
}

TEST(TzCodec, AStrayEndBeforeTheBeginIsNotTheBlocksEnd) {
    // An end marker before the begin marker is ignored; the block runs to the next end marker,
    // which here is the last line and has no line break.
    const TzReadResult read = parseTz(stored("condition_end") + "\r\n" + stored("condition_begin") +
                                      "\r\n" + stored("语文|") + "\r\n" + stored("condition_end"));
    ASSERT_TRUE(read.content) << read.error;
    EXPECT_EQ(read.content->conditionLines, std::vector<std::string>{"语文|"});
}

TEST(TzCodec, WritesCanonicalLinesAndLongLinesWhole) {
    TzContent content;
    // Lines are given as UTF-8. The 70000-byte line checks that a long line is written whole, and
    // "a%zz" checks that '%' itself is escaped as %25.
    content.conditionLines = {"语文 数学|", std::string(70000, 'x') + "|", "a%zz"};
    const TzWriteResult written = formatTz(content);
    ASSERT_TRUE(written.error.empty());
    // The output opens with the encoded begin marker and CRLF, 19 bytes, and ends with the end
    // marker and CRLF, 17 bytes; without timetableLines, no timetable block is written or read
    // back.
    EXPECT_EQ(written.bytes.substr(0, 19), "condition%5Fbegin\r\n");
    EXPECT_NE(written.bytes.find("%D3%EF%CE%C4+%CA%FD%D1%A7%7C\r\n"), std::string::npos);
    EXPECT_NE(written.bytes.find("a%25zz\r\n"), std::string::npos);
    EXPECT_EQ(written.bytes.substr(written.bytes.size() - 17), "condition%5Fend\r\n");
    const TzReadResult back = parseTz(written.bytes);
    ASSERT_TRUE(back.content);
    EXPECT_EQ(back.content->conditionLines, content.conditionLines);
    EXPECT_FALSE(back.content->timetableLines);
}

TEST(TzCodec, CharactersBeyondCp936SurviveAndBadTextIsNotWritten) {
    TzContent content;
    // A character outside CP936 still round-trips, and a present but empty timetable vector writes
    // a block that reads back as an empty vector.
    content.conditionLines = {"𠀀老师|"};
    content.timetableLines = std::vector<std::string>{};
    const TzWriteResult written = formatTz(content);
    ASSERT_TRUE(written.error.empty());
    const TzReadResult back = parseTz(written.bytes);
    ASSERT_TRUE(back.content);
    EXPECT_EQ(back.content->conditionLines, content.conditionLines);
    ASSERT_TRUE(back.content->timetableLines);
    EXPECT_TRUE(back.content->timetableLines->empty());

    // Invalid UTF-8 makes formatTz return an error and no bytes.
    content.conditionLines = {"bad\xC3"};
    const TzWriteResult refused = formatTz(content);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_TRUE(refused.bytes.empty());
}
