// What a full run must respect on every generated school, whatever the seed: no teacher or venue
// double-booked beyond a merged lesson or the venue's capacity, no "不排" position used, fixed
// lessons in place, no plan exceeded, merged lessons in parallel, double lessons adjacent, every
// lesson placed, and the same seed giving the same timetable.
#include "tools/schoolgen/school_generator.h"

#include "common/fields.h"
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/fet/fet_import.h"
#include "tabwright/document/sections/position_items.h"
#include "tabwright/engine/passes/linked_groups.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/rules/placement_rules.h"
#include "tabwright/engine/scheduler/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <map>
#include <set>

using namespace tabwright;
using namespace tabwright::engine;
using document::ConditionDocument;

namespace {

// Every "不排" position of the entity's limit section.
std::set<std::string> forbidden(const ConditionDocument& school, std::string_view prefix,
                                const std::string& name) {
    // A set, so a position named twice counts once; an entity without any "不排" item gives an empty
    // set, and contains() is then false everywhere.
    std::set<std::string> positions;
    for (const auto& item :
         document::parsePositionItems(school.sectionLines(document::entitySection(prefix, name)))) {
        // Only the exact value "不排" is collected; any other value at a position is ignored, so it
        // never fails the check.
        if (item.value == "不排") {
            positions.insert(item.position);
        }
    }
    return positions;
}

// Checks one scheduled school against its document in two passes. First, at each day and period,
// it checks every occupied cell against the "不排" positions and tallies teachers and venues to
// catch double bookings. Then, for each class, it compares lesson counts with the plan lines,
// merged classes, block lengths and fixed items. Failures are reported with the `what` label and
// the test carries on; the one exception is an unparsable fixed position, which ends the check.
void expectSound(const Engine& e, const ConditionDocument& school, const std::string& what) {
    const weekstructure& w = e.week;
    // Days and periods are 1-based, and periodcount() spans the whole day, early and evening
    // self-study included, as the plan checks below also assume.
    for (int d = 1; d <= w.daycount; ++d) {
        for (int p = 1; p <= w.periodcount(); ++p) {
            const std::string position = common::positionText(d, p);
            // These tallies are rebuilt for each position, so they only ever compare cells that
            // share the same day and period.
            std::map<std::string, std::set<std::string>> teacherLessons;
            std::map<std::string, int> teacherCells;
            std::map<std::string, std::vector<int>> teacherClasses;
            std::map<std::string, int> venueUse;
            for (std::size_t c = 0; c < e.classtable.size(); ++c) {
                const classsheetinfm& cell = *e.cell(static_cast<int>(c), {d, p});
                // Empty and blocked cells are skipped, so they count neither for a teacher nor for
                // a venue.
                if (!cell.occupied() || cell.status == cellstatus::blocked) {
                    continue;
                }
                const std::string& className = e.classtable[c].name;
                EXPECT_FALSE(
                    forbidden(school, document::prefix::classLimit, className).contains(position))
                    << what << " " << className << " " << position;
                // A cell can carry a second lesson, and both halves go through the same checks; a
                // half with an empty course is skipped.
                for (const auto& [course, teacher, venue] :
                     {std::tuple{cell.course, cell.teacher, cell.venue},
                      std::tuple{cell.secondCourse, cell.secondTeacher, cell.secondVenue}}) {
                    if (course.empty()) {
                        continue;
                    }
                    // A fixed lesson is exempt from its course's forbidden positions, though not
                    // from its class's or teacher's.
                    if (cell.status != cellstatus::fixed) {
                        EXPECT_FALSE(forbidden(school, document::prefix::courseLimit, course)
                                         .contains(position))
                            << what << " " << course << " " << position;
                    }
                    if (!teacher.empty()) {
                        // Counted per half: a teacher named in both halves of one cell reaches 2
                        // here.
                        ++teacherCells[teacher];
                        teacherLessons[teacher].insert(course);
                        teacherClasses[teacher].push_back(static_cast<int>(c));
                        EXPECT_FALSE(forbidden(school, document::prefix::teacherLimit, teacher)
                                         .contains(position))
                            << what << " " << teacher << " " << position;
                    }
                    if (!venue.empty()) {
                        ++venueUse[venue];
                    }
                }
            }
            // More than one cell for one teacher at one position is only allowed when every cell
            // has the same course and the classes are merged with each other.
            for (const auto& [teacher, cells] : teacherCells) {
                if (cells > 1) {
                    // Only a merged lesson puts a teacher in several classes at once.
                    EXPECT_EQ(teacherLessons[teacher].size(), 1u)
                        << what << " " << teacher << " " << position;
                    // ... and only classes merged for that line.
                    const std::vector<int>& classes = teacherClasses[teacher];
                    // The set was just expected to hold one course, so begin() takes that course;
                    // if it held more, the alphabetically first one is used.
                    const std::string& course = *teacherLessons[teacher].begin();
                    for (int a : classes) {
                        // planLine gives the class's line index for the course, and planLineOf
                        // turns it into a pointer; with no such line the pointer is null and this
                        // class's comparisons are skipped.
                        const classplaninfm* line = e.planLineOf(a, e.planLine(a, course));
                        for (int b : classes) {
                            // The a == b test also covers a teacher found in both halves of the
                            // same class, since that class index is then pushed twice.
                            if (a == b || !line) {
                                continue;
                            }
                            const std::string& other =
                                e.classtable[static_cast<std::size_t>(b)].name;
                            // The check is pairwise and directional: if class A lists B but B does
                            // not list A, it fails from B's side.
                            EXPECT_NE(std::find(line->mergedClasses.begin(),
                                                line->mergedClasses.end(), other),
                                      line->mergedClasses.end())
                                << what << " " << teacher << " " << position << " " << other;
                        }
                    }
                }
            }
            for (const auto& [venue, used] : venueUse) {
                const int v = e.venueIndex(venue);
                // A venue with a negative index or a negative capacity is not checked for overuse.
                if (v >= 0 && e.groundtable[static_cast<std::size_t>(v)].capacity >= 0) {
                    EXPECT_LE(used, e.groundtable[static_cast<std::size_t>(v)].capacity)
                        << what << " " << venue << " " << position;
                }
            }
        }
    }
    for (std::size_t c = 0; c < e.classtable.size(); ++c) {
        const int k = static_cast<int>(c);
        const std::string& className = e.classtable[c].name;
        for (const classplaninfm& line : e.classplantable[c].lines) {
            // Regular periods may reach weekly plus one half when hasHalf is set; for example,
            // weekly 3 with a half lesson allows a count of up to 3.5.
            EXPECT_LE(
                e.countLessons(k, line.course, 1, w.daycount, w.firstMorning(), w.lastAfternoon()),
                line.weekly + (line.hasHalf ? 0.5 : 0.0))
                << what << " " << className << " " << line.course;
            // Early self-study is periods 1 to earlycount, and evening self-study runs from
            // firstEvening() to the last period; each has its own plan number.
            EXPECT_LE(e.countLessons(k, line.course, 1, w.daycount, 1, w.earlycount),
                      line.earlyWeekly);
            EXPECT_LE(
                e.countLessons(k, line.course, 1, w.daycount, w.firstEvening(), w.periodcount()),
                line.eveningWeekly);
            // Merged lessons stand at the same positions in every merged class.
            for (const std::string& merged : line.mergedClasses) {
                // Only regular periods are compared, and only the other class's first course is
                // looked at.
                const int other = e.classIndex(merged);
                for (int d = 1; d <= w.daycount; ++d) {
                    for (int p = w.firstMorning(); p <= w.lastAfternoon(); ++p) {
                        const classsheetinfm& mine = *e.cell(k, {d, p});
                        if (mine.occupied() && mine.course == line.course) {
                            EXPECT_EQ(e.cell(other, {d, p})->course, line.course)
                                << what << " " << className << "/" << merged << " " << d << "."
                                << p;
                        }
                    }
                }
            }
            // Lessons of a block course in one part of a day stand side by side.
            if (line.linkLimit == DoubleLimit::Blocks && line.linkType == DoubleType::Consecutive) {
                // The span from the first to the last period of the course in a day part must fit
                // in linkLength. Gaps count: lessons at periods 2 and 4 span 3, so a linkLength of
                // 2 fails.
                for (int d = 1; d <= w.daycount; ++d) {
                    for (const DayPart part : {DayPart::Morning, DayPart::Afternoon}) {
                        std::vector<int> periods;
                        for (int p = w.firstPeriod(part); p <= w.lastPeriod(part); ++p) {
                            const classsheetinfm& cell = *e.cell(k, {d, p});
                            if (cell.occupied() && cell.course == line.course) {
                                periods.push_back(p);
                            }
                        }
                        if (periods.size() > 1) {
                            EXPECT_LE(periods.back() - periods.front() + 1, line.linkLength)
                                << what << " " << className << " " << line.course << " day " << d;
                        }
                    }
                }
            }
        }
        // Lessons fixed in advance are where they were fixed.
        for (const auto& item : document::parsePositionItems(school.sectionLines(
                 document::entitySection(document::prefix::classFixed, className)))) {
            // parsePosition yields an empty optional for text it cannot read, and ASSERT_TRUE then
            // returns from expectSound without running the remaining checks.
            const auto p = common::parsePosition(item.position);
            ASSERT_TRUE(p);
            const classsheetinfm& cell = *e.cell(k, *p);
            EXPECT_EQ(cell.status, cellstatus::fixed)
                << what << " " << className << " " << item.position;
            // A fixed item is satisfied by either half of the cell.
            EXPECT_TRUE(cell.course == item.value || cell.secondCourse == item.value)
                << what << " " << className << " " << item.position;
        }
    }
}

// The share of planned lessons that were placed. For example, with 200 lessons needed and 3
// missing, the result is 1 - 3/200 = 0.985; a school that plans nothing counts as fully placed.
double placedShare(const Engine& e) {
    double needed = 0;
    ReportResult missing;
    classUnplacedReport(e, missing);
    double open = 0;
    for (std::size_t c = 0; c < e.classplantable.size(); ++c) {
        for (const classplaninfm& line : e.classplantable[c].lines) {
            // The total planned lessons for the class: regular lessons (plus a half where set),
            // early self-study and evening self-study.
            needed +=
                line.weekly + (line.hasHalf ? 0.5 : 0.0) + line.earlyWeekly + line.eveningWeekly;
        }
        const ClassMissing m = missingLessons(e, static_cast<int>(c));
        // The missing counts of all three parts of the day add up against that total.
        for (const auto* list : {&m.early, &m.regular, &m.evening}) {
            for (const MissingLessons& entry : *list) {
                open += entry.missing;
            }
        }
    }
    return needed > 0 ? 1 - open / needed : 1;
}

// Runs N22Click, the full run, on a fresh engine with dialogs that never ask, silent progress and
// a random source seeded from the argument; the filled engine is returned by value.
Engine schedule(const ConditionDocument& school, std::uint64_t seed) {
    Engine e;
    common::NonInteractiveDialogs dialogs;
    common::SilentProgress progress;
    common::RandomSource random(seed);
    SchedulingCommands(e, school, dialogs, progress, random, {}).N22Click();
    return e;
}

// A teacher's day or morning over a maximum the school set is a hard fault. (The automatic
// maxima are wishes the passes themselves weigh against other rules; the search lists the ones it
// breaks, which the search's own tests check.)
void expectSetDayMaximaKept(Engine& e, const ConditionDocument& school, const std::string& what) {
    // A maximum of -1 means none is set, and such a teacher is skipped; teacherDayLessons gives
    // the teacher's morning and afternoon lesson counts for one day.
    PlacementRules rules(e, school);
    for (std::size_t t = 0; t < e.teachertable.size(); ++t) {
        const teacherinfm& teacher = e.teachertable[t];
        for (int d = 1; d <= e.week.daycount; ++d) {
            const auto [morning, afternoon] = rules.teacherDayLessons(static_cast<int>(t), d);
            if (teacher.maxPerDay != -1) {
                EXPECT_LE(morning + afternoon, teacher.maxPerDay)
                    << what << " " << teacher.name << " day " << d;
            }
            if (teacher.maxPerMorning != -1) {
                EXPECT_LE(morning, teacher.maxPerMorning)
                    << what << " " << teacher.name << " day " << d;
            }
        }
    }
}

} // namespace

