/*
 * Generates schools from SchoolSpec settings and checks the resulting condition documents as a
 * reader of the file would see them. School parses the week, the classes with their plans, the
 * teachers and the venue capacities through the record classes. The free expect helpers then judge
 * that view: plans filling the week, teacher loads, venue demand, self-study fit and silent engine
 * initialisation. DefaultSchool runs these helpers and level-specific checks on nine cached
 * default schools, three sizes per level, all built with seed 7. The remaining tests cover seed
 * determinism, unusual week shapes and refused out-of-range parameters.
 */
#include "tools/schoolgen/school_generator.h"

#include "common/non_interactive_dialogs.h"
#include "common/position.h"
#include "tabwright/document/sections/class_record.h"
#include "tabwright/document/sections/linked_group_records.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/position_items.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/venue_record.h"
#include "tabwright/document/sections/week_record.h"
#include "tabwright/document/tz_codec.h"
#include "tabwright/engine/initialisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tabwright::document;
using tabwright::tools::generateSchool;
using tabwright::tools::SchoolSpec;
using Level = SchoolSpec::Level;

namespace {

// The school as the document states it, read back through the record classes only, so that the
// checks below judge what a reader of the file sees, not what the generator meant.
struct School {
    // One class as read back: its name, its grade number and the lines of its own plan section, in
    // document order.
    struct Class {
        std::string name;
        int grade = 0;
        std::vector<PlanRecord> plan;
    };

    // Held by reference, so the document must outlive the School; positions() reads from it long
    // after construction.
    const ConditionDocument& document;
    WeekRecord week = WeekRecord::defaults();
    std::vector<Class> classes;
    std::vector<std::string> teachers;
    std::map<std::string, int> capacity; // -1 unlimited

    // Each class's plan comes from the class-plan section keyed by that class's name. Capacities
    // are keyed by venue name, so a repeated venue name keeps the last capacity read.
    explicit School(const ConditionDocument& doc) : document(doc) {
        week = WeekRecord::parse(*doc.singleLine(singletonSection(section::week)));
        for (const std::string& line : doc.sectionLines(singletonSection(section::className))) {
            const ClassRecord record = ClassRecord::parse(line);
            Class c{record.name(), record.grade(), {}};
            for (const std::string& planLine :
                 doc.sectionLines(entitySection(prefix::classPlan, c.name))) {
                c.plan.push_back(PlanRecord::parse(planLine));
            }
            classes.push_back(std::move(c));
        }
        for (const std::string& line : doc.sectionLines(singletonSection(section::teacher))) {
            teachers.push_back(TeacherRecord::parse(line).name());
        }
        for (const std::string& line : doc.sectionLines(singletonSection(section::venue))) {
            const VenueRecord venue = VenueRecord::parse(line);
            capacity[venue.name()] = venue.capacity();
        }
    }

    // Counts only morning and afternoon cells; with 5 days, 4 morning and 3 afternoon periods this
    // gives 5 * 7 = 35.
    int regularCells() const { return week.days() * (week.morning() + week.afternoon()); }
    // Periods in a day are numbered with early study first, then morning and afternoon, then
    // evening; with early 1, morning 4 and afternoon 3, the regular periods are 2 to 8.
    bool isRegular(int period) const {
        return period > week.early() && period <= week.early() + week.morning() + week.afternoon();
    }
    // True for periods 1 to early; with early 0, no period is early.
    bool isEarly(int period) const { return period <= week.early(); }
    // Everything past the last afternoon period; with the numbers above, period 9 onwards.
    bool isEvening(int period) const {
        return period > week.early() + week.morning() + week.afternoon();
    }

    // The positions an entity section marks with the value.
    std::set<std::string> positions(std::string_view prefix, const std::string& name,
                                    std::string_view value) const {
        // A set, so a position listed twice with the same value is counted once.
        std::set<std::string> found;
        for (const PositionItem& item :
             parsePositionItems(document.sectionLines(entitySection(prefix, name)))) {
            if (item.value == value) {
                found.insert(item.position);
            }
        }
        return found;
    }

