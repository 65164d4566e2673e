/*
 * Builds anomaly reports over a filled timetable by reading the engine's class sheets and plans.
 * Each report gathers Chinese message lines for one teacher, venue or class and passes them to
 * addBlock. addBlock records the name and wraps the lines between name@begin@ and name@end@
 * markers, and writes nothing for an empty list. Teacher and course loads go through teacherShare
 * and courseShare, where a cell shared by two courses counts half. Missing lessons are computed
 * per plan line by missingLessons and flattened by missingLessonRecords, which feeds both unplaced
 * reports. lessonCounts totals the needed and placed lessons per day part.
 */
#include "tabwright/engine/reports/anomaly_reports.h"

#include "common/fields.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/values.h"

#include <algorithm>
#include <cmath>

namespace tabwright::engine {

using common::decimalText;

namespace {

// Days 1 to 7 take their name from the dayNames table; any other number is written as digits, so 9
// gives "9".
std::string dayName(int day) {
    return day >= 1 && day <= 7
               ? std::string(document::values::dayNames[static_cast<std::size_t>(day - 1)])
               : std::to_string(day);
}

// Skipping empty lists keeps names and begin/end blocks one to one.
void addBlock(ReportResult& out, const std::string& name, const std::vector<std::string>& lines) {
    if (lines.empty()) {
        return;
    }
    out.names.push_back(name);
    out.details.push_back(name + "@begin@");
    out.details.insert(out.details.end(), lines.begin(), lines.end());
    out.details.push_back(name + "@end@");
}

// Returns the teacher's part of a cell. The primary teacher counts 1 when there is no second
// course and 0.5 when there is. The second teacher counts 1 only when no primary teacher is named.
double teacherShare(const classsheetinfm& cell, const std::string& teacher) {
    if (!cell.occupied()) {
        return 0;
    }
    if (cell.teacher == teacher) {
        return cell.secondCourse.empty() ? 1 : 0.5;
    }
    if (cell.secondTeacher == teacher) {
        return cell.teacher.empty() ? 1 : 0.5;
    }
    return 0;
}

// Returns the same split for a course: 1 when it stands alone, 0.5 when it shares the cell with
// another course, and 0 for an empty cell.
double courseShare(const classsheetinfm& cell, const std::string& course) {
    if (!cell.occupied()) {
        return 0;
    }
    if (cell.course == course) {
        return cell.secondCourse.empty() ? 1 : 0.5;
    }
    if (cell.secondCourse == course) {
        return cell.course.empty() ? 1 : 0.5;
    }
    return 0;
}

// The teacher's classes once each by name, in assignment order.
std::vector<int> classesByName(const Engine& engine, const teacherrenkeinfm& load) {
    std::vector<std::string> names;
    std::vector<int> classes;
    for (const teacherrenke& a : load.assignments) {
        if (std::find(names.begin(), names.end(), a.className) == names.end()) {
            names.push_back(a.className);
            classes.push_back(engine.classIndex(a.className));
        }
    }
    return classes;
}

// Splits each limit line on '|' and keeps items whose tag before the last colon equals ratherNot.
// The text after that colon is returned unparsed, and because rfind is used the tag itself may
// contain colons.
std::vector<std::string> avoidPositions(const std::vector<std::string>& limits) {
    std::vector<std::string> positions;
    for (const std::string& line : limits) {
        for (const std::string& item : common::split(line, '|')) {
            const std::size_t colon = item.rfind(':');
            if (colon != std::string::npos &&
                item.substr(0, colon) == document::values::ratherNot) {
                positions.push_back(item.substr(colon + 1));
            }
        }
    }
    return positions;
}

} // namespace

// Adds the teacher's share over every day and period of the day part in each of the teacher's
// classes. For example, 12 full lessons and 2 shared ones give 13, which is reported for a
// threshold of 13.
void dayPartLoadReport(const Engine& engine, DayPart part, int threshold, ReportResult& out) {
    const weekstructure& week = engine.week;
    const int first = week.firstPeriod(part);
    const int last = week.lastPeriod(part);
    for (const teacherrenkeinfm& load : engine.teacherloadtable) {
        double sum = 0;
        for (int c : classesByName(engine, load)) {
            for (int d = 1; d <= week.daycount; ++d) {
                for (int p = first; p <= last; ++p) {
                    if (const classsheetinfm* cell = engine.cell(c, {d, p})) {
                        sum += teacherShare(*cell, load.name);
                    }
                }
            }
        }
        if (sum >= threshold) {
            addBlock(out, load.name,
                     {(part == DayPart::Morning ? "该教师在上午安排了 " : "该教师在下午安排了 ") +
                      decimalText(sum) + " 节课程"});
        }
    }
}

// For each position a venue would rather avoid, lists every class that uses the venue there. The
// first venue slot is checked before the second, and positions that fail to parse are skipped.
void venueAvoidReport(const Engine& engine, ReportResult& out) {
    for (const groundinfm& venue : engine.groundtable) {
        std::vector<std::string> lines;
        for (const std::string& position : avoidPositions(venue.limits)) {
            const auto p = common::parsePosition(position);
            if (!p) {
                continue;
            }
            for (std::size_t c = 0; c < engine.classtable.size(); ++c) {
                const classsheetinfm* cell = engine.cell(static_cast<int>(c), *p);
                if (!cell) {
                    continue;
                }
                const std::string& className = engine.classtable[c].name;
                if (cell->venue == venue.name) {
                    lines.push_back("该场地在 " + dayName(p->day) + " " +
                                    engine.week.periodName(p->period) + ",安排了 " + className +
                                    " 班的" + cell->course + " 课程");
                } else if (cell->secondVenue == venue.name) {
                    lines.push_back("该场地在 " + dayName(p->day) + " " +
                                    engine.week.periodName(p->period) + ",安排了" + className +
                                    " 班的 " + cell->secondCourse + " 课程");
                }
            }
        }
        addBlock(out, venue.name, lines);
    }
}

// Limits are taken from teachertable at the same index as the load, and a teacher without an entry
// has no positions. A line is written when the assignment's course stands at an avoided position,
// matched by course rather than by teacher name.
void teacherAvoidReport(const Engine& engine, ReportResult& out) {
    for (std::size_t t = 0; t < engine.teacherloadtable.size(); ++t) {
        const teacherrenkeinfm& load = engine.teacherloadtable[t];
        std::vector<std::string> lines;
        const std::vector<std::string> limits = t < engine.teachertable.size()
                                                    ? engine.teachertable[t].limits
                                                    : std::vector<std::string>{};
        for (const std::string& position : avoidPositions(limits)) {
            const auto p = common::parsePosition(position);
            if (!p) {
                continue;
            }
            for (const teacherrenke& a : load.assignments) {
                const classsheetinfm* cell = engine.cell(a.classIndex, *p);
                if (!cell) {
                    continue;
                }
                const std::string prefix = "该教师在 " + dayName(p->day) + " " +
                                           engine.week.periodName(p->period) + "," + a.className +
                                           " 班，安排了 ";
                if (cell->course == a.course) {
                    lines.push_back(prefix + cell->course + " 课程");
                } else if (cell->secondCourse == a.course) {
                    lines.push_back(prefix + cell->secondCourse + " 课程");
                }
            }
        }
        addBlock(out, load.name, lines);
    }
}

// First collects the days on which the teacher has the last morning period in any class. Then, for
// each such day, it writes one line per class where the teacher also has the first afternoon
// period, so two classes on one day give two lines.
void noonAdjacencyReport(const Engine& engine, ReportResult& out) {
    const weekstructure& week = engine.week;
    if (week.afternooncount < 1 || week.morningcount < 1) {
        return; // no afternoon follows the morning
    }
    const int last = week.lastMorning();
    const int first = week.firstAfternoon();
    for (const teacherrenkeinfm& load : engine.teacherloadtable) {
        std::vector<int> classes;
        for (const teacherrenke& a : load.assignments) {
            if (std::find(classes.begin(), classes.end(), a.classIndex) == classes.end()) {
                classes.push_back(a.classIndex);
            }
        }
        auto teaches = [&](int c, int d, int p) {
            const classsheetinfm* cell = engine.cell(c, {d, p});
            return cell && (cell->teacher == load.name || cell->secondTeacher == load.name);
        };
        std::vector<int> days;
        for (int c : classes) {
            for (int d = 1; d <= week.daycount; ++d) {
                if (teaches(c, d, last) && std::find(days.begin(), days.end(), d) == days.end()) {
                    days.push_back(d);
                }
            }
        }
        std::vector<std::string> lines;
        for (int d : days) {
            for (int c : classes) {
                if (teaches(c, d, first)) {
                    lines.push_back("该教师在 " + dayName(d) + " 上午末节、首节连排！");
                }
            }
        }
        addBlock(out, load.name, lines);
    }
}

// k is a zero-based period of the whole day and the cell is read at k + 1. The part word and
// number within the part follow from the counts. For example, with e=1, m=4 and a=4, k=3 is
// morning period 3 and k=6 is afternoon period 2. A k outside the day writes nothing.
void periodOverloadReport(const Engine& engine, int k, double threshold, ReportResult& out) {
    const weekstructure& week = engine.week;
    const int e = week.earlycount;
    const int m = week.morningcount;
    const int a = week.afternooncount;
    std::string word;
    int n = 0;
    if (k < 0 || k >= week.periodcount()) {
        return;
    }
    if (k < e) {
        word = "早自习";
        n = k + 1;
    } else if (k < e + m) {
        word = "上午";
        n = k - e + 1;
    } else if (k < e + m + a) {
        word = "下午";
        n = k - e - m + 1;
    } else {
        word = "晚自习";
        n = k - e - m - a + 1;
    }
    for (const teacherrenkeinfm& load : engine.teacherloadtable) {
        double sum = 0;
        for (int c : classesByName(engine, load)) {
            for (int d = 1; d <= week.daycount; ++d) {
                if (const classsheetinfm* cell = engine.cell(c, {d, k + 1})) {
                    sum += teacherShare(*cell, load.name);
                }
            }
        }
        if (sum >= threshold) {
            addBlock(out, load.name,
                     {"该教师在" + word + "第：" + std::to_string(n) + " 节，安排了 " +
                      decimalText(sum) + " 节课程"});
        }
    }
}

// For each sameProgress course the teacher gives in at least two classes, compares the lessons of
// days 1..day in each class from day 2 onward. The first gap larger than one between the leading
// class (the first maximum) and another class is reported, and then checking of that course stops.
// For example, 3 lessons against 1.5 by day 3 is reported.
void sameProgressReport(const Engine& engine, ReportResult& out) {
    const weekstructure& week = engine.week;
    for (const teacherrenkeinfm& load : engine.teacherloadtable) {
        std::vector<std::string> courses;
        for (const teacherrenke& a : load.assignments) {
            if (a.courseIndex >= 0 &&
                engine.coursetable[static_cast<std::size_t>(a.courseIndex)].sameProgress &&
                std::find(courses.begin(), courses.end(), a.course) == courses.end()) {
                courses.push_back(a.course);
            }
        }
        std::vector<std::string> lines;
        for (const std::string& course : courses) {
            std::vector<int> classes;
            for (const teacherrenke& a : load.assignments) {
                if (a.course == course && a.classIndex >= 0) {
                    classes.push_back(a.classIndex);
                }
            }
            if (classes.size() < 2) {
                continue;
            }
            bool written = false;
            for (int day = 2; day <= week.daycount && !written; ++day) {
                std::vector<double> counts;
                for (int c : classes) {
                    counts.push_back(engine.countLessons(c, course, 1, day, 1, week.periodcount()));
                }
                const std::size_t lead = static_cast<std::size_t>(
                    std::max_element(counts.begin(), counts.end()) - counts.begin());
                for (std::size_t i = 0; i < classes.size(); ++i) {
                    if (counts[lead] - counts[i] > 1) {
                        lines.push_back(
                            "到 " + dayName(day) + " 为止，<" +
                            engine.classtable[static_cast<std::size_t>(classes[lead])].name +
                            ">班安排了 " + decimalText(counts[lead]) + "节 " + course + " 课，而<" +
                            engine.classtable[static_cast<std::size_t>(classes[i])].name +
                            ">班，仅安排了 " + decimalText(counts[i]) + " 节 " + course + " 课！");
                        written = true;
                        break;
                    }
                }
            }
        }
        addBlock(out, load.name, lines);
    }
}

// The weekly total takes, for each assignment, the first plan line with the matching course index,
// counting early and evening lessons too. Days whose course count differs from the average by at
// least threshold are listed. For example, a total of 15 over 5 days gives 3, so a day with 5 is
// listed at threshold 2. The average line goes in front.
void unevenLoadReport(const Engine& engine, double threshold, ReportResult& out) {
    const weekstructure& week = engine.week;
    for (const teacherrenkeinfm& load : engine.teacherloadtable) {
        double total = 0;
        for (const teacherrenke& a : load.assignments) {
            if (a.classIndex < 0 ||
                a.classIndex >= static_cast<int>(engine.classplantable.size())) {
                continue;
            }
            for (const classplaninfm& line :
                 engine.classplantable[static_cast<std::size_t>(a.classIndex)].lines) {
                if (line.courseIndex == a.courseIndex) {
                    total += line.weekly + line.earlyWeekly + line.eveningWeekly;
                    break;
                }
            }
        }
        const double average = week.daycount > 0 ? total / week.daycount : 0;
        std::vector<std::string> days;
        for (int d = 1; d <= week.daycount; ++d) {
            double count = 0;
            for (const teacherrenke& a : load.assignments) {
                for (int p = 1; p <= week.periodcount(); ++p) {
                    if (const classsheetinfm* cell = engine.cell(a.classIndex, {d, p})) {
                        count += courseShare(*cell, a.course);
                    }
                }
            }
            if (std::abs(count - average) >= threshold) {
                days.push_back("该教师在 " + dayName(d) + " 安排了 " + decimalText(count) +
                               " 节课");
            }
        }
        if (!days.empty()) {
            days.insert(days.begin(), "该教师每天平均课时为： " + decimalText(average) + " 节");
            addBlock(out, load.name, days);
        }
    }
}

// Builds one text line per teacher listing, for each assignment, the missing early, regular and
// evening lessons. The class phrase opens only the first part written, and later parts start with
// "班". Assignments whose course has no plan line in the class are skipped.
void teacherUnplacedReport(const Engine& engine, ReportResult& out) {
    const std::vector<MissingLesson> records = missingLessonRecords(engine);
    // The first record of the class, part and course: a class teaching a course on two lines
    // counts it once, as its first line.
    auto missingOf = [&](const std::string& className, DayPart part, const std::string& course) {
        for (const MissingLesson& m : records) {
            if (m.className == className && m.part == part && m.course == course) {
                return m.count;
            }
        }
        return 0.0;
    };
    for (std::size_t t = 0; t < engine.teachertable.size() && t < engine.teacherloadtable.size();
         ++t) {
        std::string text;
        for (const teacherrenke& a : engine.teacherloadtable[t].assignments) {
            if (!engine.planLineOf(a.classIndex, engine.planLine(a.classIndex, a.course))) {
                continue;
            }
            std::string early;
            std::string regular;
            std::string evening;
            if (const double missing = missingOf(a.className, DayPart::Early, a.course);
                missing > 0) {
                early = document::classPhrase(a.className) + "早自习:" + a.course +
                        decimalText(missing) + "节; ";
            }
            if (const double missing = missingOf(a.className, DayPart::Regular, a.course);
                missing > 0) {
                regular = (early.empty() ? document::classPhrase(a.className) : std::string("班")) +
                          "上下午:" + a.course + " " + decimalText(missing) + "节; ";
            }
            if (const double missing = missingOf(a.className, DayPart::Evening, a.course);
                missing > 0) {
                evening = (early.empty() && regular.empty() ? document::classPhrase(a.className)
                                                            : std::string("班")) +
                          "晚自习:" + a.course + " " + decimalText(missing) + "节; ";
            }
            text += early + regular + evening;
        }
        if (!text.empty()) {
            addBlock(out, engine.teachertable[t].name, {text});
        }
    }
}

// Per plan line, missing equals planned minus placed. Early lessons are checked only when
// earlyWeekly > 0, and evening lessons only when eveningWeekly > 0. Regular lessons are always
// checked from the first morning to the last afternoon period, adding 0.5 for a half lesson:
// weekly 4 with a half and 3.5 placed leaves 1. Only positive values are kept, and a class index
// out of range returns an empty result.
ClassMissing missingLessons(const Engine& engine, int c) {
    ClassMissing result;
    const weekstructure& week = engine.week;
    if (c < 0 || c >= static_cast<int>(engine.classplantable.size())) {
        return result;
    }
    const auto& lines = engine.classplantable[static_cast<std::size_t>(c)].lines;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const classplaninfm& line = lines[l];
        const int index = static_cast<int>(l);
        if (line.earlyWeekly > 0) {
            const double missing =
                line.earlyWeekly -
                engine.countLessons(c, line.course, 1, week.daycount, 1, week.earlycount);
            if (missing > 0) {
                result.early.push_back({index, missing});
            }
        }
        const double regular = engine.countLessons(c, line.course, 1, week.daycount,
                                                   week.firstMorning(), week.lastAfternoon());
        const double missing = line.hasHalf ? line.weekly + 0.5 - regular : line.weekly - regular;
        if (missing > 0) {
            result.regular.push_back({index, missing});
        }
        if (line.eveningWeekly > 0) {
            const double evening =
                line.eveningWeekly - engine.countLessons(c, line.course, 1, week.daycount,
                                                         week.firstEvening(), week.periodcount());
            if (evening > 0) {
                result.evening.push_back({index, evening});
            }
        }
    }
    return result;
}

