#include "bench/fet_writer.h"

#include "tabwright/document/fet/fet_import.h"
#include "tabwright/document/tests/fet_test_school.h"
#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <vector>

using namespace tabwright;
using namespace tabwright::engine::school_fixture;
using document::testing::fetActivity;
using document::testing::FetSchoolText;
using document::testing::fetSlot;
using document::testing::fetWeight;

namespace {

engine::Engine initialised(const document::ConditionDocument& doc) {
    engine::Engine e;
    common::testing::ScriptedDialogs dialogs;
    const engine::InitResult init = engine::initialise(e, doc, dialogs);
    EXPECT_TRUE(init.ok) << init.message;
    return e;
}

std::string constraint(const std::string& tag, const std::string& body) {
    return "<" + tag + ">" + fetWeight("100") + body + "</" + tag + ">";
}

std::string preferredRoom(int activity, const char* room) {
    return constraint("ConstraintActivityPreferredRoom",
                      "<Activity_Id>" + std::to_string(activity) + "</Activity_Id><Room>" + room +
                          "</Room>");
}

std::string start(int activity, int day, int hour) {
    return constraint("ConstraintActivityPreferredStartingTime",
                      "<Activity_Id>" + std::to_string(activity) +
                          "</Activity_Id><Preferred_Day>D" + std::to_string(day) +
                          "</Preferred_Day><Preferred_Hour>H" + std::to_string(hour) +
                          "</Preferred_Hour>");
}

// The texts of the nodes an XPath query selects, in document order.
std::vector<std::string> texts(const pugi::xml_document& doc, const std::string& query) {
    std::vector<std::string> out;
    for (const pugi::xpath_node& node : doc.select_nodes(query.c_str())) {
        out.push_back(node.node() ? node.node().child_value() : node.attribute().value());
    }
    return out;
}

// "D1 H1"-style texts of the day and hour children of the selected slot elements.
std::vector<std::string> slots(const pugi::xml_document& doc, const std::string& query,
                               const char* day, const char* hour) {
    std::vector<std::string> out;
    for (const pugi::xpath_node& node : doc.select_nodes(query.c_str())) {
        out.push_back(std::string(node.node().child_value(day)) + " " +
                      node.node().child_value(hour));
    }
    return out;
}

using Texts = std::vector<std::string>;

// Everything the importer reads survives the way out to the peer's file and back in: the week
// with its noon, blocks and their fixed starts, merged lessons with teaching groups and a shared
// venue, not-available times and the teacher maxima.
TEST(FetWriter, AnImportedSchoolComesBackUnchangedFromThePeersFile) {
    FetSchoolText school; // 5 days of 8 hours: 4 in the morning, 4 in the afternoon
    school.rooms = "<Room><Name>R1</Name></Room><Room><Name>R2</Name></Room>";
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一1班"}, 2) +
                        fetActivity(2, "数学", {"张三"}, {"初一1班"}, 2) +
                        fetActivity(3, "数学", {"张三"}, {"初一1班"}) +
                        fetActivity(4, "语文", {"李四", "王五"}, {"初一"}) +
                        fetActivity(5, "语文", {"李四", "王五"}, {"初一"}) +
                        fetActivity(6, "体育", {"王五"}, {"初一2班"}, 3) +
                        fetActivity(7, "体育", {"王五"}, {"初一2班"});
    school.timeConstraints =
        constraint("ConstraintTeacherNotAvailableTimes",
                   "<Teacher>张三</Teacher>" + fetSlot("Not_Available_Time", 1, 1)) +
        constraint("ConstraintStudentsSetNotAvailableTimes",
                   "<Students>初一1班</Students>" + fetSlot("Not_Available_Time", 2, 8)) +
        start(1, 4, 1) + start(7, 5, 5) +
        constraint("ConstraintTeacherMaxDaysPerWeek",
                   "<Teacher_Name>张三</Teacher_Name><Max_Days_Per_Week>3</Max_Days_Per_Week>") +
        constraint("ConstraintTeacherMaxHoursDaily",
                   "<Teacher_Name>李四</Teacher_Name><Maximum_Hours_Daily>4</Maximum_Hours_Daily>");
    school.spaceConstraints = preferredRoom(1, "R1") + preferredRoom(2, "R1") +
                              preferredRoom(3, "R1") + preferredRoom(4, "R2") +
                              preferredRoom(5, "R2") +
                              constraint("ConstraintRoomNotAvailableTimes",
                                         "<Room>R1</Room>" + fetSlot("Not_Available_Time", 3, 2));
    const document::FetImport first = document::importFet(school.text());
    ASSERT_TRUE(first.content) << first.error;
    // The room of the merged lesson holds both classes at once: the one note of the import.
    ASSERT_EQ(first.notSupported,
              Texts{"合班课所用的教室（容量按合班班级数，同一时间可有几个班）: 1"});
    const document::ConditionDocument doc(first.content->conditionLines);
    const engine::Engine e = initialised(doc);

    const bench::PeerFile file = bench::writePeerFile(e, doc);
    EXPECT_EQ(file.periods, 11);
    EXPECT_EQ(file.activities, 7);
    EXPECT_EQ(file.notCarried, Texts{});
    EXPECT_EQ(bench::placedPeriods(e).periods, file.periods);

    const document::FetImport second = document::importFet(file.xml);
    ASSERT_TRUE(second.content) << second.error;
    EXPECT_EQ(second.notSupported, first.notSupported);
    EXPECT_EQ(second.split, document::MorningSplit::Break);
    EXPECT_EQ(second.content->conditionLines, first.content->conditionLines);
}

// What the importer never writes: self-study around the regular periods, venues of several
// classes, venues without a limit, course limits, lines of only mornings, and what cannot go.
TEST(FetWriter, ConditionsTheImporterNeverWritesReachThePeerInItsOwnTerms) {
    School school;
    school.week = {"5|1|4|3|1|"}; // early 1, morning 2-5, afternoon 6-8, evening 9
    school.venues = {"机房|正常|3个班|", "操场|正常|无限制|"};
    school.plans["初一1班"] = {
        lesson("数学", "张三", "5节",
               {{pf::venue, "机房"}, {pf::linkCount, "2次连课"}, {pf::linkLength, "2节连上"}}),
        lesson("体育", "李四", "2节", {{pf::venue, "机房"}, {pf::merged, "初一2班,"}}),
        lesson("美术", "王五", "2节", {{pf::venue, "操场"}, {pf::morning, "全部在上午"}}),
        lesson(
            "音乐", "王五", "1.5节",
            {{pf::linkType, "连课分散"}, {pf::linkCount, "1次连课"}, {pf::linkLength, "2节连上"}}),
    };
    school.plans["初一2班"] = {
        lesson("体育", "李四", "2节", {{pf::venue, "机房"}, {pf::merged, "初一1班,"}})};
    // Open only at the end of the morning and the start of the afternoon: the double lesson
    // cannot take them across the noon, and the peer would refuse a file with it active.
    school.plans["初一3班"] = {
        lesson("物理", "赵六", "2节", {{pf::linkCount, "1次连课"}, {pf::linkLength, "2节连上"}})};
    std::string away;
    for (int day = 1; day <= 5; ++day) {
        for (int period : {2, 3, 4, 7, 8}) {
            away += "不排:" + std::to_string(day) + "." + std::to_string(period) + "|";
        }
    }
    school.add("teacherlimit@赵六", {away});
    school.add("courselimit@数学", {"不排:1.2|不排:1.6|尽量不排:1.3|"});
    school.add("groundlimit@机房", {"不排:2.5|"});
    school.add("groundlimit@操场", {"不排:3.2|"});
    school.add("classyupai@初一1班", {"数学:1.9|数学:4.3|数学:4.4|"}); // 1.9 is evening
    const document::ConditionDocument doc = school.build();
    const engine::Engine e = initialised(doc);

    const bench::PeerFile file = bench::writePeerFile(e, doc);
    pugi::xml_document x;
    ASSERT_TRUE(x.load_string(file.xml.c_str()));
    EXPECT_EQ(texts(x, "/fet/Hours_List/Hour/Name"),
              (Texts{"H1", "H2", "H3", "H4", "Noon", "H5", "H6", "H7"}));
    EXPECT_EQ(file.notCarried,
              (Texts{"half periods (.5), left out: 1",
                     "doubles apart in the day (连课分散, 分在上下午), as single periods: 1",
                     "lessons without an open start, inactive: 1"}));
    EXPECT_EQ(texts(x, "//Activity[Subject='物理']/Active"), Texts{"false"});

    // Blocks: a split activity whose fixed block starts at the fixed periods' first hour.
    EXPECT_EQ(texts(x, "//Activity[Subject='数学']/Duration"), (Texts{"2", "2", "1"}));
    EXPECT_EQ(texts(x, "//Activity[Subject='数学']/Activity_Group_Id"), (Texts{"1", "1", "1"}));
    EXPECT_EQ(slots(x, "//ConstraintActivityPreferredStartingTime[Activity_Id='1']",
                    "Preferred_Day", "Preferred_Hour"),
              Texts{"D4 H2"});
    EXPECT_EQ(texts(x, "//Activity[Subject='音乐']/Duration"), Texts{"1"});

    // Three rooms: one class takes any of them, the merged pair two at once.
    EXPECT_EQ(texts(x, "//Room[Virtual='false']/Name"), (Texts{"机房#1", "机房#2", "机房#3"}));
    EXPECT_EQ(texts(x, "//Room[Virtual='true']/Name"), Texts{"机房*2"});
    EXPECT_EQ(texts(x, "//Room[Virtual='true']/Set_of_Real_Rooms/Real_Room").size(), 6u);
    EXPECT_EQ(texts(x, "//ConstraintActivityPreferredRooms[Activity_Id='3']/Preferred_Room"),
              (Texts{"机房#1", "机房#2", "机房#3"}));
    EXPECT_EQ(texts(x, "//ConstraintActivityPreferredRoom/Room"), (Texts{"机房*2", "机房*2"}));
    EXPECT_EQ(texts(x, "//ConstraintRoomNotAvailableTimes/Room"),
              (Texts{"机房#1", "机房#2", "机房#3"}));
    EXPECT_EQ(slots(x, "//ConstraintRoomNotAvailableTimes[Room='机房#2']/Not_Available_Time", "Day",
                    "Hour"),
              Texts{"D2 H4"});

    // The course's "不排" leaves every other regular period to its activities.
    const Texts open = slots(
        x, "//ConstraintActivitiesPreferredTimeSlots[Subject_Name='数学']/Preferred_Time_Slot",
        "Preferred_Day", "Preferred_Hour");
    EXPECT_EQ(open.size(), 33u);
    for (const char* closed : {"D1 H1", "D1 H5"}) {
        EXPECT_EQ(std::count(open.begin(), open.end(), closed), 0) << closed;
    }
    // The open venue has no room; its "不排" and the line's mornings limit each activity.
    const Texts art = texts(x, "//Activity[Subject='美术']/Id");
    ASSERT_EQ(art.size(), 2u);
    const Texts artOpen = slots(x,
                                "//ConstraintActivityPreferredTimeSlots[Activity_Id='" + art[0] +
                                    "']/Preferred_Time_Slot",
                                "Preferred_Day", "Preferred_Hour");
    EXPECT_EQ(artOpen.size(), 19u);
    EXPECT_EQ(std::count(artOpen.begin(), artOpen.end(), "D3 H1"), 0);
    EXPECT_EQ(std::count(artOpen.begin(), artOpen.end(), "D1 H5"), 0);
}

class PlacedPeriods : public SchoolTest {};

TEST_F(PlacedPeriods, AMergedLessonCountsOnceWhereAllItsClassesHaveItAndALineAtMostItsPeriods) {
    school.plans["初一1班"] = {lesson("数学", "张三", "2节"),
                               lesson("体育", "李四", "2节", {{pf::merged, "初一2班,"}})};
    school.plans["初一2班"] = {lesson("体育", "李四", "2节", {{pf::merged, "初一1班,"}})};
    start();
    for (int day : {1, 2, 3}) {
        put("初一1班", "数学", {day, 1});
    }
    put("初一1班", "体育", {1, 2});
    put("初一2班", "体育", {1, 2});
    put("初一1班", "体育", {2, 2});
    const bench::PeerCount count = bench::placedPeriods(engine);
    EXPECT_EQ(count.periods, 4);
    EXPECT_EQ(count.placed, 3);
}

} // namespace
