/*
 * Checks pinyin initials of Chinese, Latin and full-width text, the keyword taken from a name, and
 * the pinyin sort, which puts Latin names after Chinese ones.
 */
#include "common/pinyin.h"

#include <gtest/gtest.h>

using namespace common;

TEST(Pinyin, InitialsOfNamesLettersAndOtherCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"张三", "ZS"},     {"周胜", "ZS"},    {"初一(1)班", "CY1B"},
        {"Smith", "SMITH"}, {"ｚｓ１", "ZS1"}, {"语文 数学", "YWSX"},
        {"〇", "?"},        {"𠀀", "?"},       {"—·、", ""},
        {"", ""},
    };
    for (const auto& [text, initials] : cases) {
        EXPECT_EQ(pinyinInitials(text), initials) << text;
    }
    // Initials are capped at 255 characters.
    EXPECT_EQ(pinyinInitials(std::string(300, 'a')).size(), 255u);
}

TEST(Pinyin, KeywordsAndPinyinOrder) {
    EXPECT_EQ(keywordOf("一年级1班"), "一");
    EXPECT_EQ(keywordOf("Smith"), "Sm");
    EXPECT_EQ(keywordOf(""), "");
    EXPECT_EQ(sortedByPinyin({"张三", "李四", "王五", "Adams", "陈静"}),
              (std::vector<std::string>{"陈静", "李四", "王五", "张三", "Adams"}));
}
