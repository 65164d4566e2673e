/*
 * Places invigilators into the exam-time × room cells of a sheet. runArrangement confirms, saves
 * and loads the tables; arrange initialises the engine when unexamined grades are left out, and
 * arrangeTables builds a Pass that precomputes per-row and per-cell lookups. The Pass then runs
 * gradeQuotas (only with unexaminedGradesOff), quotas and run in that order, and the first two can
 * return a refusal. run walks exam times in order and rooms within each, and seat fills each
 * active cell seat by seat with the best-scoring eligible row, drawing at random among ties.
 * Per-name counts carried between cells make later cells depend on earlier ones.
 */
#include "tabwright/invigilation/arrangement.h"

#include "common/fields.h"
#include "tabwright/engine/passes/shuffle.h"
#include "tabwright/shell/session.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <unordered_map>

namespace tabwright::invigilation {

namespace {

// Exact, case-sensitive string match against the whole list.
bool listed(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// "d@a-b", all three positive; nothing otherwise.
struct Occupied {
    int day = 0;
    int first = 0;
    int last = 0;
};

// The text is cut at the first '@' and at the first '-' after it, and each part is read with
// common::firstnumber. First and last need not be in order, since blockedAt orders them.
std::optional<Occupied> occupiedOf(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t dash = text.find('-', at + 1);
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const Occupied o{common::firstnumber(text.substr(0, at)),
                     common::firstnumber(text.substr(at + 1, dash - at - 1)),
                     common::firstnumber(text.substr(dash + 1))};
    if (o.day <= 0 || o.first <= 0 || o.last <= 0) {
        return std::nullopt;
    }
    return o;
}

// The first number of every comma-separated item ("7 年级,8 年级," gives 7 and 8).
std::vector<int> gradeNumbers(std::string_view text) {
    std::vector<int> numbers;
    for (const std::string& item : common::split(std::string(text) + ",", ',')) {
        const int n = common::firstnumber(item);
        if (n >= 0) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

// Everything the pass looks up again and again, computed once from the tables and the engine.
// Invigilators are counted by name, so two rows of one name share their counts as they share
// their places in the sheet.
class Pass {
public:
    // m_people starts as a copy of the table's invigilators. Quotas and final scores are written
    // to this copy, which arrangeTables moves into the result. prepare runs at once, so the
    // per-person arrays exist before any other call.
    Pass(const Tables& tables, const ArrangementOptions& options, const engine::Engine& engine,
         common::RandomSource& random)
        : m_tables(tables), m_options(options), m_engine(engine), m_random(random),
          m_people(tables.invigilators) {
        prepare();
    }

    // Each returns an empty string on success or the refusal text. gradeQuotas must come before
    // quotas, because a quota of 0 keeps a row out of the count and out of the shares that quotas
    // hands out.
    std::string gradeQuotas();
    std::string quotas();
    Sheet run(common::Progress& progress);
    std::vector<Invigilator>& people() { return m_people; }

private:
    struct Assignment {
        int subject = -1; // index among the plan's subjects, -1 when not examined
        int grade = -1;   // grade of the assignment's class, -1 without a class
        int classIndex = -1;
        std::string course;
    };
    // One per row of m_people, at the same index; nameId is shared by rows with the same name.
    struct Person {
        int nameId = 0;
        bool teacher = false; // in the engine's teacher table
        int records = 0;      // teacher load records of the name
        std::vector<Assignment> assignments;
        std::vector<int> grades;             // of the classes taught
        std::vector<int> perSubject;         // assignments per plan subject
        // For each room, the number of (reference grade, assignment) pairs whose grades agree.
        std::vector<int> roomGradeMatches;   // per room
        std::vector<char> subjectRestricted; // per plan subject
        std::vector<int> exclusive;          // people exclusive with this one
    };
    // One per grade of each subject at an exam time; the grade text may be empty.
    struct Entry {
        int subject = 0;
        std::string grade;
    };
    // A subject set for two grades in one room appears twice, so score counts its matches twice.
    struct Cell {
        std::vector<int> subjects; // of the entries naming the room, with multiplicity
    };

    void prepare();
    bool blockedAt(const Person& p, const Invigilator& t, int exam) const;
    double score(std::size_t t, int room, const Cell& cell) const;
    void seat(Sheet& sheet, int exam, int room);

    const Tables& m_tables;
    const ArrangementOptions& m_options;
    const engine::Engine& m_engine;
    common::RandomSource& m_random;
    std::vector<Invigilator> m_people;
    std::vector<Person> m_persons;
    std::vector<std::string> m_subjects;        // distinct subject names of the plan
    std::vector<std::vector<Entry>> m_entries;  // per exam time
    std::vector<std::vector<int>> m_examGrades; // per exam time: first numbers of grades
    std::vector<std::vector<Cell>> m_cells;     // [exam][room]
    // True only when both the load table and the class table are non-empty; otherwise score uses
    // only the quota terms.
    bool m_engineTables = false;

    // The counts the pass keeps instead of reading the sheet again.
    std::vector<int> m_count;     // per name: times listed
    // m_lastExam keeps a name out of a second room at the same exam time.
    std::vector<int> m_lastExam;  // per name: the last exam time listing it
    // Indexed as name × rooms + room; set once the name is seated in that room and never cleared.
    std::vector<char> m_inRoom;   // per name × room
    // run refills m_eligible and m_score for every cell, and seat changes them; whatever remains
    // after the last cell is copied to the invigilators.
    std::vector<char> m_eligible; // per person, for the cell being seated
    std::vector<double> m_score;
    std::vector<char> m_blocked; // per person, for the exam time being seated
};

// Subject ids are handed out in first-seen order over the whole plan: 语文, 数学, 语文 gives 0, 1, 0.
void Pass::prepare() {
    const std::size_t rooms = m_tables.rooms.size();
    std::unordered_map<std::string, int> subjectIds;
    auto subjectId = [&](const std::string& name) {
        const auto [it, added] = subjectIds.try_emplace(name, static_cast<int>(m_subjects.size()));
        if (added) {
            m_subjects.push_back(name);
        }
        return it->second;
    };
    for (const ExamTime& time : m_tables.plan) {
        std::vector<Entry>& entries = m_entries.emplace_back();
        std::vector<int>& grades = m_examGrades.emplace_back();
        std::vector<Cell>& cells = m_cells.emplace_back(rooms);
        for (const ExamSubject& subject : time.subjects) {
            const int id = subjectId(subject.name);
            for (const GradeRooms& grade : subject.grades) {
                entries.push_back({id, grade.grade});
                grades.push_back(common::firstnumber(grade.grade));
                // A room is matched by name in the grade's room list; a listed name missing from
                // tables.rooms gets no cell.
                for (std::size_t r = 0; r < rooms; ++r) {
                    if (listed(grade.rooms, m_tables.rooms[r].name)) {
                        cells[r].subjects.push_back(id);
                    }
                }
            }
        }
    }

    m_engineTables = !m_engine.teacherloadtable.empty() && !m_engine.classtable.empty();
    std::unordered_map<std::string, int> nameIds;
    m_persons.resize(m_people.size());
    for (std::size_t t = 0; t < m_people.size(); ++t) {
        const Invigilator& who = m_people[t];
        Person& p = m_persons[t];
        // The id argument is evaluated before insertion, so a new name gets the current count:
        // rows A, B, A get 0, 1, 0.
        p.nameId = nameIds.try_emplace(who.name, static_cast<int>(nameIds.size())).first->second;
        p.teacher = m_engine.teacherIndex(who.name) >= 0;
        // Every load record under the row's name contributes its assignments; records counts them,
        // and score later multiplies its terms by that count.
        for (const engine::teacherrenkeinfm& record : m_engine.teacherloadtable) {
            if (record.name != who.name) {
                continue;
            }
            ++p.records;
            for (const engine::teacherrenke& a : record.assignments) {
                Assignment assignment;
                assignment.course = a.course;
                // The course is matched to a plan subject by exact name; an unmatched course stays
                // at -1 and adds to no perSubject count.
                const auto found = subjectIds.find(a.course);
                assignment.subject = found == subjectIds.end() ? -1 : found->second;
                // An index outside the class table leaves classIndex and grade at -1, so the
                // assignment adds no grade and no room-grade match.
                if (a.classIndex >= 0 &&
                    a.classIndex < static_cast<int>(m_engine.classtable.size())) {
                    assignment.classIndex = a.classIndex;
                    assignment.grade =
                        m_engine.classtable[static_cast<std::size_t>(a.classIndex)].grade;
                    if (!contains(p.grades, assignment.grade)) {
                        p.grades.push_back(assignment.grade);
                    }
                }
                p.assignments.push_back(std::move(assignment));
            }
        }
        p.perSubject.assign(m_subjects.size(), 0);
        p.subjectRestricted.assign(m_subjects.size(), 0);
        for (std::size_t s = 0; s < m_subjects.size(); ++s) {
            p.subjectRestricted[s] = listed(who.subjectRestriction, m_subjects[s]) ? 1 : 0;
        }
        for (const Assignment& a : p.assignments) {
            if (a.subject >= 0) {
                ++p.perSubject[static_cast<std::size_t>(a.subject)];
            }
        }
        p.roomGradeMatches.assign(rooms, 0);
        for (std::size_t r = 0; r < rooms; ++r) {
            // Counted once per reference grade and assignment: a room referenced to "7 年级,8 年级,"
            // and a row teaching two grade-7 classes and one grade-8 class give 3.
            for (const int grade : gradeNumbers(m_tables.rooms[r].referenceGrades)) {
                for (const Assignment& a : p.assignments) {
                    p.roomGradeMatches[r] += a.classIndex >= 0 && a.grade == grade ? 1 : 0;
                }
            }
        }
    }
    // Exclusion is made symmetric: it is enough that either row names the other, and every row
    // carrying a named name is excluded.
    for (std::size_t t = 0; t < m_people.size(); ++t) {
        for (std::size_t u = 0; u < m_people.size(); ++u) {
            if (t != u && (listed(m_people[t].exclusive, m_people[u].name) ||
                           listed(m_people[u].exclusive, m_people[t].name))) {
                m_persons[t].exclusive.push_back(static_cast<int>(u));
            }
        }
    }
    // Counts are kept per distinct name, and the per-cell arrays per row.
    const std::size_t names = nameIds.size();
    m_count.assign(names, 0);
    m_lastExam.assign(names, -1);
    m_inRoom.assign(names * rooms, 0);
    m_eligible.assign(m_people.size(), 0);
    m_score.assign(m_people.size(), 0);
    m_blocked.assign(m_people.size(), 0);
}

// Any class with a grade below 1 refuses at once, before any quota is touched.
std::string Pass::gradeQuotas() {
    for (const engine::classinfm& c : m_engine.classtable) {
        if (c.grade < 1) {
            return classWithoutGradeRefusal(c.name);
        }
    }
    // examined gathers the grade numbers of every exam time, repeats included.
    std::vector<int> examined;
    for (const std::vector<int>& grades : m_examGrades) {
        examined.insert(examined.end(), grades.begin(), grades.end());
    }
    // Only teachers are touched. A teacher with no examined grade, including one with no grades at
    // all, gets quota 0. One teaching two or more grades, at least one of them not examined, is
    // marked reducedQuota.
    for (std::size_t t = 0; t < m_people.size(); ++t) {
        const Person& p = m_persons[t];
        if (!p.teacher) {
            continue;
        }
        const bool anyExamined = std::any_of(p.grades.begin(), p.grades.end(),
                                             [&](int g) { return contains(examined, g); });
        const bool anyNot = std::any_of(p.grades.begin(), p.grades.end(),
                                        [&](int g) { return !contains(examined, g); });
        if (!anyExamined) {
            m_people[t].quota = 0;
        }
        if (p.grades.size() >= 2 && anyNot) {
            m_people[t].reducedQuota = true;
        }
    }
    return {};
}

// needed sums the invigilators of each room listing, so a room listed for two grades counts twice,
// and an unknown room name counts 0.
std::string Pass::quotas() {
    long long needed = 0;
    for (const ExamTime& time : m_tables.plan) {
        for (const ExamSubject& subject : time.subjects) {
            for (const GradeRooms& grade : subject.grades) {
                for (const std::string& name : grade.rooms) {
                    const auto room = std::find_if(m_tables.rooms.begin(), m_tables.rooms.end(),
                                                   [&](const Room& r) { return r.name == name; });
                    needed += room == m_tables.rooms.end() ? 0 : room->invigilators;
                }
            }
        }
    }
    // n counts every row whose quota is not 0, fixed quotas included.
    const long long n = std::count_if(m_people.begin(), m_people.end(),
                                      [](const Invigilator& t) { return t.quota != 0; });
    if (n == 0) {
        return std::string(kNoQuotaRefusal);
    }
    // base = needed / n + 1 and p = n - needed % n. With needed 25 and n 4, base is 7 and p is 3.
    // If all four rows are reducedQuota and still at -1, three get 6 and one gets 7, exactly 25.
    const int base = static_cast<int>(std::min<long long>(needed / n + 1, INT_MAX));
    const long long p = n - needed % n;
    std::vector<int> order(m_people.size());
    std::iota(order.begin(), order.end(), 0);
    long long reduced = 0;
    // Only rows still at -1 get a quota. When more than p rows are reducedQuota, the shuffled
    // order decides which of them get base - 1.
    for (const int t : engine::shuffled(order, m_random)) {
        Invigilator& who = m_people[static_cast<std::size_t>(t)];
        if (who.quota != -1) {
            continue;
        }
        if (who.reducedQuota && reduced < p) {
            who.quota = base - 1;
            ++reduced;
        } else {
            who.quota = base;
        }
    }
    return {};
}

// Exclusions 4 to 6, which depend on the exam time only.
bool Pass::blockedAt(const Person& p, const Invigilator& t, int exam) const {
    const ExamTime& time = m_tables.plan[static_cast<std::size_t>(exam)];
    for (const Entry& entry : m_entries[static_cast<std::size_t>(exam)]) {
        // A grade restriction matches if any entry of this exam time has that grade text; entries
        // with no grade are skipped.
        if (!entry.grade.empty() && listed(t.gradeRestriction, entry.grade)) {
            return true;
        }
    }
    // The time restriction is compared with the whole text of the exam time.
    if (listed(t.timeRestriction, time.text)) {
        return true;
    }
    // The remaining checks apply only to teachers, and only when one of the two options is on.
    if (!(m_options.unexaminedGradesOff || m_options.avoidLessons) || !p.teacher) {
        return false;
    }
    const std::vector<int>& examined = m_examGrades[static_cast<std::size_t>(exam)];
    // none_of is true on an empty list, so a teacher without grades is blocked here too.
    if (m_options.unexaminedGradesOff && std::none_of(p.grades.begin(), p.grades.end(), [&](int g) {
            return contains(examined, g);
        })) {
        return true;
    }
    if (m_options.avoidLessons) {
        // A day beyond the week is no school day (the engine's day after the last is its
        // holding area, never a lesson at that time).
        const std::optional<Occupied> o = occupiedOf(time.occupied);
        if (o && o->day <= m_engine.week.daycount) {
            for (const Assignment& a : p.assignments) {
                // Only classes whose grade is not examined at this time are checked, over the
                // single day and the period range from the smaller to the larger of first and
                // last. A time text that occupiedOf cannot read, or a day beyond the week, blocks
                // nothing.
                if (a.classIndex >= 0 && !contains(examined, a.grade) &&
                    m_engine.countLessons(a.classIndex, a.course, o->day, o->day,
                                          std::min(o->first, o->last),
                                          std::max(o->first, o->last)) >= 1) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Called only for eligible rows; their count is below their quota, so the quota is at least 1
// here.
double Pass::score(std::size_t t, int room, const Cell& cell) const {
    const Invigilator& who = m_people[t];
    const Person& p = m_persons[t];
    double s = 0;
    // The load-balancing term: a name listed 2 times out of a quota of 6 loses 5.
    s -= 15.0 * m_count[static_cast<std::size_t>(p.nameId)] / who.quota;
    if (who.reducedQuota) {
        s += 7;
    }
    // Without engine tables or load records, only the quota and reducedQuota terms apply.
    if (!m_engineTables || p.records == 0) {
        return s;
    }
    int subjectMatches = 0;
    for (const int subject : cell.subjects) {
        subjectMatches += p.perSubject[static_cast<std::size_t>(subject)];
    }
    // Each subject entry of the cell counts the row's matches with the room's reference grades
    // once.
    const int gradeMatches =
        static_cast<int>(cell.subjects.size()) * p.roomGradeMatches[static_cast<std::size_t>(room)];
    const bool inRoom = m_inRoom[static_cast<std::size_t>(p.nameId) * m_tables.rooms.size() +
                                 static_cast<std::size_t>(room)] != 0;
    // Each term is added once per load record: with 2 records, subjectFirst and one matching
    // assignment, the row gains 20. First wins over avoid when both options are set.
    for (int record = 0; record < p.records; ++record) {
        if (m_options.subjectFirst) {
            s += 10.0 * subjectMatches;
        } else if (m_options.subjectAvoid) {
            s -= 10.0 * subjectMatches;
        }
        if (m_options.gradeFirst) {
            s += 10.0 * gradeMatches;
        } else if (m_options.gradeAvoid) {
            s -= 10.0 * gradeMatches;
        }
        if (inRoom) {
            if (m_options.sameRoom) {
                s += 2;
            } else if (m_options.avoidSameRoom) {
                s -= 2;
            }
        }
    }
    return s;
}

// Where the chosen names stand together in a list, followed by another name: those names.
std::vector<std::string> followers(const std::vector<std::string>& list,
                                   const std::vector<std::string>& chosen, bool& found) {
    std::vector<std::string> next;
    found = false;
    if (chosen.size() > list.size()) {
        return next;
    }
    for (std::size_t i = 0; i + chosen.size() <= list.size(); ++i) {
        if (std::equal(chosen.begin(), chosen.end(),
                       list.begin() + static_cast<std::ptrdiff_t>(i))) {
            found = true;
            if (i + chosen.size() < list.size()) {
                next.push_back(list[i + chosen.size()]);
            }
        }
    }
    return next;
}

// m_eligible and m_score arrive filled by run for this cell. seat adds to the scores on every pass
// of the loop, so the seat bonuses accumulate as seats are filled.
void Pass::seat(Sheet& sheet, int exam, int room) {
    const int seats = m_tables.rooms[static_cast<std::size_t>(room)].invigilators;
    const std::size_t n = m_people.size();
    std::vector<int> chosen;
    std::vector<std::string> chosenNames;
    // k is the 1-based seat being filled; chosen and chosenNames always grow and shrink together.
    int k = 1;
    auto eligibleCount = [&] {
        return static_cast<int>(std::count(m_eligible.begin(), m_eligible.end(), 1));
    };
    while (k <= seats) {
        // Chiefs gain 7 for seat 1 and lose 7 for each later seat, and others the reverse, so a
        // non-chief passed over for seat 1 is back at its base score at seat 2.
        for (std::size_t t = 0; t < n; ++t) {
            if (m_eligible[t]) {
                const bool chief = m_people[t].chief;
                m_score[t] += (k == 1) == chief ? 7 : -7;
            }
        }
        // With sameRoom, the latest earlier exam time where the names chosen so far stand together
        // in this room decides: those who followed them there gain 4.
        if (!chosen.empty() && exam > 0 && m_options.sameRoom) {
            for (int earlier = exam - 1; earlier >= 0; --earlier) {
                bool found = false;
                const std::vector<std::string> next =
                    followers(sheet.at(earlier, room).invigilators, chosenNames, found);
                if (!found) {
                    continue;
                }
                for (std::size_t u = 0; u < n; ++u) {
                    if (m_eligible[u] && listed(next, m_people[u].name)) {
                        m_score[u] += 4;
                    }
                }
                break;
            }
        }
        // Each pass reapplies the exclusions of all chosen rows. If they leave nobody eligible,
        // the rows cleared in this pass are restored and the last chosen row is dropped to refill
        // its seat; it stays ineligible, since it was cleared when drawn.
        if (!chosen.empty()) {
            std::vector<int> remembered;
            for (const int c : chosen) {
                for (const int u : m_persons[static_cast<std::size_t>(c)].exclusive) {
                    if (m_eligible[static_cast<std::size_t>(u)]) {
                        m_eligible[static_cast<std::size_t>(u)] = 0;
                        remembered.push_back(u);
                    }
                }
            }
            if (eligibleCount() == 0) {
                for (const int u : remembered) {
                    m_eligible[static_cast<std::size_t>(u)] = 1;
                }
                chosen.pop_back();
                chosenNames.pop_back();
                --k;
            }
        }
        // A score of -1000 or less is never taken: such invigilators are out of this cell.
        double best = -1000;
        // Any eligible row left has a score above -1000, so candidates is empty only when nobody
        // is eligible.
        for (std::size_t t = 0; t < n; ++t) {
            if (m_eligible[t] && m_score[t] <= -1000) {
                m_eligible[t] = 0;
            }
            if (m_eligible[t] && m_score[t] > best) {
                best = m_score[t];
            }
        }
        std::vector<int> candidates;
        for (std::size_t t = 0; t < n; ++t) {
            if (m_eligible[t] && m_score[t] == best) {
                candidates.push_back(static_cast<int>(t));
            }
        }
        if (!candidates.empty()) {
            // Ties are broken with m_random.below over the candidates.
            const int drawn = candidates[static_cast<std::size_t>(
                m_random.below(static_cast<int>(candidates.size())))];
            chosen.push_back(drawn);
            chosenNames.push_back(m_people[static_cast<std::size_t>(drawn)].name);
            m_eligible[static_cast<std::size_t>(drawn)] = 0;
            ++k;
        }
        // Stops once the remaining eligible rows cannot fill the remaining seats. With nobody
        // eligible this holds while k ≤ seats, so the loop always ends.
        if (eligibleCount() + (k - 1) < seats) {
            break;
        }
    }
    SheetCell& cell = sheet.at(exam, room);
    cell.subjects = cellSubjects(m_tables.plan[static_cast<std::size_t>(exam)],
                                 m_tables.rooms[static_cast<std::size_t>(room)].name);
    // A cell that cannot be filled completely keeps no invigilators and changes no counts.
    if (static_cast<int>(chosen.size()) != seats) {
        cell.invigilators.clear();
        return;
    }
    cell.invigilators = chosenNames;
    // Counts are kept by name, so other rows of the same name are also kept out of this exam time
    // and share the quota count.
    for (const int c : chosen) {
        const auto id = static_cast<std::size_t>(m_persons[static_cast<std::size_t>(c)].nameId);
        ++m_count[id];
        m_lastExam[id] = exam;
        m_inRoom[id * m_tables.rooms.size() + static_cast<std::size_t>(room)] = 1;
    }
}

// Exam times are the outer loop, so blockedAt runs once per exam time for each row.
Sheet Pass::run(common::Progress& progress) {
    Sheet sheet = buildSheet(m_tables);
    const int exams = sheet.examCount;
    const int rooms = sheet.roomCount;
    const long long all = static_cast<long long>(exams) * rooms;
    long long done = 0;
    int shown = 0;
    for (int exam = 0; exam < exams; ++exam) {
        for (std::size_t t = 0; t < m_people.size(); ++t) {
            m_blocked[t] = blockedAt(m_persons[t], m_people[t], exam) ? 1 : 0;
        }
        for (int room = 0; room < rooms; ++room) {
            // Inactive cells are skipped and do not advance done, so the percentage can stay below
            // 100 until arrangeTables sets it.
            if (!sheet.at(exam, room).active) {
                continue;
            }
            const Cell& cell =
                m_cells[static_cast<std::size_t>(exam)][static_cast<std::size_t>(room)];
            for (std::size_t t = 0; t < m_people.size(); ++t) {
                const Invigilator& who = m_people[t];
                const auto id = static_cast<std::size_t>(m_persons[t].nameId);
                // A row is eligible when its name is not already seated at this exam time, its
                // count is below its quota, no subject of the cell is restricted for it, and it is
                // not blocked.
                bool eligible = m_lastExam[id] != exam && m_count[id] < who.quota;
                if (eligible) {
                    for (const int subject : cell.subjects) {
                        if (m_persons[t].subjectRestricted[static_cast<std::size_t>(subject)]) {
                            eligible = false;
                            break;
                        }
                    }
                }
                eligible = eligible && !m_blocked[t];
                m_eligible[t] = eligible ? 1 : 0;
                m_score[t] = eligible ? score(t, room, cell) : 0;
            }
            // all is non-zero here because a cell exists. The value is sent only when the whole
            // percentage changes, while keepAlive runs once per cell.
            const int percent = static_cast<int>(done * 100 / all);
            if (percent != shown) {
                shown = percent;
                progress.setValue(percent);
            }
            progress.keepAlive();
            seat(sheet, exam, room);
            ++done;
        }
    }
    // What is copied is the state left by the last active cell; with no active cell, it is the
    // zeroes set by prepare.
    for (std::size_t t = 0; t < m_people.size(); ++t) {
        m_people[t].eligible = m_eligible[t] != 0;
        m_people[t].score = m_score[t];
    }
    return sheet;
}

} // namespace

// The refusal names the class; gradeQuotas uses it for the first class below grade 1.
std::string classWithoutGradeRefusal(const std::string& className) {
    return "班级：" + className +
           " 没有设置相应的年级，必须所有的班级设置好相应的年级特征，才能设置“未参测年级教师不监考"
           "！”";
}

// Writes one "grade:subject," item, in plan order, for each grade of each subject that lists the
// room, or "subject," when the grade is empty. A room listed nowhere gives an empty string.
std::string cellSubjects(const ExamTime& time, std::string_view room) {
    std::string text;
    for (const ExamSubject& subject : time.subjects) {
        for (const GradeRooms& grade : subject.grades) {
            if (listed(grade.rooms, room)) {
                text += (grade.grade.empty() ? "" : grade.grade + ":") + subject.name + ",";
            }
        }
    }
    return text;
}

// Cells are pushed exam time by exam time, each with every room in table order. A cell is active
// when any grade of any subject at its time lists its room, and only active cells get subject
// text.
Sheet buildSheet(const Tables& tables) {
    Sheet sheet;
    sheet.examCount = static_cast<int>(tables.plan.size());
    sheet.roomCount = static_cast<int>(tables.rooms.size());
    sheet.cells.reserve(tables.plan.size() * tables.rooms.size());
    for (std::size_t x = 0; x < tables.plan.size(); ++x) {
        const ExamTime& time = tables.plan[x];
        for (std::size_t r = 0; r < tables.rooms.size(); ++r) {
            SheetCell cell;
            cell.roomIndex = static_cast<int>(r);
            cell.roomName = tables.rooms[r].name;
            cell.examIndex = static_cast<int>(x);
            cell.examTime = time.text;
            for (const ExamSubject& subject : time.subjects) {
                for (const GradeRooms& grade : subject.grades) {
                    cell.active = cell.active || listed(grade.rooms, cell.roomName);
                }
            }
            if (cell.active) {
                cell.subjects = cellSubjects(time, cell.roomName);
            }
            sheet.cells.push_back(std::move(cell));
        }
    }
    return sheet;
}

// The pass is built before any refusal check, and gradeQuotas runs only with unexaminedGradesOff.
// On a refusal no sheet is set and progress is never opened, but the rows are still returned with
// any quotas already changed.
Arrangement arrangeTables(const Tables& tables, const ArrangementOptions& options,
                          const engine::Engine& engine, common::RandomSource& random,
                          common::Progress& progress) {
    Pass pass(tables, options, engine, random);
    Arrangement result;
    if (options.unexaminedGradesOff) {
        result.refusal = pass.gradeQuotas();
    }
    if (result.refusal.empty()) {
        result.refusal = pass.quotas();
    }
    if (result.refusal.empty()) {
        progress.open(std::string(kArrangeProgressCaption));
        progress.setValue(0);
        result.sheet = pass.run(progress);
        progress.setValue(100);
        progress.close();
    }
    result.invigilators = std::move(pass.people());
    return result;
}

// The engine is initialised only when unexamined grades are left out. Its failure message, if any,
// is joined to kEngineRefusal with "\r", and the table's invigilators are returned unchanged.
// Otherwise the session's engine is used as it stands.
Arrangement arrange(shell::Session& session, const Tables& tables,
                    const ArrangementOptions& options, common::RandomSource& random,
                    common::Progress& progress) {
    if (options.unexaminedGradesOff) {
        const engine::InitResult init = session.initialiseEngine();
        if (!init.ok) {
            Arrangement refused;
            refused.refusal = init.message.empty()
                                  ? std::string(kEngineRefusal)
                                  : init.message + "\r" + std::string(kEngineRefusal);
            refused.invigilators = tables.invigilators;
            return refused;
        }
    }
    return arrangeTables(tables, options, session.engine(), random, progress);
}

// Returns false at each stop: a declined question, a failed save, tables that do not load, a
// declined rearrangement, or a refusal, which is shown as a warning. setModified is called after
// the save whether or not the later steps go on.
bool runArrangement(shell::Session& session, const ArrangementSteps& steps,
                    common::RandomSource& random) {
    common::UserDialogs& dialogs = session.dialogs();
    if (dialogs.ask(std::string(kArrangeQuestion), common::Buttons::YesNo) != common::Answer::Yes) {
        return false;
    }
    if (!steps.save()) {
        return false;
    }
    steps.setModified();
    const std::optional<Tables> tables = steps.loadTables(true);
    if (!tables) {
        return false;
    }
    InvigilationState& state = session.invigilation();
    // Asked only when a sheet already exists; the new sheet replaces the old one only on success.
    if (state.sheet && dialogs.ask(std::string(kRearrangeQuestion), common::Buttons::YesNo) !=
                           common::Answer::Yes) {
        return false;
    }
    Arrangement arranged = arrange(session, *tables, state.options, random, session.progress());
    if (!arranged.sheet) {
        dialogs.message(common::MessageKind::Warning, arranged.refusal);
        return false;
    }
    state.sheet = std::move(arranged.sheet);
    return true;
}

} // namespace tabwright::invigilation
