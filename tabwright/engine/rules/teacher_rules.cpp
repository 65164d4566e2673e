// The rules about the teacher's day: maxima, same-day grades and subjects, unwanted periods, noon
// adjacency, concentrated days, morning-or-afternoon only.
#include "tabwright/engine/rules/placement_rules.h"

#include "common/fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace tabwright::engine {

using common::decimalText;
using common::Position;

namespace {

// Rounding to the nearest whole number, halves to the even neighbour.
double roundEven(double value) { return std::nearbyint(value); }

} // namespace

// Builds the (class, course) lessons a teacher gives, each listed once, in assignment order. A new
// assignment is appended, and through its plan line the same course in each merged class is marked
// without being appended. A later assignment of that course in a merged class therefore adds
// nothing.
std::vector<std::pair<int, std::string>> PlacementRules::distinctLessons(const Engine& engine,
                                                                         int teacher) {
    // Distinct (class, course) pairs; a merged class of a counted line is that same lesson.
    // Known courses are keyed by their index; an unknown one (no index) by its name.
    std::vector<std::pair<int, std::string>> lessons;
    // Keys of indexed courses: class index in the high 32 bits, course index in the low 32, so
    // class 3 with course 5 becomes (3 << 32) | 5 = 12884901893.
    std::unordered_set<std::uint64_t> counted;
    std::vector<std::pair<int, std::string>> unknown;
    // Returns true only the first time class c is seen with a's course; the course index and name
    // always come from a, whatever c is.
    auto add = [&](int c, const teacherrenke& a) {
        if (a.courseIndex >= 0) {
            return counted
                .insert((static_cast<std::uint64_t>(static_cast<std::uint32_t>(c)) << 32) |
                        static_cast<std::uint32_t>(a.courseIndex))
                .second;
        }
        const std::pair<int, std::string> pair{c, a.course};
        if (std::find(unknown.begin(), unknown.end(), pair) != unknown.end()) {
            return false;
        }
        unknown.push_back(pair);
        return true;
    };
    for (const teacherrenke& a :
         engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments) {
        // A lesson already marked, directly or as a merged class of an earlier line, is not listed
        // again.
        if (!add(a.classIndex, a)) {
            continue;
        }
        lessons.emplace_back(a.classIndex, a.course);
        if (const classplaninfm* plan = engine.planLineOf(a.classIndex, a.lineIndex)) {
            for (const std::string& merged : plan->mergedClasses) {
                // The result is ignored here: merged classes are only marked so that later
                // duplicates are skipped.
                add(engine.classIndex(merged), a);
            }
        }
    }
    return lessons;
}

// Sums countLessons on the given day over this teacher's entries in m_teacherLessons, split into
// morning periods and afternoon periods. Period leaveOut is excluded from both sums, so a caller
// can see the day without the period it is placing.
std::pair<double, double> PlacementRules::teacherDayLessons(int teacher, int day,
                                                            int leaveOut) const {
    const weekstructure& week = m_engine.week;
    // The lessons of the periods first..last, leaving out period leaveOut.
    auto count = [&](int c, const std::string& course, int first, int last) {
        if (leaveOut < first || leaveOut > last) {
            return m_engine.countLessons(c, course, day, day, first, last);
        }
        // The range splits around leaveOut: with morning periods 2..5 and leaveOut 3, periods 2..2
        // and 4..5 are counted; at either end one side is empty and adds 0.
        return (leaveOut > first ? m_engine.countLessons(c, course, day, day, first, leaveOut - 1)
                                 : 0.0) +
               (leaveOut < last ? m_engine.countLessons(c, course, day, day, leaveOut + 1, last)
                                : 0.0);
    };
    double morning = 0;
    double afternoon = 0;
    for (const auto& [c, course] : m_teacherLessons[static_cast<std::size_t>(teacher)]) {
        morning += count(c, course, week.firstMorning(), week.lastMorning());
        afternoon += count(c, course, week.firstAfternoon(), week.lastAfternoon());
    }
    return {morning, afternoon};
}

// ---- 4. Teacher day maxima ------------------------------------------------------------------