// Each case picks a level, a class count per grade and seeds. Every school is scheduled twice with
// its seed, so determinism is checked together with soundness and completeness.
TEST(SchedulingProperties, GeneratedSchoolsAreScheduledSoundlyAndNearlyCompletely) {
    using Level = tools::SchoolSpec::Level;
    struct Case {
        Level level;
        int perGrade;
        std::vector<std::uint64_t> seeds;
    };
    const Case cases[] = {
        {Level::Junior, 4, {1, 2, 3, 4}}, {Level::Junior, 10, {1, 2}}, {Level::Junior, 20, {1}},
        {Level::Primary, 2, {1, 2, 3}},   {Level::Primary, 5, {1}},    {Level::Senior, 4, {1, 2}},
    };
    for (const Case& c : cases) {
        for (std::uint64_t seed : c.seeds) {
            const ConditionDocument school =
                tools::generateSchool(tools::SchoolSpec::forLevel(c.level, c.perGrade, seed));
            // The label shows the level as its enum value, following the declared order: Primary
            // 0, Junior 1, Senior 2. A junior school of 4 classes per grade with seed 2 reads
            // "level 1 x4 seed 2".
            const std::string what = "level " + std::to_string(static_cast<int>(c.level)) + " x" +
                                     std::to_string(c.perGrade) + " seed " + std::to_string(seed);
            const Engine first = schedule(school, seed);
            expectSound(first, school, what);
            // The search stage leaves no lesson out, self-study included.
            EXPECT_EQ(placedShare(first), 1.0) << what;
            // The repeat run uses a new Engine and a new random source, so equal timetables show
            // that the result depends only on the document and the seed.
            const Engine again = schedule(school, seed);
            EXPECT_EQ(again.timetable, first.timetable) << what;
        }
    }
}

