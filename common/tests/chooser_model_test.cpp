/*
 * Drives ChooserModel through the same calls the dialog makes and checks the list, marks and
 * search text after each step. The tests cover filtering by pinyin initials in single choice,
 * marking without filtering in multiple choice, and the keyword and teaching-group orders. They
 * also show that a chosen order carries over to the next show().
 */
#include "common/chooser_model.h"

#include <gtest/gtest.h>

using namespace common;
using Texts = std::vector<std::string>;

TEST(ChooserModel, SearchFiltersASingleChoiceListAndEnterChoosesTheOnlyItem) {
    ChooserModel chooser;
    chooser.show({"请选择", {"张三", "李四", "周胜", "赵六", "Smith"}, false, {}});
    chooser.typeLetter('z');
    chooser.typeLetter('s');
    // Letters are kept upper-case; 张三 and 周胜 both have the initials ZS.
    EXPECT_EQ(chooser.searchText(), "ZS");
    EXPECT_EQ(chooser.list(), (Texts{"张三", "周胜"}));
    // Two items still match, so enter gives nothing.
    EXPECT_FALSE(chooser.enter());
    chooser.typeLetter('1'); // not a letter
    chooser.typeLetter('h');
    // The '1' was ignored, so the search is ZSH, which nothing matches.
    EXPECT_TRUE(chooser.list().empty());
    chooser.backspace();
    chooser.backspace();
    // Back to "Z": every item whose initials start with Z, in list order.
    EXPECT_EQ(chooser.list(), (Texts{"张三", "周胜", "赵六"}));
    chooser.backspace();
    EXPECT_EQ(chooser.list().size(), 5u);
    chooser.typeLetter('s');
    chooser.typeLetter('m');
    EXPECT_EQ(chooser.list(), Texts{"Smith"});
    EXPECT_EQ(chooser.enter(), "Smith");
}

TEST(ChooserModel, MultipleChoiceMarksMatchesAndKeepsTheList) {
    ChooserModel chooser;
    chooser.show({"请选择", {"张三", "李四", "周胜"}, true, {}});
    chooser.typeLetter('z');
    EXPECT_EQ(chooser.list().size(), 3u);
    // Multiple choice keeps every row and only marks the matches.
    EXPECT_EQ(chooser.marks(), (std::vector<bool>{true, false, true}));
    // Changing the selection ends the search: the text and all marks are cleared.
    chooser.selectionChanged();
    EXPECT_TRUE(chooser.searchText().empty());
    EXPECT_EQ(chooser.marks(), (std::vector<bool>{false, false, false}));
    // Rows are given as 2 then 0, yet the items come back in list order.
    EXPECT_EQ(chooser.accept({2, 0}), (Texts{"张三", "周胜"}));
    // Cancel gives nothing, even with rows selected.
    chooser.show({"请选择", {"张三", "李四"}, true, {}});
    EXPECT_TRUE(chooser.cancel().empty());
}

TEST(ChooserModel, KeywordAndTeachingGroupOrders) {
    ChooserModel chooser;
    chooser.show({"班级", {"一年级1班", "一年级2班", "二年级1班"}, false, {}});
    EXPECT_FALSE(chooser.setOrder(ChooserOrder::Keyword));
    // Keyword order first lists headings, the first character of each item; clicking heading 0
    // opens its items.
    EXPECT_EQ(chooser.list(), (Texts{"一", "二"}));
    EXPECT_TRUE(chooser.showsHeadings());
    chooser.click(0);
    EXPECT_EQ(chooser.list(), (Texts{"一年级1班", "一年级2班"}));
    EXPECT_FALSE(chooser.showsHeadings());
    // The order stays for the next use.
    chooser.show({"班级", {"三年级1班", "一年级1班"}, false, {}});
    EXPECT_EQ(chooser.list(), (Texts{"三", "一"}));

    const auto noGroups = chooser.setOrder(ChooserOrder::TeachingGroup);
    ASSERT_TRUE(noGroups);
    // Without groups the order is refused with a message, and the order falls back to AsEntered.
    EXPECT_EQ(noGroups->rfind("    您没有设置教研组", 0), 0u);
    EXPECT_EQ(chooser.order(), ChooserOrder::AsEntered);
    // A teacher list offers the teaching-group order even when the school has no groups.
    chooser.show({"教师", {"张三"}, true, {}, true});
    EXPECT_TRUE(chooser.teacherMode());

    chooser.show({"教师",
                  {"张三", "李四", "王五"},
                  true,
                  {{"语文组", {"张三", "王五"}}, {"数学组", {"李四"}}}});
    EXPECT_TRUE(chooser.teacherMode());
    EXPECT_FALSE(chooser.setOrder(ChooserOrder::TeachingGroup));
    EXPECT_EQ(chooser.list(), (Texts{"语文组", "数学组"}));
    chooser.click(0);
    EXPECT_EQ(chooser.list(), (Texts{"张三", "王五"}));
    EXPECT_FALSE(chooser.setOrder(ChooserOrder::Pinyin));
    // Pinyin order is reached from inside a group and lists all items: li, wang, zhang.
    EXPECT_EQ(chooser.list(), (Texts{"李四", "王五", "张三"}));
    EXPECT_EQ(chooser.accept({1}), Texts{"王五"});
    // Teacher mode lasts only until the choice is accepted.
    EXPECT_FALSE(chooser.teacherMode());
}