std::pair<double, double> PlacementRules::dayLimits(int t) const {
    // Returns the morning cap and the day cap. An explicit setting other than -1 wins. Otherwise
    // the cap is the rounded daily average plus two, or the whole weekly total when
    // concentrateDays is set; the morning cap is also the total when the week has two days or
    // fewer. Example: total 14 over 5 days is 2.8, rounded to 3, so both caps are 5. Total 12.5
    // over 5 days is 2.5, rounded to the even 2, giving 4.
    const weekstructure& week = m_engine.week;
    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(t)];
    const double total = m_engine.teacherloadtable[static_cast<std::size_t>(t)].total;
    const double perDay = week.daycount > 0 ? roundEven(total / week.daycount) : total;
    const double morningLimit = info.maxPerMorning != -1 ? info.maxPerMorning
                                : (week.daycount > 2 && info.concentrateDays == -1) ? perDay + 2
                                                                                    : total;
    const double dayLimit = info.maxPerDay != -1         ? info.maxPerDay
                            : info.concentrateDays == -1 ? perDay + 2
                                                         : total;
    return {morningLimit, dayLimit};
}

// Tells whether the week can hold the teacher's total load under the caps. Each day adds
// min(dayLimit, min(free morning periods, morningLimit) + free afternoon periods). Example: 4 free
// morning and 3 free afternoon periods with caps 3 and 5 give min(5, 3 + 3) = 5.
bool PlacementRules::automaticDayMaximaHold(int t) const {
    const weekstructure& week = m_engine.week;
    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(t)];
    if (info.maxPerDay != -1 && info.maxPerMorning != -1) {
        return true; // both set by the school: nothing automatic
    }
    // With only one of the two set, that setting is combined with the automatic other cap.
    const auto [morningLimit, dayLimit] = dayLimits(t);
    double room = 0;
    for (int d = 1; d <= week.daycount; ++d) {
        double morning = 0;
        double afternoon = 0;
        // Any period in this range that is not a morning period is counted as afternoon.
        for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
            if (!teacherForbidden(info.name, {d, q})) {
                (week.isMorning(q) ? morning : afternoon) += 1;
            }
        }
        room += std::min(dayLimit, std::min(morning, morningLimit) + afternoon);
    }
    return room >= m_engine.teacherloadtable[static_cast<std::size_t>(t)].total;
}

// Refuses the lesson when the teacher's lessons that day already reach a cap: first the morning
// cap, only for a morning period, then the day cap. The test is >= because the lesson adds one:
// with a day cap of 5, four lessons allow it and five refuse it.
bool PlacementRules::teacherDayMaxima(int c, int l, Position p, std::string& message, int teacher) {
    const classplaninfm* plan = line(c, l);
    if (!plan) {
        return true;
    }
    // -2 selects the line's own teacher; a negative result means there is no teacher to check.
    const int t = teacher == -2 ? plan->teacherIndex : teacher;
    if (t < 0) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(t)];
    const auto [morningLimit, dayLimit] = dayLimits(t);
    // A lesson of the teacher already at p is this one in a merged class (any other would be a
    // conflict): the teacher's day does not grow by it.
    const auto [morning, afternoon] = teacherDayLessons(t, p.day, p.period);
    if (week.isMorning(p.period) && morning >= morningLimit) {
        message = "“" + info.name + "”的上午课时数已达到" + decimalText(morning) +
                  "节，若该天确实要设置该门课程，" + "\r" +
                  "请在‘教师特征输入’中重新设置‘每天上午最多课时数’！" + "\r" +
                  "或将‘周课时分布’设为“较集中”";
        return false;
    }
    if (morning + afternoon >= dayLimit) {
        message = "“" + info.name + "”的一天内课时数已达到" + decimalText(morning + afternoon) +
                  "节，若该天确实要设置该门课程，" + "\r" +
                  "请在‘教师特征输入’中重新设置‘每天最多课时数’！" + "\r" +
                  "或将‘周课时分布’设为“较集中”";
        return false;
    }
    return true;
}

// ---- 6. Cross-grade and different-subject days ----------------------------------------------