// Records run in class order, then early, regular and evening, then plan-line order.
// classUnplacedReport relies on each class's records being contiguous. Only classes present in
// both the timetable and the class plans are walked.
std::vector<MissingLesson> missingLessonRecords(const Engine& engine) {
    std::vector<MissingLesson> records;
    for (std::size_t c = 0; c < engine.timetable.size() && c < engine.classplantable.size(); ++c) {
        const ClassMissing missing = missingLessons(engine, static_cast<int>(c));
        const auto& lines = engine.classplantable[c].lines;
        const std::string& name = engine.timetable[c].className;
        for (const auto& [part, list] : {std::pair{DayPart::Early, &missing.early},
                                         std::pair{DayPart::Regular, &missing.regular},
                                         std::pair{DayPart::Evening, &missing.evening}}) {
            for (const MissingLessons& m : *list) {
                records.push_back(
                    {name, part, lines[static_cast<std::size_t>(m.lineIndex)].course, m.missing});
            }
        }
    }
    return records;
}

// Empty sections are dropped. The early and regular sections end with "\r" even when no later
// section follows.
std::string classMissingText(const std::vector<MissingLesson>& records) {
    auto section = [&](DayPart part, const char* title, bool end) {
        std::string text;
        for (const MissingLesson& m : records) {
            if (m.part == part) {
                text += m.course + " " + decimalText(m.count) + "节; ";
            }
        }
        if (text.empty()) {
            return text;
        }
        return title + text + (end ? "\r" : "");
    };
    return section(DayPart::Early, " 早自习: ", true) +
           section(DayPart::Regular, " 上下午: ", true) +
           section(DayPart::Evening, " 晚自习: ", false);
}