    // Part is a pointer to one of the period predicates above, such as &School::isRegular; a text
    // that does not parse as a position adds nothing.
    template <typename Part> int countIn(const std::set<std::string>& texts, Part part) const {
        int n = 0;
        for (const std::string& text : texts) {
            const auto p = common::parsePosition(text);
            n += p && (this->*part)(p->period) ? 1 : 0;
        }
        return n;
    }
};

// A teacher's regular periods: a merged lesson is one lesson for both classes.
std::map<std::string, double> teacherLoads(const School& school) {
    std::map<std::string, double> loads;
    // Keys of the merged lessons already counted: the sorted class names followed by the course.
    std::set<std::vector<std::string>> mergedSeen;
    for (const School::Class& c : school.classes) {
        for (const PlanRecord& line : c.plan) {
            if (line.teacher().empty()) {
                continue;
            }
            // For class A planning maths merged with B, the key is {A, B, maths}; B's mirror line
            // builds the same key, the insert fails, and its periods are not added a second time.
            std::vector<std::string> merged = line.combinedClasses();
            if (!merged.empty()) {
                merged.push_back(c.name);
                std::sort(merged.begin(), merged.end());
                merged.push_back(line.course());
                if (!mergedSeen.insert(merged).second) {
                    continue;
                }
            }
            // Summed as doubles, so nothing is cut off here, unlike the integer venue demand
            // below.
            loads[line.teacher()] += line.weekly();
        }
    }
    return loads;
}

// Each class's planned periods must reach 90 percent of the regular cells and not exceed the cells
// left after the class's own forbidden regular positions; with 35 cells, that is between 31.5 and
// 35 minus the blocked count.
void expectPlansFillTheWeek(const School& school) {
    const int cells = school.regularCells();
    for (const School::Class& c : school.classes) {
        double planned = 0;
        for (const PlanRecord& line : c.plan) {
            planned += line.weekly();
        }
        // Only 不排 marks in regular periods reduce the room; blocked early or evening cells do not
        // count here.
        const int blocked = school.countIn(school.positions(prefix::classLimit, c.name, "不排"),
                                           &School::isRegular);
        EXPECT_GE(planned, 0.9 * cells) << c.name;
        EXPECT_LE(planned, cells - blocked) << c.name;
    }
}

// Each teacher must teach exactly one course and carry at most 18 regular periods, with at least
// 10 when fullBand is set. No teacher may carry more than the regular cells left after their own
// forbidden positions, with merged lessons counted once through teacherLoads.
void expectTeachersWithinReach(const School& school, bool fullBand) {
    std::map<std::string, std::set<std::string>> courses;
    for (const School::Class& c : school.classes) {
        for (const PlanRecord& line : c.plan) {
            if (!line.teacher().empty()) {
                courses[line.teacher()].insert(line.course());
            }
        }
    }
    // Compares counts only: the distinct teachers named in plans against the teacher records.
    EXPECT_EQ(courses.size(), school.teachers.size()) << "every teacher teaches, no stranger does";
    const std::map<std::string, double> loads = teacherLoads(school);
    for (const std::string& t : school.teachers) {
        // operator[] adds an empty set for a teacher with no plan line, which then fails here
        // rather than throwing.
        EXPECT_EQ(courses[t].size(), 1u) << t;
        // A teacher without counted lessons gets load 0 instead of an exception from at().
        const double load = loads.count(t) ? loads.at(t) : 0;
        EXPECT_LE(load, 18) << t;
        if (fullBand) {
            EXPECT_GE(load, 10) << t;
        }
        const int forbidden =
            school.countIn(school.positions(prefix::teacherLimit, t, "不排"), &School::isRegular);
        EXPECT_LE(load, school.regularCells() - forbidden) << t;
    }
    // Names are distinct and none hides in another, as the teaching groups' readers need.
    for (const std::string& a : school.teachers) {
        for (const std::string& b : school.teachers) {
            // Comparing addresses rather than text skips only a name against itself, so two equal
            // names in the list also fail, each being found in the other.
            if (&a != &b) {
                EXPECT_EQ(b.find(a), std::string::npos) << a << " in " << b;
            }
        }
    }
}

// Every venue named in a plan must exist, and a venue hosting a merged lesson must hold at least
// two classes at once. A limited venue's weekly demand must also fit its capacity times the
// regular cells.
void expectVenuesHoldTheirLessons(const School& school) {
    std::map<std::string, int> demand;
    for (const School::Class& c : school.classes) {
        for (const PlanRecord& line : c.plan) {
            if (line.venue().empty()) {
                continue;
            }
            // ASSERT leaves this helper at the first unknown venue, before at() below could throw.
            ASSERT_TRUE(school.capacity.count(line.venue())) << line.venue();
            // Weekly hours are cut to whole periods, and both classes of a merged lesson add their
            // share.
            demand[line.venue()] += static_cast<int>(line.weekly());
            // Both classes of a merged lesson are in the venue at once.
            if (!line.combinedClasses().empty() && school.capacity.at(line.venue()) > 0) {
                EXPECT_GE(school.capacity.at(line.venue()), 2) << c.name << " " << line.course();
            }
        }
    }
    for (const auto& [venue, periods] : demand) {
        const int capacity = school.capacity.at(venue);
        // Only positive capacities are bounded; unlimited (-1) and zero are skipped. A venue of
        // capacity 2 with 35 regular cells may take up to 70 periods.
        if (capacity > 0) {
            EXPECT_LE(periods, capacity * school.regularCells()) << venue;
        }
    }
}

// Early and evening study fit each class's open cells and each teacher's: a teacher in several
// classes is still one person per period.
void expectSelfStudyFits(const School& school) {
    // Whole-week totals of early and evening cells; 5 days with 1 early period give 5.
    const int early = school.week.days() * school.week.early();
    const int evening = school.week.days() * school.week.evening();
    std::map<std::string, int> teacherEarly;
    std::map<std::string, int> teacherEvening;
    std::map<std::string, std::set<std::string>> openEvening; // per teacher, over their classes
    for (const School::Class& c : school.classes) {
        const std::set<std::string> blocked = school.positions(prefix::classLimit, c.name, "不排");
        int classEarly = 0;
        int classEvening = 0;
        for (const PlanRecord& line : c.plan) {
            classEarly += line.earlyWeekly();
            classEvening += line.eveningWeekly();
            if (!line.teacher().empty()) {
                teacherEarly[line.teacher()] += line.earlyWeekly();
                teacherEvening[line.teacher()] += line.eveningWeekly();
                for (int d = 1; d <= school.week.days(); ++d) {
                    // The evening periods are the last evening() periods of the day; with 10
                    // periods per day and 2 evening periods, these are 9 and 10.
                    for (int p = school.week.periodsPerDay() - school.week.evening() + 1;
                         p <= school.week.periodsPerDay(); ++p) {
                        // A cell blocked for this class is left out, but it still counts if
                        // another of the teacher's classes leaves it open, since the set gathers
                        // the union.
                        if (!blocked.count(common::positionText(d, p))) {
                            openEvening[line.teacher()].insert(common::positionText(d, p));
                        }
                    }
                }
            }
        }
        // A class's early and evening study must fit the cells of that kind not blocked for it.
        EXPECT_LE(classEarly, early - school.countIn(blocked, &School::isEarly)) << c.name;
        EXPECT_LE(classEvening, evening - school.countIn(blocked, &School::isEvening)) << c.name;
    }
    for (const std::string& t : school.teachers) {
        const std::set<std::string> forbidden = school.positions(prefix::teacherLimit, t, "不排");
        // Early study is bounded by the teacher's own forbidden early cells only, not by their
        // classes' blocks.
        EXPECT_LE(teacherEarly[t], early - school.countIn(forbidden, &School::isEarly)) << t;
        // Evening room is the union of the classes' open evening cells, less the teacher's own
        // forbidden cells.
        int open = 0;
        for (const std::string& p : openEvening[t]) {
            open += forbidden.count(p) ? 0 : 1;
        }
        EXPECT_LE(teacherEvening[t], open) << t;
    }
}

// Runs engine initialisation on the document with dialogs that do not prompt. Success is required,
// with no message from either the result or the dialogs.
void expectEngineInitialisesSilently(const ConditionDocument& doc) {
    tabwright::engine::Engine engine;
    common::NonInteractiveDialogs dialogs;
    const tabwright::engine::InitResult result =
        tabwright::engine::initialise(engine, doc, dialogs);
    EXPECT_TRUE(result.ok) << result.message;
    // The streamed message is built only when the check fails, so front() is reached only on a
    // non-empty list.
    EXPECT_TRUE(result.messages.empty()) << result.messages.front();
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
}

// ---- The default schools of 12, 30 and 60 classes at every level ------------------------------

struct Size {
    Level level;
    // Classes in each grade; times the level's grade count this gives the 12, 30 or 60 in the
    // name, e.g. 2 x 6 primary grades or 4 x 3 junior grades.
    int classesPerGrade;
    // Names the case in test names and failure output.
    const char* name;
};

const Size kSizes[] = {
    {Level::Primary, 2, "Primary12"},  {Level::Primary, 5, "Primary30"},
    {Level::Primary, 10, "Primary60"}, {Level::Junior, 4, "Junior12"},
    {Level::Junior, 10, "Junior30"},   {Level::Junior, 20, "Junior60"},
    {Level::Senior, 4, "Senior12"},    {Level::Senior, 10, "Senior30"},
    {Level::Senior, 20, "Senior60"},
};

// googletest calls this to print a parameter, so failures show the size name instead of raw bytes.
void PrintTo(const Size& size, std::ostream* out) { *out << size.name; }

class DefaultSchool : public testing::TestWithParam<Size> {
protected:
    // Caches each generated document by size name for the whole run, so the tests of one size
    // share a single generation. std::map keeps references to its elements valid while later sizes
    // are added.
    static const ConditionDocument& document(const Size& size) {
        static std::map<std::string, ConditionDocument> cache;
        auto [it, added] = cache.try_emplace(size.name);
        if (added) {
            // The fixed seed 7 gives every test of a size the same school.
            it->second = generateSchool(SchoolSpec::forLevel(size.level, size.classesPerGrade, 7));
        }
        return it->second;
    }