bool PlacementRules::sameDayGradesAndSubjects(int c, int l, Position p, std::string& message) {
    // Looks at each lesson of the teacher in any class on p's day, in periods other than p. A
    // lesson counts if its cell is filled, fixed or placed and holds that assignment's course, or
    // the second course when that line has a half. Another grade and another subject are each
    // checked. A Never wish refuses with a message. Any other non-indifferent wish lowers
    // plan->score by its setting, once per lesson found. Penalties taken before a later refusal
    // stay on the score.
    classplaninfm* plan = line(c, l);
    if (!plan || plan->teacherIndex < 0) {
        return true;
    }
    const teacherinfm& teacher =
        m_engine.teachertable[static_cast<std::size_t>(plan->teacherIndex)];
    if (teacher.crossGrade == SameDayRule::Indifferent &&
        teacher.differentSubject == SameDayRule::Indifferent) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    const int grade = m_engine.classtable[static_cast<std::size_t>(c)].grade;
    for (const teacherrenke& a :
         m_engine.teacherloadtable[static_cast<std::size_t>(plan->teacherIndex)].assignments) {
        const classplaninfm* theirs = m_engine.planLineOf(a.classIndex, a.lineIndex);
        const bool half = theirs && theirs->hasHalf;
        for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
            const classsheetinfm* cell = m_engine.weekCell(a.classIndex, {p.day, q});
            if (q == p.period || !cell ||
                (cell->status != cellstatus::filled && cell->status != cellstatus::fixed &&
                 cell->status != cellstatus::placed)) {
                continue;
            }
            if (cell->course != a.course && !(half && cell->secondCourse == a.course)) {
                continue;
            }
            const std::string& other = a.className;
            // The teacher's own lesson: the first half, or the second half it matched.
            const std::string& theirCourse =
                cell->course == a.course ? cell->course : cell->secondCourse;
            // Grades are compared between the other lesson's class and class c, so lessons in
            // class c itself are never cross-grade.
            if (teacher.crossGrade != SameDayRule::Indifferent &&
                m_engine.classtable[static_cast<std::size_t>(a.classIndex)].grade != grade) {
                if (teacher.crossGrade == SameDayRule::Never) {
                    message = "‘" + other + "’ 该天" + week.periodName(q) + "课，安排了“" +
                              theirCourse + "”。现在若在该天" + className(c) + " 班安排“" +
                              plan->course + "”课程，则就违背了“跨年级课程不能排在同一天”的规则!" +
                              "若您确实要这样调整，请设置‘" + teacher.name +
                              "’教师的“跨年级课程”特征为：“无所谓”";
                    return false;
                }
                plan->score -= m_engine.settings.crossGrade;
            }
            // When this line has a half, the same subject holds if either course of the cell is
            // this line's course.
            const bool otherSubject =
                plan->hasHalf ? cell->course != plan->course && cell->secondCourse != plan->course
                              : cell->course != plan->course;
            if (teacher.differentSubject != SameDayRule::Indifferent && otherSubject) {
                if (teacher.differentSubject == SameDayRule::Never) {
                    message = "‘" + other + "’该天" + week.periodName(q) + "课，安排了“" +
                              theirCourse + "”。现在若在该天" + className(c) + " 班安排“" +
                              plan->course +
                              "”课程，则就违背了“不同学科课程不能排在同一天”的规则!" +
                              "若您确实要这样调整，请设置‘" + teacher.name +
                              "’教师的“不同学科课程”特征为：“无所谓”";
                    return false;
                }
                plan->score -= m_engine.settings.differentSubject;
            }
        }
    }
    return true;
}

// ---- 9. Unwanted periods quota --------------------------------------------------------------

