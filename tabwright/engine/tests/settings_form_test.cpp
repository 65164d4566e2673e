/*
 * Checks loadSettingsForm and storeSettingsForm against the "paikeset" section of a
 * ConditionDocument. Loading falls back to defaultSettingsForm for an absent section, and field by
 * field for a short line. An importance text it does not know reads as "正常". Storing validates the
 * form; it writes the section only when the result is falsy, otherwise the old lines stay.
 */
#include "tabwright/engine/scheduler/settings_form.h"

#include <gtest/gtest.h>

using namespace tabwright::engine;
using tabwright::document::ConditionDocument;

TEST(SettingsForm, DefaultsMissingFieldsAndStoredLines) {
    // A document with no sections at all loads exactly as the defaults.
    EXPECT_EQ(loadSettingsForm(ConditionDocument{}), defaultSettingsForm());
    const SettingsForm defaults = defaultSettingsForm();
    EXPECT_EQ(defaults.importance[0], "正常");
    EXPECT_EQ(defaults.earlyMorning, "3");
    EXPECT_EQ(defaults.earlyAfternoon, "0");

    // An older line of twelve fields: the missing ones show their own defaults.
    const SettingsForm old = loadSettingsForm(
        ConditionDocument({"paikeset_begin", "3|5|7|1|x|1|1|1|1|2|0|0|", "paikeset_end"}));
    EXPECT_EQ(old.importance[0], "重要");
    EXPECT_EQ(old.importance[1], "非常重要");
    EXPECT_EQ(old.importance[2], "最重要");
    EXPECT_EQ(old.importance[4], "正常"); // unknown text
    EXPECT_EQ(old.importance[9], "重要"); // 周课时分布 missing
    EXPECT_EQ(old.importance[10], "正常");
    EXPECT_EQ(old.earlyMorning, "2");
    EXPECT_FALSE(old.placeAll);
    EXPECT_EQ(old.unwanted[3], "0");
    // With only three fields, earlyMorning still shows its default "3", while earlyAfternoon reads
    // "1" rather than the default "0".
    const SettingsForm missing =
        loadSettingsForm(ConditionDocument({"paikeset_begin", "1|1|1|", "paikeset_end"}));
    EXPECT_EQ(missing.earlyMorning, "3");
    EXPECT_EQ(missing.earlyAfternoon, "1");
}

TEST(SettingsForm, StoringValidatesAndFillsEmptyEarlyBoxes) {
    ConditionDocument document(
        {"course_begin", "语文|", "course_end", "paikeset_begin", "old", "paikeset_end"});
    SettingsForm form = defaultSettingsForm();
    form.unwanted = {"3", "2", "0", "0"};
    // A start of 3 after an end of 2 in the first range of unwanted periods comes back as the
    // error text.
    EXPECT_EQ(storeSettingsForm(document, form),
              "在“教师都不愿意上的节次栏内”：起始节次不能大于终止节次！");
    form.unwanted = {"0", "0", "4", "1"};
    // The second range, 4 to 1, is refused as well: the truthy result carries an error, and the
    // section keeps its "old" line.
    EXPECT_TRUE(storeSettingsForm(document, form));
    EXPECT_EQ(document.sectionLines(tabwright::document::singletonSection("paikeset")),
              std::vector<std::string>{"old"});

    form.unwanted = {"1", "2", "0", "0"};
    form.importance[5] = "最重要";
    form.earlyMorning = "";
    form.earlyAfternoon = "";
    form.placeAll = false;
    // A falsy result means the form was stored. The old line is replaced by one nineteen-field
    // line, and the two empty early boxes are filled before writing.
    EXPECT_FALSE(storeSettingsForm(document, form));
    EXPECT_EQ(document.lines(),
              (std::vector<std::string>{"course_begin", "语文|", "course_end", "paikeset_begin",
                                        "1|1|1|1|1|7|1|1|1|3|1|0|1|1|1|1|2|0|0|", "paikeset_end"}));
    // Reading the stored line back returns the importance that was set.
    EXPECT_EQ(loadSettingsForm(document).importance[5], "最重要");
}