// Groups consecutive records by class name, so a class with nothing missing gets no block.
void classUnplacedReport(const Engine& engine, ReportResult& out) {
    const std::vector<MissingLesson> records = missingLessonRecords(engine);
    for (auto first = records.begin(); first != records.end();) {
        const auto last = std::find_if(first, records.end(), [&](const MissingLesson& m) {
            return m.className != first->className;
        });
        addBlock(out, first->className, {classMissingText({first, last})});
        first = last;
    }
    // The wishes the last run broke to place its lessons, so the trade is seen with the gaps.
    addBlock(out, std::string(kRelaxedWishesTitle), engine.relaxedWishes);
}

// Placed lessons are capped at needed for each line and part. For example, 5 placed against 4
// needed adds 4, so extra lessons on one line cannot hide a shortfall on another.
LessonCounts lessonCounts(const Engine& engine) {
    LessonCounts counts;
    const weekstructure& w = engine.week;
    for (std::size_t c = 0; c < engine.classplantable.size(); ++c) {
        const int k = static_cast<int>(c);
        for (const classplaninfm& line : engine.classplantable[c].lines) {
            if (line.courseIndex < 0) {
                continue;
            }
            auto add = [&](PartLessons& part, double needed, DayPart dayPart) {
                part.needed += needed;
                part.placed += std::min(needed, engine.countLessons(k, line.course, 1, w.daycount,
                                                                    w.firstPeriod(dayPart),
                                                                    w.lastPeriod(dayPart)));
            };
            add(counts.regular, line.weekly + (line.hasHalf ? 0.5 : 0.0), DayPart::Regular);
            add(counts.early, line.earlyWeekly, DayPart::Early);
            add(counts.evening, line.eveningWeekly, DayPart::Evening);
        }
    }
    return counts;
}

} // namespace tabwright::engine