bool PlacementRules::unwantedPeriods(int c, int l, Position p, std::string&) {
    // Applies only when p falls in an unwanted window from the settings. A window is used when
    // both ends are positive and in order, and its start lies within its part of the day. Its end
    // is clamped to that part. Morning windows are offset by the early periods, afternoon ones by
    // the last morning period. With 1 early and 4 morning periods, a morning window 3..6 covers
    // periods 4..5. No message is written.
    const classplaninfm* plan = line(c, l);
    if (!plan || plan->teacherIndex < 0) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    const schedulersettings& s = m_engine.settings;
    const teacherinfm& teacher =
        m_engine.teachertable[static_cast<std::size_t>(plan->teacherIndex)];
    if (teacher.unwantedRule == UnwantedRule::Indifferent) {
        return true;
    }
    const bool morningSet = s.unwantedMorningFrom > 0 && s.unwantedMorningTo > 0 &&
                            s.unwantedMorningTo >= s.unwantedMorningFrom &&
                            s.unwantedMorningFrom <= week.morningcount;
    const bool afternoonSet = s.unwantedAfternoonFrom > 0 && s.unwantedAfternoonTo > 0 &&
                              s.unwantedAfternoonTo >= s.unwantedAfternoonFrom &&
                              s.unwantedAfternoonFrom <= week.afternooncount;
    const int morningFrom = week.earlycount + s.unwantedMorningFrom;
    const int morningTo = week.earlycount + std::min(s.unwantedMorningTo, week.morningcount);
    const int afternoonFrom = week.lastMorning() + s.unwantedAfternoonFrom;
    const int afternoonTo =
        week.lastMorning() + std::min(s.unwantedAfternoonTo, week.afternooncount);
    const bool inMorning = morningSet && p.period >= morningFrom && p.period <= morningTo;
    const bool inAfternoon = afternoonSet && p.period >= afternoonFrom && p.period <= afternoonTo;
    if (!inMorning && !inAfternoon) {
        return true;
    }
    // Counts every assignment over days 1..daycount in each used window, not only in the window
    // holding p.
    double count = 0;
    for (const teacherrenke& a :
         m_engine.teacherloadtable[static_cast<std::size_t>(plan->teacherIndex)].assignments) {
        if (morningSet) {
            count += m_engine.countLessons(a.classIndex, a.course, 1, week.daycount, morningFrom,
                                           morningTo);
        }
        if (afternoonSet) {
            count += m_engine.countLessons(a.classIndex, a.course, 1, week.daycount, afternoonFrom,
                                           afternoonTo);
        }
    }
    // A fractional count above its even-rounded value gains a half: 2.5 rounds to 2 and becomes 3;
    // 3.5 rounds to 4 and stays 3.5.
    if (count != std::floor(count) && count > roundEven(count)) {
        count += 0.5;
    }
    // Strictly greater because the new lesson adds to the count: quota 3 with 2 already allows it,
    // and with 3 already refuses it.
    return teacher.unwantedQuota > count;
}

// ---- 10. Noon adjacency ---------------------------------------------------------------------

bool PlacementRules::noonAdjacency(int c, int l, Position p, std::string& message) {
    // At the last morning period, checks whether each assignment's class holds that course at the
    // first afternoon period of the same day. At the first afternoon period, checks for an
    // occupied last-morning cell taught by this teacher, as first or second teacher. Other periods
    // pass, as does a week without both parts. The first adjacency found decides: RatherNot lowers
    // plan->score by 20 and accepts, and any other non-indifferent rule refuses.
    classplaninfm* plan = line(c, l);
    const weekstructure& week = m_engine.week;
    if (!plan || plan->teacherIndex < 0 || week.morningcount < 1 || week.afternooncount < 1) {
        return true;
    }
    const teacherinfm& teacher =
        m_engine.teachertable[static_cast<std::size_t>(plan->teacherIndex)];
    if (teacher.noonAdjacency == NoonRule::Indifferent) {
        return true;
    }
    const auto& assignments =
        m_engine.teacherloadtable[static_cast<std::size_t>(plan->teacherIndex)].assignments;
    const bool lastMorning = p.period == week.lastMorning();
    const bool firstAfternoon = p.period == week.firstAfternoon();
    for (const teacherrenke& a : assignments) {
        // Stays empty when this class gives no adjacency; otherwise it names the neighbouring
        // period for the message.
        std::string where;
        if (lastMorning) {
            const classsheetinfm* cell =
                m_engine.weekCell(a.classIndex, {p.day, week.firstAfternoon()});
            if (cell && holdsCourse(*cell, a.course)) {
                where = "下午第1节";
            }
        } else if (firstAfternoon) {
            const classsheetinfm* cell =
                m_engine.weekCell(a.classIndex, {p.day, week.lastMorning()});
            if (cell && cell->occupied() &&
                (cell->teacher == teacher.name || cell->secondTeacher == teacher.name)) {
                where = "上午最后1节";
            }
        }
        if (where.empty()) {
            continue;
        }
        if (teacher.noonAdjacency == NoonRule::RatherNot) {
            plan->score -= 20;
            return true;
        }
        message = "“" + teacher.name + "”教师，在“" + a.className + "”班，" + where +
                  "，已经有课，这样安排后，将造成上午最后1节与下午第1节连排的情况！" +
                  "若，确实要这样调整，请设置该教师的“上下午末首连排”为‘无所谓’！";
        return false;
    }
    return true;
}

