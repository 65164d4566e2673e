// A school imported from a .fet file is a school the engine takes as it is: it initialises
// without a message, its fixed lessons and blocked times land in the timetable, and a run
// schedules around them.
#include "tabwright/document/fet/fet_import.h"

#include "common/non_interactive_dialogs.h"
#include "common/random_source.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/tests/fet_test_school.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/scheduler/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace tabwright::engine;
using namespace tabwright::document::testing;
using tabwright::document::ConditionDocument;
using tabwright::document::FetImport;

namespace {

// Two classes of a year and a class of its own; breaks split the day after four periods.
FetSchoolText smallSchool() {
    // With a break at hour 5 on each day, the 9 hours give 8 periods.
    FetSchoolText school;
    school.hours = 9;
    // The plain space in the room name is expected back as a full-width space in the imported
    // venue.
    school.rooms = "<Room><Name>Gym 1</Name></Room>";
    school.students += "<Year><Name>初二</Name></Year>";
    // The first activity has length 2, so the first class's maths totals 2 + 1 + 1 = 4 weekly
    // periods with one block of two. Activities 6 and 7 go to the whole year, which covers both
    // its classes, and they name two teachers.
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一1班"}, 2) +
                        fetActivity(2, "数学", {"张三"}, {"初一1班"}, 1) +
                        fetActivity(3, "数学", {"张三"}, {"初一1班"}, 1) +
                        fetActivity(4, "语文", {"李四"}, {"初一2班"}, 1) +
                        fetActivity(5, "语文", {"李四"}, {"初一2班"}, 1) +
                        fetActivity(6, "体育", {"王五", "李四"}, {"初一"}, 1) +
                        fetActivity(7, "体育", {"王五", "李四"}, {"初一"}, 1) +
                        fetActivity(8, "数学", {"张三"}, {"初二"}, 1) +
                        fetActivity(9, "语文", {"李四"}, {"初二"}, 1);
    // Every constraint carries weight 100. Hour 5 of days 1 to 5 is a break.
    school.timeConstraints = "<ConstraintBreakTimes>" + fetWeight("100");
    for (int d = 1; d <= 5; ++d) {
        school.timeConstraints += fetSlot("Break_Time", d, 5);
    }
    // Activity 6 is pinned to day 1, hour 1. One teacher is unavailable on day 2, hour 1, and the
    // separate year on day 3, hour 9.
    school.timeConstraints +=
        "</ConstraintBreakTimes>"
        "<ConstraintActivityPreferredStartingTime>" +
        fetWeight("100") +
        "<Activity_Id>6</Activity_Id><Preferred_Day>D1</Preferred_Day>"
        "<Preferred_Hour>H1</Preferred_Hour></ConstraintActivityPreferredStartingTime>"
        "<ConstraintTeacherNotAvailableTimes>" +
        fetWeight("100") + "<Teacher>张三</Teacher>" + fetSlot("Not_Available_Time", 2, 1) +
        "</ConstraintTeacherNotAvailableTimes><ConstraintStudentsSetNotAvailableTimes>" +
        fetWeight("100") + "<Students>初二</Students>" + fetSlot("Not_Available_Time", 3, 9) +
        "</ConstraintStudentsSetNotAvailableTimes>";
    school.spaceConstraints = "<ConstraintSubjectPreferredRoom>" + fetWeight("100") +
                              "<Subject>体育</Subject><Room>Gym 1</Room>"
                              "</ConstraintSubjectPreferredRoom>";
    return school;
}

// Runs initialisation with the same non-interactive dialogs used by the run below.
InitResult initialised(Engine& e, const ConditionDocument& document) {
    common::NonInteractiveDialogs dialogs;
    return initialise(e, document, dialogs);
}

TEST(FetImportInitialise, ASmallImportedSchoolInitialisesAndKeepsItsConditionsInARun) {
    const FetImport imported = tabwright::document::importFet(smallSchool().text());
    ASSERT_TRUE(imported.content) << imported.error;
    const ConditionDocument document(imported.content->conditionLines);
    Engine e;
    const InitResult init = initialised(e, document);
    ASSERT_TRUE(init.ok) << init.message;
    // The front message is streamed only when the expectation fails, that is, only when the list
    // is not empty.
    EXPECT_TRUE(init.messages.empty()) << init.messages.front();

    // The year's two classes plus the separate year, taken as a class of its own.
    ASSERT_EQ(e.classtable.size(), 3u);
    const classplaninfm& maths = e.classplantable[0].lines[0];
    EXPECT_EQ(maths.course, "数学");
    EXPECT_EQ(maths.weekly, 4);
    EXPECT_EQ(maths.linkLength, 2);
    EXPECT_EQ(maths.linkCount, 1);
    // The second class's second line is the shared sport. It is merged with the first class, takes
    // the first listed teacher as the line's teacher, and keeps the other teacher as a
    // teacher-group index.
    const classplaninfm& sports = e.classplantable[1].lines[1];
    EXPECT_EQ(sports.course, "体育");
    EXPECT_EQ(sports.mergedClasses, std::vector<std::string>{"初一1班"});
    EXPECT_EQ(sports.teacher, "王五");
    EXPECT_EQ(sports.teacherGroup, std::vector<int>{e.teacherIndex("李四")});
    EXPECT_EQ(sports.venue, "Gym　1");

    // The fixed seed keeps the run repeatable.
    common::RandomSource random(7);
    common::NonInteractiveDialogs dialogs;
    common::testing::RecordingProgress progress;
    SchedulingCommands commands(e, document, dialogs, progress, random, {});
    const RunSummary summary = commands.N22Click();
    EXPECT_EQ(summary.lessons.regular.placed, summary.lessons.regular.needed);
    // The count is 12: the first class has 4 maths + 2 sport, the second has 2 Chinese + 2 sport,
    // and the separate year has 1 + 1.
    EXPECT_EQ(summary.lessons.regular.needed, 12); // the merged lessons in each of their classes
    // Day 1, period 1 holds the pinned sport as a fixed cell in both classes of the year.
    for (int c : {0, 1}) {
        const classsheetinfm& fixed = *e.cell(c, {1, 1});
        EXPECT_EQ(fixed.status, cellstatus::fixed);
        EXPECT_EQ(fixed.course, "体育");
    }
    // 张三 is away on Tuesday's first period; 初二 is free in Wednesday's last (the ninth hour
    // is the eighth period: the break hour is no period).
    EXPECT_NE(e.cell(0, {2, 1})->course, "数学");
    // The same unavailable teacher also teaches maths to the separate year, so that class's cell
    // at 2.1 is kept free of maths too.
    EXPECT_NE(e.cell(2, {2, 1})->course, "数学");
    // Hour 9, less the one break hour, is period 8, which is blocked for that year.
    EXPECT_EQ(e.cell(2, {3, 8})->status, cellstatus::blocked);
}

TEST(FetImportInitialise, AllowedExampleSchoolsImportAndInitialise) {
    const std::filesystem::path examples = "/usr/share/doc/fet-data/examples/FET-5-official";
    // The test is skipped, not failed, when the example files are absent.
    if (!std::filesystem::exists(examples)) {
        GTEST_SKIP() << "the peer's example files are not installed";
    }
    // Different shapes: years only; groups with blocks up to five; subgroups as classes; breaks;
    // categories; and one whose day is longer than the document's.
    const char* const schools[] = {
        "Denmark/small-school.fet",
        "anonymous/1/2008/anonymous-1-2008.fet",
        "Saudi-Arabia/Arabic_Saudi_1.fet",
        "Namibia/by-Bobby/set-2/MAPS.fet",
        "Hong-Kong/secondary-school-2/FET-2020-07-30-SAMPLE_HK_6_period.fet",
        "Germany/secondary-school-1/older/secondary_school.fet",
        "United-Kingdom/Hopwood/Hopwood.fet",
    };
    // Each file must import with at least one lesson and initialise with no message. It must also
    // yield one engine class per imported class.
    for (const char* school : schools) {
        const FetImport imported = tabwright::document::importFetFile(examples / school);
        ASSERT_TRUE(imported.content) << school << ": " << imported.error;
        EXPECT_GT(imported.counts.lessons, 0) << school;
        Engine e;
        const InitResult init = initialised(e, ConditionDocument(imported.content->conditionLines));
        EXPECT_TRUE(init.ok) << school << ": " << init.message;
        EXPECT_TRUE(init.messages.empty()) << school << ": " << init.messages.front();
        EXPECT_EQ(static_cast<int>(e.classtable.size()), imported.counts.classes) << school;
    }
    // This file's day is longer than the document allows, so the import itself fails. Its error
    // text names the 22 periods per day.
    const FetImport tooLong =
        tabwright::document::importFetFile(examples / "Iran/Sharif-University/Sharif.fet");
    EXPECT_FALSE(tooLong.content);
    EXPECT_NE(tooLong.error.find("每天有 22 节课"), std::string::npos) << tooLong.error;
}

} // namespace