TEST(SchedulingProperties, PartialCommandsKeepTheLinkedGroupsWhole) {
    const ConditionDocument school =
        tools::generateSchool(tools::SchoolSpec::forLevel(tools::SchoolSpec::Level::Junior, 4, 7));
    // The full run gives the reference: the linked groups read from it, and the count of positions
    // each group holds.
    const Engine full = schedule(school, 7);
    const std::vector<LinkedGroup> groups = readLinkedGroups(full, school);
    ASSERT_FALSE(groups.empty());
    // Returns one count per group, in the order of groups, so comparing two results compares the
    // groups one by one.
    auto held = [&](const Engine& e) {
        std::vector<std::size_t> counts;
        for (const LinkedGroup& group : groups) {
            counts.push_back(heldPositions(e, group).size());
        }
        return counts;
    };
    const std::vector<std::size_t> whole = held(full);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // After the full run, every group holds exactly as many positions as its periods ask for.
        EXPECT_EQ(static_cast<int>(whole[g]), groups[g].periods) << groups[g].name;
    }
    // The first member of the first group supplies a class name and that line's teacher, which
    // serve as dialog choices for the commands that ask for one.
    const LinkedMember& first = groups[0].members[0];
    const std::string member = full.classtable[static_cast<std::size_t>(first.classIndex)].name;
    const std::string teacher = full.planLineOf(first.classIndex, first.lineIndex)->teacher;
    using Handler = RunSummary (SchedulingCommands::*)();
    struct Case {
        const char* name;
        Handler handler;
        std::vector<std::string> choices;
        bool fromEmpty; // the timetable starts empty: the groups are scheduled, not restored
    };
    const Case cases[] = {
        {"N23", &SchedulingCommands::N23Click, {member}, false},
        {"N61", &SchedulingCommands::N61Click, {member}, false},
        {"N60", &SchedulingCommands::N60Click, {}, false},
        {"N60 on an empty timetable", &SchedulingCommands::N60Click, {}, true},
        {"XZBFJS", &SchedulingCommands::XZBFJSClick, {teacher}, false},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy of the full timetable, so one command's changes never
        // reach the next case.
        Engine e = full;
        if (c.fromEmpty) {
            for (std::size_t k = 0; k < e.classtable.size(); ++k) {
                e.clearClass(static_cast<int>(k));
            }
        }
        common::testing::ScriptedDialogs dialogs;
        // A choice is queued only for the commands that ask for a class or a teacher.
        if (!c.choices.empty()) {
            dialogs.queueChoice(c.choices);
        }
        dialogs.queueAnswer(common::Answer::No); // the course feature question, where asked
        common::SilentProgress progress;
        // A seed different from the full run's, so the groups must stay whole under a different
        // random sequence too.
        common::RandomSource random(8);
        (SchedulingCommands(e, school, dialogs, progress, random, {}).*c.handler)();
        EXPECT_EQ(held(e), whole) << c.name;
        // No dialog the command showed may contain the text "关联组".
        for (const std::string& text : dialogs.shownTexts()) {
            EXPECT_EQ(text.find("关联组"), std::string::npos) << c.name << ": " << text;
        }
        expectSound(e, school, c.name);
    }
}

