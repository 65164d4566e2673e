/*
 * Pins down the field helpers. field, split and setField count a field only when a separator ends
 * it. The number readers take the first number in a text, trim strips ASCII and ideographic
 * spaces, and strictInteger accepts a whole signed integer only. It also checks slotOfColumn and
 * the strict day.period parsing.
 */
#include "common/fields.h"
#include "common/position.h"

#include <gtest/gtest.h>

using namespace common;

TEST(Fields, FieldCountsSeparatorsAndIgnoresTrailingText) {
    EXPECT_EQ(field("a|b|c|", '|', 1), "a");
    EXPECT_EQ(field("a|b|c|", '|', 3), "c");
    // Field 4 does not exist, so it reads as empty, like field 0 and any field of an empty text.
    EXPECT_EQ(field("a|b|c|", '|', 4), "");
    EXPECT_EQ(field("a|b", '|', 1), "a");
    EXPECT_EQ(field("a|b", '|', 2), ""); // text after the last separator is never a field
    EXPECT_EQ(field("||x|", '|', 2), "");
    EXPECT_EQ(field("a|b|", '|', 0), "");
    EXPECT_EQ(field("", '|', 1), "");
    // Field 2 runs to the second '@', so the '|' inside it is plain text.
    EXPECT_EQ(field("语文@1:1 节&上午|@", '@', 2), "1:1 节&上午|");
}

TEST(Fields, SplitDropsTextAfterLastSeparator) {
    EXPECT_EQ(split("a|b|c|", '|'), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(split("a|b", '|'), (std::vector<std::string>{"a"}));
    // One separator ends one empty field.
    EXPECT_EQ(split("|", '|'), (std::vector<std::string>{""}));
    EXPECT_TRUE(split("abc", '|').empty());
    EXPECT_EQ(count("a,b,c,", ','), 3);
    // join ends every field with the separator, the last one included.
    EXPECT_EQ(join({"a", "", "c"}, '|'), "a||c|");
}

TEST(Fields, Numbers) {
    struct Case {
        const char* text;
        int number;
        double decimal;
    };
    // Each case gives the first integer and the first decimal in the text, with -1 when there is
    // none. ".5节" reads as integer 5 but decimal 0.5, and an integer too large for int is capped
    // at 2147483647.
    const Case cases[] = {
        {"12节", 12, 12},
        {"0 节", 0, 0},
        {"0  节", 0, 0},
        {"1.5节", 1, 1.5},
        {"自动", -1, -1},
        {"", -1, -1},
        {"8.5  节", 8, 8.5},
        {"第.节", -1, -1},
        {".5节", 5, 0.5},
        {"2.5.1", 2, 2.5},
        {"5 天", 5, 5},
        {"15个班", 15, 15},
        {"99999999999999999999节", 2147483647, 1e20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstnumber(c.text), c.number) << c.text;
        EXPECT_DOUBLE_EQ(firstdecimal(c.text), c.decimal) << c.text;
    }
}

TEST(Fields, TrimRemovesAsciiAndIdeographicSpaces) {
    EXPECT_EQ(trim("  张三　 "), "张三");
    EXPECT_EQ(trim("　　"), "");
    EXPECT_EQ(trim("a b"), "a b");
    EXPECT_EQ(trim("\t李四"), "\t李四"); // only spaces count
}

TEST(Fields, SetField) {
    EXPECT_EQ(setField("a|b|c|", '|', 2, "x"), "a|x|c|");
    // Text after the last separator is dropped when the line is rebuilt.
    EXPECT_EQ(setField("a|b|c|tail", '|', 1, "x"), "x|b|c|");
    // A field past the end, or a text with no separator, leaves the text unchanged.
    EXPECT_EQ(setField("a|b|", '|', 5, "x"), "a|b|");
    EXPECT_EQ(setField("abc", '|', 1, "x"), "abc");
}

TEST(Position, SlotOfColumnAndPositionTexts) {
    // E=0, M=4, A=3, V=0: P=7.
    EXPECT_EQ(slotOfColumn(8, 7), (Position{2, 1}));
    EXPECT_EQ(slotOfColumn(7, 7), (Position{1, 7}));
    EXPECT_EQ(slotOfColumn(1, 1), (Position{1, 1}));
    EXPECT_EQ(slotOfColumn(3, 1), (Position{3, 1}));
    // Column 0 and zero periods per day both give nothing.
    EXPECT_FALSE(slotOfColumn(0, 7));
    EXPECT_FALSE(slotOfColumn(5, 0));
    EXPECT_EQ(positionText(2, 10), "2.10");
    EXPECT_EQ(parsePosition("2.10"), (Position{2, 10}));
    // Each text fails on a missing side, a non-digit, a sign or a second full stop.
    for (const char* bad : {"", "2", "2.", ".1", "a.1", "1.1a", "-1.2", "1.2.3", "+1.2"}) {
        EXPECT_FALSE(parsePosition(bad)) << bad;
    }
}

TEST(Fields, StrictInteger) {
    EXPECT_EQ(strictInteger("12"), 12);
    EXPECT_EQ(strictInteger("-3"), -3);
    EXPECT_EQ(strictInteger("+4"), 4);
    // Spaces, decimals, units, a bare sign, a double sign and a value beyond int range are all
    // refused.
    for (const char* bad : {"", " 1", "1 ", "1.0", "3节", "+", "-", "+-1", "99999999999"}) {
        EXPECT_FALSE(strictInteger(bad)) << bad;
    }
}