    // doc is declared before school, so it is initialised first and the School reads a bound
    // document.
    const ConditionDocument& doc = document(GetParam());
    const School school{doc};
};

TEST_P(DefaultSchool, HasTheLevelsShapeAndNames) {
    const Size size = GetParam();
    // forLevel with only the level gives the level's default week, which the generated week must
    // match with 5 days.
    const SchoolSpec params = SchoolSpec::forLevel(size.level);
    EXPECT_EQ(school.week.format(),
              WeekRecord::make(5, params.early, params.morning, params.afternoon, params.evening)
                  .format());
    ASSERT_EQ(school.classes.size(), size_t(params.grades * size.classesPerGrade));
    const char* first = size.level == Level::Primary  ? "一年级(1)班"
                        : size.level == Level::Junior ? "初一(1)班"
                                                      : "高一(1)班";
    EXPECT_EQ(school.classes.front().name, first);
    EXPECT_EQ(school.classes.front().grade, size.level == Level::Primary  ? 1
                                            : size.level == Level::Junior ? 7
                                                                          : 10);
    if (size.level == Level::Senior) {
        // Index classesPerGrade + 2 is the third class of the second grade; this holds only if
        // classes are listed grade by grade.
        EXPECT_EQ(school.classes[size_t(size.classesPerGrade) + 2].name, "高二(3)班");
    }
}

TEST_P(DefaultSchool, PlansFillTheWeekAndTeachersCarryTenToEighteenPeriods) {
    expectPlansFillTheWeek(school);
    expectTeachersWithinReach(school, true);
}

TEST_P(DefaultSchool, SportsGroundIsAtLeastEightyPercentUsed) {
    expectVenuesHoldTheirLessons(school);
    // Sums the periods planned on the sports ground over all classes. They must reach 80 percent
    // of its capacity over the regular cells: with capacity 3 and 35 cells, at least 84.
    int demand = 0;
    for (const School::Class& c : school.classes) {
        for (const PlanRecord& line : c.plan) {
            if (line.venue() == "操场") {
                demand += static_cast<int>(line.weekly());
                // A forbidden cell of a course on the ground would shrink the room it has.
                EXPECT_TRUE(school.positions(prefix::courseLimit, line.course(), "不排").empty());
            }
        }
    }
    ASSERT_TRUE(school.capacity.count("操场"));
    EXPECT_GE(demand, 0.8 * school.capacity.at("操场") * school.regularCells());
}

TEST_P(DefaultSchool, CarriesEveryDemandingCondition) {
    const int days = school.week.days();
    // With early 1 and morning 4, the afternoon runs from period 6 to 6 + afternoon - 1.
    const int firstAfternoon = school.week.early() + school.week.morning() + 1;
    const int lastAfternoon = firstAfternoon + school.week.afternoon() - 1;

    // About a quarter of the teachers have every period of one afternoon forbidden.
    int afternoonOff = 0;
    bool teacherRatherNot = false;
    for (const std::string& t : school.teachers) {
        const std::set<std::string> forbidden = school.positions(prefix::teacherLimit, t, "不排");
        bool off = false;
        // A teacher is afternoon-off when, on some day, every afternoon period is forbidden; the
        // loop stops at the first such day.
        for (int d = 1; d <= days && !off; ++d) {
            off = true;
            for (int p = firstAfternoon; p <= lastAfternoon; ++p) {
                off = off && forbidden.count(common::positionText(d, p));
            }
        }
        afternoonOff += off ? 1 : 0;
        teacherRatherNot =
            teacherRatherNot || !school.positions(prefix::teacherLimit, t, "尽量不排").empty();
    }
    // The share must lie between 20 and 30 percent; 40 teachers would need 8 to 12 such teachers.
    const double share = double(afternoonOff) / double(school.teachers.size());
    EXPECT_GE(share, 0.2);
    EXPECT_LE(share, 0.3);
    EXPECT_TRUE(teacherRatherNot);
    EXPECT_FALSE(school.positions(prefix::courseLimit, "音乐", "不排").empty());
    EXPECT_FALSE(school.positions(prefix::courseLimit, "体育", "尽量不排").empty());

    std::set<int> gradesWithMergedPair;
    bool doubles = false;
    for (const School::Class& c : school.classes) {
        // One fixed class meeting, in a regular period, for a planned one-period course.
        const std::vector<PositionItem> fixed = parsePositionItems(
            school.document.sectionLines(entitySection(prefix::classFixed, c.name)));
        // Each class has exactly one fixed item, a 班会 in a regular period, and its plan has
        // exactly one 班会 line of one weekly period.
        ASSERT_EQ(fixed.size(), 1u) << c.name;
        EXPECT_EQ(fixed.front().value, "班会");
        const auto at = common::parsePosition(fixed.front().position);
        ASSERT_TRUE(at) << c.name;
        EXPECT_TRUE(school.isRegular(at->period)) << c.name;
        int meetings = 0;
        for (const PlanRecord& line : c.plan) {
            // Counted before the merged check below, because lines without a partner leave the
            // loop body early.
            meetings += line.course() == "班会" && line.weekly() == 1 ? 1 : 0;
            doubles = doubles ||
                      (line.doubleCount() == 1 && line.doubleLength() == 2 && line.weekly() >= 2);
            // Merged pairs: the same course, hours, teacher and venue on both sides, each
            // naming the other, within one grade.
            const std::vector<std::string> merged = line.combinedClasses();
            if (merged.empty()) {
                continue;
            }
            ASSERT_EQ(merged.size(), 1u) << c.name;
            const auto other = std::find_if(school.classes.begin(), school.classes.end(),
                                            [&](const auto& o) { return o.name == merged[0]; });
            ASSERT_NE(other, school.classes.end()) << merged[0];
            EXPECT_EQ(other->grade, c.grade);
            const auto mirror =
                std::find_if(other->plan.begin(), other->plan.end(),
                             [&](const PlanRecord& l) { return l.course() == line.course(); });
            ASSERT_NE(mirror, other->plan.end());
            // The partner must name exactly this class back, so each merge checked here is a pair,
            // not a chain.
            EXPECT_EQ(mirror->combinedClasses(), std::vector<std::string>{c.name});
            EXPECT_EQ(mirror->teacher(), line.teacher());
            EXPECT_FALSE(line.teacher().empty());
            EXPECT_EQ(mirror->weekly(), line.weekly());
            EXPECT_EQ(mirror->venue(), line.venue());
            gradesWithMergedPair.insert(c.grade);
        }
        EXPECT_EQ(meetings, 1) << c.name;
    }
    EXPECT_TRUE(doubles);
    EXPECT_FALSE(gradesWithMergedPair.empty());
}

TEST_P(DefaultSchool, EveryGradeRunsOneLinkedElective) {
    const std::vector<std::string> groups =
        school.document.sectionLines(singletonSection(section::linkedGroup));
    std::map<std::string, int> groupOfClass;
    std::set<int> grades;
    for (const std::string& group : groups) {
        const std::vector<std::string> lines =
            school.document.sectionLines(entitySection(prefix::linkedPlan, group));
        ASSERT_FALSE(lines.empty()) << group;
        std::set<int> groupGrades;
        for (const std::string& text : lines) {
            const LinkedMemberRecord member = LinkedMemberRecord::parse(text);
            // Every member must have the same period count as the group's first line.
            EXPECT_EQ(member.periods(), LinkedMemberRecord::parse(lines.front()).periods());
            EXPECT_EQ(member.text(LinkedMemberRecord::Doubles), "不连排");
            // The map serves as a set of classes; a second emplace of a class fails and reports it
            // as in two groups.
            EXPECT_TRUE(groupOfClass.emplace(member.className(), 0).second)
                << member.className() << " is in two groups";
            const auto c =
                std::find_if(school.classes.begin(), school.classes.end(),
                             [&](const auto& o) { return o.name == member.className(); });
            ASSERT_NE(c, school.classes.end()) << member.className();
            groupGrades.insert(c->grade);
            const auto line =
                std::find_if(c->plan.begin(), c->plan.end(),
                             [&](const PlanRecord& l) { return l.course() == member.course(); });
            ASSERT_NE(line, c->plan.end()) << member.course() << " not planned in " << c->name;
            EXPECT_EQ(line->weekly(), member.periods());
            EXPECT_EQ(line->teacher(), member.teacher());
            EXPECT_EQ(line->venue(), member.venue());
        }
        // All members of a group come from one grade.
        EXPECT_EQ(groupGrades.size(), 1u) << group;
        grades.insert(groupGrades.begin(), groupGrades.end());
    }
    // Every class is in some group. Distinct grades match the group count, which also equals the
    // level's grade count, so each grade runs exactly one group.
    EXPECT_EQ(groupOfClass.size(), school.classes.size());
    EXPECT_EQ(grades.size(), groups.size());
    EXPECT_EQ(groups.size(), size_t(SchoolSpec::forLevel(GetParam().level).grades));
}

TEST_P(DefaultSchool, SelfStudyIsPlannedAndFits) {
    expectSelfStudyFits(school);
    int early = 0;
    int evening = 0;
    for (const School::Class& c : school.classes) {
        for (const PlanRecord& line : c.plan) {
            early += line.earlyWeekly();
            evening += line.eveningWeekly();
        }
    }
    EXPECT_GT(early, 0);
    // Evening study appears exactly when the week has evening periods.
    EXPECT_EQ(evening > 0, school.week.evening() > 0);
}

TEST_P(DefaultSchool, EngineInitialisesWithoutAMessage) { expectEngineInitialisesSilently(doc); }

// Test instances are suffixed with the size name, such as Primary12.
INSTANTIATE_TEST_SUITE_P(Sizes, DefaultSchool, testing::ValuesIn(kSizes),
                         [](const auto& sized) { return std::string(sized.param.name); });

// ---- Seeds and unusual shapes -----------------------------------------------------------------

TEST(SchoolGenerator, SameSeedGivesTheSameFileAnotherSeedAnotherSchool) {
    // Serialises a generated 30-class junior school through formatTz, so a difference in content
    // or order shows in the bytes.
    const auto bytes = [](std::uint64_t seed) {
        return formatTz({generateSchool(SchoolSpec::forLevel(Level::Junior, 10, seed)).lines(),
                         std::nullopt})
            .bytes;
    };
    EXPECT_EQ(bytes(42), bytes(42));
    EXPECT_NE(bytes(42), bytes(43));
}

// Shapes away from the defaults: a single class, a six-day week with Saturday lessons, a short
// day without self-study, a primary school with a long afternoon. The plans still fill the week
// without overflowing it, and everything still fits.
TEST(SchoolGenerator, UnusualWeeksStillFitAndInitialise) {
    struct Case {
        const char* name;
        SchoolSpec params;
    };
    std::vector<Case> cases;
    // One grade of one class, the smallest school.
    SchoolSpec one = SchoolSpec::forLevel(Level::Junior, 1, 3);
    one.grades = 1;
    cases.push_back({"one class", one});
    SchoolSpec six = SchoolSpec::forLevel(Level::Senior, 6, 3);
    six.days = 6;
    cases.push_back({"six days", six});
    SchoolSpec shortDay = SchoolSpec::forLevel(Level::Junior, 5, 3);
    // Without early and evening study, 5 days of 4 + 2 periods give 30 regular cells.
    shortDay.early = 0;
    shortDay.evening = 0;
    shortDay.morning = 4;
    shortDay.afternoon = 2;
    cases.push_back({"short day", shortDay});
    SchoolSpec longAfternoon = SchoolSpec::forLevel(Level::Primary, 3, 3);
    longAfternoon.afternoon = 4;
    longAfternoon.evening = 1;
    cases.push_back({"long afternoon", longAfternoon});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConditionDocument doc = generateSchool(c.params);
        const School school(doc);
        expectPlansFillTheWeek(school);
        // The 10-period floor is not checked for these shapes; only the upper bounds apply.
        expectTeachersWithinReach(school, false);
        expectVenuesHoldTheirLessons(school);
        expectSelfStudyFits(school);
        expectEngineInitialisesSilently(doc);
    }
}

