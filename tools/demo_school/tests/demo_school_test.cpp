/*
 * Checks the generator in two ways: the committed example file must equal, byte for byte, formatTz
 * of a freshly built document, and the class plans must give each teacher exactly one course in
 * two to eight classes while keeping every class's weekly hours within the regular periods.
 */
#include "tools/demo_school/demo_school.h"

#include "common/fields.h"
#include "common/file_io.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/tz_codec.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tabwright::document;

TEST(DemoSchool, CommittedFileIsWhatTheGeneratorWrites) {
    const ConditionDocument school = tabwright::tools::buildDemoSchool();
    const TzWriteResult expected = formatTz({school.lines(), std::nullopt});
    std::string error;
    // TW_EXAMPLES_DIR is joined to "/demo.tz" by literal concatenation, so it has to expand to a
    // string literal.
    const auto committed = common::readWholeFile(TW_EXAMPLES_DIR "/demo.tz", error);
    ASSERT_TRUE(committed) << error;
    EXPECT_TRUE(*committed == expected.bytes)
        << "examples/demo.tz is stale: rebuild and run demo_school examples/demo.tz";
}

TEST(DemoSchool, EachTeacherTeachesOneCourseInTwoToEightClasses) {
    const ConditionDocument school = tabwright::tools::buildDemoSchool();
    std::map<std::string, std::set<std::string>> courses;
    std::map<std::string, int> classes;
    // classes counts plan lines per teacher, one per class taught, since each class's plan names a
    // course once; lines with an empty teacher, such as the class meeting, are skipped.
    for (const std::string& classLine : school.sectionLines(singletonSection(section::className))) {
        const std::string name = common::field(classLine, '|', 1);
        double weekly = 0;
        for (const std::string& line :
             school.sectionLines(entitySection(prefix::classPlan, name))) {
            const PlanRecord plan = PlanRecord::parse(line);
            weekly += plan.weekly();
            if (!plan.teacher().empty()) {
                courses[plan.teacher()].insert(plan.course());
                ++classes[plan.teacher()];
            }
        }
        // Five days of four morning and three afternoon periods; grade index 2 sums to
        // 6+6+5+3+3+2+2+3+1 = 31.
        EXPECT_LE(weekly, 5 * 7) << name; // fits the regular periods of the week
    }
    // Compares counts only: distinct teachers found in the plans against lines in the teacher
    // section.
    EXPECT_EQ(courses.size(), school.sectionLines(singletonSection(section::teacher)).size());
    for (const auto& [teacher, taught] : courses) {
        EXPECT_EQ(taught.size(), 1u) << teacher;
        EXPECT_GE(classes[teacher], 2) << teacher;
        EXPECT_LE(classes[teacher], 8) << teacher;
    }
}