// ---- 11. Concentrated days ------------------------------------------------------------------

bool PlacementRules::concentratedDays(int c, int l, Position p, std::string&) {
    // Caps the teacher's teaching days at concentrateDays; a value below 1 turns this off. A day
    // other than p's day counts when the cell of any class the teacher is assigned to is occupied
    // with the teacher as first or second teacher. With concentrateDays 3, two such days allow the
    // lesson and three refuse it.
    const classplaninfm* plan = line(c, l);
    if (!plan || plan->teacherIndex < 0) {
        return true;
    }
    const teacherinfm& teacher =
        m_engine.teachertable[static_cast<std::size_t>(plan->teacherIndex)];
    if (teacher.concentrateDays < 1) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    std::vector<int> classes;
    for (const teacherrenke& a :
         m_engine.teacherloadtable[static_cast<std::size_t>(plan->teacherIndex)].assignments) {
        if (std::find(classes.begin(), classes.end(), a.classIndex) == classes.end()) {
            classes.push_back(a.classIndex);
        }
    }
    int days = 0;
    for (int d = 1; d <= week.daycount; ++d) {
        if (d == p.day) {
            continue;
        }
        bool teaches = false;
        for (int k : classes) {
            // The day's scan stops at the first matching cell; teaches stays true through the
            // remaining classes.
            for (int q = week.firstMorning(); q <= week.lastAfternoon() && !teaches; ++q) {
                const classsheetinfm* cell = m_engine.weekCell(k, {d, q});
                teaches = cell && cell->occupied() &&
                          (cell->teacher == teacher.name || cell->secondTeacher == teacher.name);
            }
        }
        days += teaches ? 1 : 0;
    }
    return days < teacher.concentrateDays;
}

// ---- 12. Morning or afternoon only ----------------------------------------------------------

bool PlacementRules::morningOrAfternoonOnly(int c, int l, Position p, std::string& message) {
    // Only teachers whose ampmSplit is NeverBoth are checked; a clash refuses the lesson with the
    // message that morningAfternoonClash wrote.
    const classplaninfm* plan = line(c, l);
    if (!plan || plan->teacherIndex < 0 ||
        m_engine.teachertable[static_cast<std::size_t>(plan->teacherIndex)].ampmSplit !=
            HalfDayRule::NeverBoth) {
        return true;
    }
    return !morningAfternoonClash(c, l, p, message);
}

// Scans every class in the timetable on p's day for the line's teacher in the other half of the
// day. For an afternoon period it checks the morning periods, and for a morning period the
// afternoon ones. A period in neither half never clashes. A cell's second teacher counts only when
// p is a morning period. On the first busy cell it writes the message and returns true.
bool PlacementRules::morningAfternoonClash(int c, int l, Position p, std::string& message) const {
    const classplaninfm* plan = m_engine.planLineOf(c, l);
    if (!plan || plan->teacherIndex < 0) {
        return false;
    }
    const teacherinfm& teacher =
        m_engine.teachertable[static_cast<std::size_t>(plan->teacherIndex)];
    const weekstructure& week = m_engine.week;
    const bool afternoon = week.isAfternoon(p.period);
    const bool morning = week.isMorning(p.period);
    if (!afternoon && !morning) {
        return false;
    }
    const int first = afternoon ? week.firstMorning() : week.firstAfternoon();
    const int last = afternoon ? week.lastMorning() : week.lastAfternoon();
    for (std::size_t k = 0; k < m_engine.timetable.size(); ++k) {
        for (int q = first; q <= last; ++q) {
            const classsheetinfm* cell = m_engine.weekCell(static_cast<int>(k), {p.day, q});
            const bool busy =
                cell && cell->occupied() &&
                (cell->teacher == teacher.name || (morning && cell->secondTeacher == teacher.name));
            if (busy) {
                message = "教师：" + teacher.name + "，已在<" + className(static_cast<int>(k)) +
                          ">班 该天" + (afternoon ? "上午" : "下午") +
                          "安排了课程，根据教师特征设置：不能" + "\r" +
                          "在某天上午或下午同时安排课程，该天教师下午不能再安排课程";
                return true;
            }
        }
    }
    return false;
}

} // namespace tabwright::engine