TEST(SchoolGenerator, RefusesParametersOutOfRange) {
    // Each bad spec starts from the junior defaults with one change applied.
    const auto with = [](auto change) {
        SchoolSpec params = SchoolSpec::forLevel(Level::Junior);
        change(params);
        return params;
    };
    const SchoolSpec bad[] = {
        with([](SchoolSpec& s) { s.grades = 0; }),
        with([](SchoolSpec& s) { s.grades = 4; }), // junior schools have three grades
        with([](SchoolSpec& s) { s.classesPerGrade = 0; }),
        with([](SchoolSpec& s) { s.classesPerGrade = 31; }),
        with([](SchoolSpec& s) { s.days = 8; }),
        with([](SchoolSpec& s) { s.morning = 2; }),
        with([](SchoolSpec& s) { s.evening = 7; }),
        // Weeks the level's courses cannot fill to 90%, or cannot fit into at all.
        with([](SchoolSpec& s) {
            // 7 days of 8 + 6 periods give 98 regular cells, which would need at least 88.2
            // planned periods.
            s.days = 7;
            s.morning = 8;
            s.afternoon = 6;
        }),
        with([](SchoolSpec& s) {
            // 5 days of 3 morning periods give only 15 regular cells.
            s.morning = 3;
            s.afternoon = 0;
        }),
    };
    for (const SchoolSpec& params : bad) {
        // Each spec must be refused with std::invalid_argument, not another exception type.
        EXPECT_THROW(generateSchool(params), std::invalid_argument);
    }
    SchoolSpec primary = SchoolSpec::forLevel(Level::Primary);
    EXPECT_NO_THROW(generateSchool(primary)); // six grades are fine for a primary school
}

} // namespace