// Real schools, imported from the peer's example files when they are installed: the same
// soundness, every lesson placed, and the same timetable again from the same seed.
TEST(SchedulingProperties, ImportedSchoolsAreScheduledSoundlyCompletelyAndRepeatably) {
    const std::filesystem::path examples = "/usr/share/doc/fet-data/examples/FET-5-official";
    // The test is skipped, not failed, when the example files are missing.
    if (!std::filesystem::exists(examples)) {
        GTEST_SKIP() << "the peer's example files are not installed";
    }
    for (const char* file :
         {"Denmark/small-school.fet", "anonymous/1/2008/anonymous-1-2008.fet",
          "Bulgaria/Lom_high_school_2007-2008.fet", "Germany/DGS-Pro/dgspro200809.fet",
          // a teacher of two days a week at two lessons a day
          "Algeria/Faculte-SNV-BBA/SNV-BBA-2019-2020-S1-VF.fet",
          // several split activities of one subject in a class
          "Hong-Kong/secondary-school-1/Yew-Chung-Intl-School/2008-09-difficult.fet",
          // teachers open on too few days for the automatic day maxima
          "Indonesia/TelPolytech-Bandung/2010-2011/TelPolytech_odd.fet"}) {
        const document::FetImport imported = document::importFetFile(examples / file);
        // content is empty when the import fails, and the importer's error is then printed with
        // the file name.
        ASSERT_TRUE(imported.content) << file << ": " << imported.error;
        const ConditionDocument school(imported.content->conditionLines);
        Engine first = schedule(school, 1);
        expectSound(first, school, file);
        // Only the imported schools go through the check of the day maxima they set.
        expectSetDayMaximaKept(first, school, file);
        EXPECT_EQ(placedShare(first), 1.0) << file;
        const Engine again = schedule(school, 1);
        EXPECT_EQ(again.timetable, first.timetable) << file;
    }
}
