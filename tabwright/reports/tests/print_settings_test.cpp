/*
 * Tests PrintSettings: the item flags of the whole-school, class, teacher and venue reports, the
 * empty-row flag and the two batch titles. tickAllItems turns on every item, applyTitles checks
 * and takes new titles, and titleFor fills a title with a name.
 */
#include "tabwright/reports/print_settings.h"

#include <gtest/gtest.h>

using namespace tabwright::reports;

// By default the whole-school report shows course and venue but not the teacher. tickAllItems
// turns on all three flags in each of the four groups and leaves the empty-row flag as it was.
TEST(PrintSettings, DefaultsAndTickAll) {
    PrintSettings settings;
    EXPECT_EQ(settings.wholeSchool, (ClassCellItems{true, false, true}));
    settings.classes = {false, false, false};
    settings.teachers.venue = false;
    settings.venues.className = false;
    settings.emptyRowAfterTimetables = true;
    settings.tickAllItems();
    EXPECT_EQ(settings.wholeSchool, (ClassCellItems{true, true, true}));
    EXPECT_EQ(settings.classes, (ClassCellItems{true, true, true}));
    EXPECT_EQ(settings.teachers, (TeacherCellItems{true, true, true}));
    EXPECT_EQ(settings.venues, (VenueCellItems{true, true, true}));
    EXPECT_TRUE(settings.emptyRowAfterTimetables); // not one of the twelve items
}

// An empty field keeps the title in use. A non-empty field without "@" is refused with its
// report's message, and the teacher field is checked first. Any refusal leaves both titles
// unchanged, even a valid teacher field beside a bad class field.
TEST(PrintSettings, TitlesNeedTheNameMarkAndEmptyFieldsKeepTheTitleInUse) {
    const std::string teacherMessage = "格式错误！你的教师课表名称设置里面没有“@”";
    const std::string classMessage = "格式错误！你的班级课表名称设置里面没有“@”";
    const struct {
        std::string teacherField;
        std::string classField;
        std::optional<std::string> message;
        std::string teacherTitle;
        std::string classTitle;
    } cases[] = {
        {"", "", std::nullopt, "旧@", "旧班@"},
        {"@任课表", "", std::nullopt, "@任课表", "旧班@"},
        {"", "@课程表", std::nullopt, "旧@", "@课程表"},
        {"任课表", "@课程表", teacherMessage, "旧@", "旧班@"},
        {"@任课表", "课程表", classMessage, "旧@", "旧班@"},
        {"任课表", "课程表", teacherMessage, "旧@", "旧班@"},
    };
    for (const auto& c : cases) {
        PrintSettings settings;
        settings.teacherTitle = "旧@";
        settings.classTitle = "旧班@";
        EXPECT_EQ(settings.applyTitles(c.teacherField, c.classField), c.message)
            << c.teacherField << " / " << c.classField;
        EXPECT_EQ(settings.teacherTitle, c.teacherTitle);
        EXPECT_EQ(settings.classTitle, c.classTitle);
    }
}

// Only the first "@" takes the name; a title without "@" comes back unchanged.
TEST(PrintSettings, TitleReplacesTheFirstMarkOnly) {
    EXPECT_EQ(titleFor("@课程表", "一班"), "一班课程表");
    EXPECT_EQ(titleFor("课表:@@", "一班"), "课表:一班@");
    EXPECT_EQ(titleFor("课程表", "一班"), "课程表");
}
