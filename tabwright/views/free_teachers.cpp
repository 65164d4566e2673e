/*
 * Turns the free-teacher window's inputs into stored conditions and answers the query from the
 * engine's tables. storeFreeCondition converts per-part period numbers into whole-day grid rows,
 * and freeStoreLines and storedFreeEntry convert them back by subtracting the part's offset.
 * freeTeachers passes each teacher through the grade filter, then through busyAt at every stored
 * row. The session-facing functions initialise the engine first. queryFreeTeachers may
 * reinitialise it mid-loop when grades are set, so the final search reads the current tables.
 */
#include "tabwright/views/free_teachers.h"

#include "tabwright/document/sections/values.h"

#include <algorithm>

namespace tabwright::views {

using common::MessageKind;
using document::Week;

namespace {

// Indexes a four-element part array by the enum's value, 0 for Early to 3 for Evening.
std::size_t at(FreePart part) { return static_cast<std::size_t>(part); }

// The rows before the part's first period.
int partOffset(const Week& week, FreePart part) {
    switch (part) {
    case FreePart::Early:
        return 0;
    case FreePart::Morning:
        return week.earlycount;
    case FreePart::Afternoon:
        return week.earlycount + week.morningcount;
    case FreePart::Evening:
        return week.earlycount + week.morningcount + week.afternooncount;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

// A failure message, a line break and what it means here.
std::string withReason(const std::string& failure, std::string_view meaning) {
    return failure.empty() ? std::string(meaning) : failure + "\r" + std::string(meaning);
}

// Days are numbered 1 (Monday) to 7, matching the seven-slot day array. It is checked before every
// index into state.days.
bool validDay(int day) { return day >= 1 && day <= 7; }

} // namespace

bool FreeDayCondition::hasParts() const {
    return std::any_of(parts.begin(), parts.end(),
                       [](const FreePartCondition& p) { return p.enabled; });
}

bool FreeTeacherState::empty() const {
    return std::none_of(days.begin(), days.end(),
                        [](const FreeDayCondition& d) { return d.active && d.hasParts(); });
}

std::string_view freePartCaption(FreePart part) {
    switch (part) {
    case FreePart::Early:
        return "早自习";
    case FreePart::Morning:
        return "上午";
    case FreePart::Afternoon:
        return "下午";
    case FreePart::Evening:
        return "晚自习";
    }
    return "";
}

int freePartPeriods(const Week& week, FreePart part) {
    switch (part) {
    case FreePart::Early:
        return week.earlycount;
    case FreePart::Morning:
        return week.morningcount;
    case FreePart::Afternoon:
        return week.afternooncount;
    case FreePart::Evening:
        return week.eveningcount;
    }
    return 0;
}

int freeGridRow(const Week& week, FreePart part, int n) { return partOffset(week, part) + n; }

std::string storeFreeCondition(FreeTeacherState& state, const Week& week, int day,
                               const FreeDayEntry& entry) {
    // Day 0, meaning none chosen, or anything outside 1..7 is refused before the week's day count
    // is consulted.
    if (!validDay(day)) {
        return std::string(kFreeNoDayChosen);
    }
    if (day > week.daycount) {
        return std::string(kFreeNoSuchDay);
    }
    // Ticked parts overwrite the stored part in place. Unticked or invalid parts leave whatever
    // this day already held.
    FreeDayCondition& stored = state.days[static_cast<std::size_t>(day - 1)];
    for (FreePart part : kFreeParts) {
        const FreePartEntry& e = entry[at(part)];
        const int count = freePartPeriods(week, part);
        // A part the week has no periods for is skipped even when ticked, as is a part with either
        // number field empty.
        if (!e.ticked || count <= 0 || !e.from || !e.to) {
            continue;
        }
        const int from = *e.from;
        const int to = *e.to;
        if (from < 1 || to > count || from > to) {
            continue;
        }
        // The day becomes active only once some part is actually stored. If every part is skipped,
        // the entry still returns an empty message but adds nothing to the query.
        stored.active = true;
        // Stored as grid rows. With 1 early period, morning 3 to 4 becomes rows 4 to 5.
        stored.parts[at(part)] = {true, freeGridRow(week, part, from), freeGridRow(week, part, to)};
    }
    return {};
}

std::vector<FreeStoreLine> freeStoreLines(const FreeTeacherState& state, const Week& week) {
    std::vector<FreeStoreLine> lines;
    for (std::size_t d = 0; d < state.days.size(); ++d) {
        const FreeDayCondition& day = state.days[d];
        // An active day whose parts were all cleared gets no line, which matches empty()'s test.
        if (!day.active || !day.hasParts()) {
            continue;
        }
        std::string text = std::string(document::values::dayNames[d]) + "（";
        for (FreePart part : kFreeParts) {
            const FreePartCondition& p = day.parts[at(part)];
            if (!p.enabled) {
                continue;
            }
            // Subtracting the current week's offset turns grid rows back into the per-part numbers
            // the window shows. Rows 4–5 with offset 1 read "上午3--4；".
            const int offset = partOffset(week, part);
            text += std::string(freePartCaption(part)) + std::to_string(p.firstRow - offset) +
                    "--" + std::to_string(p.lastRow - offset) + "；";
        }
        text += "）";
        lines.push_back({static_cast<int>(d) + 1, std::move(text)});
    }
    return lines;
}

void deleteFreeCondition(FreeTeacherState& state, int day) {
    if (validDay(day)) {
        // Resetting to the default clears both the active flag and every part.
        state.days[static_cast<std::size_t>(day - 1)] = {};
    }
}

void clearFreeConditions(FreeTeacherState& state) {
    for (FreeDayCondition& day : state.days) {
        day = {};
    }
}

FreeDayEntry storedFreeEntry(const FreeTeacherState& state, const Week& week, int day) {
    FreeDayEntry entry;
    // Unstored parts show as unticked with 1 and 1, the smallest values the number fields accept.
    for (FreePartEntry& e : entry) {
        e = {false, 1, 1};
    }
    // An invalid day returns these defaults rather than indexing the array.
    if (!validDay(day)) {
        return entry;
    }
    const FreeDayCondition& stored = state.days[static_cast<std::size_t>(day - 1)];
    for (FreePart part : kFreeParts) {
        // Only enabled parts are converted; a part that was never stored keeps the defaults from
        // above.
        const FreePartCondition& p = stored.parts[at(part)];
        if (p.enabled) {
            const int offset = partOffset(week, part);
            entry[at(part)] = {true, p.firstRow - offset, p.lastRow - offset};
        }
    }
    return entry;
}

std::set<int> teacherGrades(const engine::Engine& engine, int teacher) {
    std::set<int> grades;
    if (teacher < 0 || teacher >= static_cast<int>(engine.teacherloadtable.size())) {
        return grades;
    }
    for (const engine::teacherrenke& a :
         engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments) {
        // Assignments pointing outside the class table contribute no grade at all, not even 0.
        if (a.classIndex < 0 || a.classIndex >= static_cast<int>(engine.classtable.size())) {
            continue;
        }
        const int grade = engine.classtable[static_cast<std::size_t>(a.classIndex)].grade;
        // An out-of-range grade becomes 0. Under strict, a teacher with any ungraded class can
        // then never equal a ticked set. A teacher with no assignments has an empty set and passes
        // neither mode.
        grades.insert(grade >= 1 && grade <= 12 ? grade : 0);
    }
    return grades;
}

bool passesGradeFilter(const engine::Engine& engine, int teacher, const GradeFilter& filter) {
    if (!filter.filters()) {
        return true;
    }
    const std::set<int> grades = teacherGrades(engine, teacher);
    // Strict compares whole sets. A teacher in grades {10, 11} fails strict for ticks {10} but
    // passes the non-strict test.
    if (filter.strict) {
        return grades == filter.grades;
    }
    return std::any_of(grades.begin(), grades.end(),
                       [&](int g) { return filter.grades.contains(g); });
}

bool busyAt(const engine::Engine& engine, int teacher, common::Position position) {
    if (teacher < 0 || teacher >= static_cast<int>(engine.teachertable.size())) {
        return false;
    }
    const std::string& name = engine.teachertable[static_cast<std::size_t>(teacher)].name;
    // Every class, not only the assigned ones: a lesson given to the teacher by hand in another
    // class keeps the teacher just as busy.
    for (std::size_t c = 0; c < engine.timetable.size(); ++c) {
        const int classIndex = static_cast<int>(c);
        // weekCell may return nothing for the position, and an unoccupied cell never makes anyone
        // busy.
        const engine::classsheetinfm* cell = engine.weekCell(classIndex, position);
        if (!cell || !cell->occupied()) {
            continue;
        }
        // The name test is skipped for an unnamed teacher, so an empty teacher field cannot match
        // an empty cell teacher.
        if (!name.empty() && (cell->teacher == name || cell->secondTeacher == name)) {
            return true;
        }
        for (const std::string* course : {&cell->course, &cell->secondCourse}) {
            if (course->empty()) {
                continue;
            }
            // Each course in the cell is resolved to its plan line in that class. A course with no
            // plan line (null) is ignored rather than failing.
            const engine::classplaninfm* line =
                engine.planLineOf(classIndex, engine.planLine(classIndex, *course));
            if (line && std::find(line->teacherGroup.begin(), line->teacherGroup.end(), teacher) !=
                            line->teacherGroup.end()) {
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> freeTeachers(const engine::Engine& engine, const FreeTeacherState& state,
                                      const GradeFilter& filter) {
    std::vector<std::string> names;
    for (std::size_t t = 0; t < engine.teachertable.size(); ++t) {
        const int teacher = static_cast<int>(t);
        if (!passesGradeFilter(engine, teacher, filter)) {
            continue;
        }
        bool busy = false;
        // The days loop stops at the first busy row. The inner row loop also checks busy, so no
        // further busyAt calls are made for this teacher.
        for (std::size_t d = 0; d < state.days.size() && !busy; ++d) {
            const FreeDayCondition& day = state.days[d];
            if (!day.active) {
                continue;
            }
            for (const FreePartCondition& part : day.parts) {
                if (!part.enabled) {
                    continue;
                }
                for (int row = part.firstRow; row <= part.lastRow && !busy; ++row) {
                    // The day array index d is 0-based while positions use 1-based days; the row
                    // is passed as the period unchanged.
                    busy = busyAt(engine, teacher, {static_cast<int>(d) + 1, row});
                }
            }
        }
        if (!busy) {
            names.push_back(engine.teachertable[t].name);
        }
    }
    return names;
}

std::string freeTeacherText(const std::vector<std::string>& teachers) {
    if (teachers.empty()) {
        return std::string(kFreeNothingFound);
    }
    std::string text;
    for (const std::string& name : teachers) {
        // Names are joined with "\n", unlike the "\r" used in dialog messages.
        text += (text.empty() ? "" : "\n") + name;
    }
    return text;
}

bool prepareFreeTeachers(shell::Session& session) {
    const engine::InitResult init = session.initialiseEngine();
    if (!init.ok) {
        // The dialog is shown only on failure; the caller gets init.ok either way.
        session.dialogs().message(MessageKind::Error, withReason(init.message, kFreeCannotOpen));
    }
    return init.ok;
}

bool addFreeCondition(shell::Session& session, FreeTeacherState& state, int day,
                      const FreeDayEntry& entry) {
    const engine::InitResult init = session.initialiseEngine();
    if (!init.ok) {
        session.dialogs().message(MessageKind::Error, withReason(init.message, kFreeCannotStore));
        return false;
    }
    // Validation runs against the freshly initialised engine's week, so the period limits match
    // the open timetable.
    const std::string message = storeFreeCondition(state, session.engine().week, day, entry);
    if (!message.empty()) {
        session.dialogs().message(MessageKind::Warning, message);
        return false;
    }
    return true;
}

std::optional<std::string> queryFreeTeachers(shell::Session& session, const FreeTeacherState& state,
                                             const GradeFilter& filter,
                                             const std::function<void()>& setGrades) {
    const engine::InitResult init = session.initialiseEngine();
    if (!init.ok) {
        session.dialogs().message(MessageKind::Error, withReason(init.message, kFreeCannotQuery));
        return std::nullopt;
    }
    // Checked after initialisation, so an unopened timetable reports the open failure rather than
    // the empty store.
    if (state.empty()) {
        session.dialogs().message(MessageKind::Information, std::string(kFreeStoreEmpty));
        return std::nullopt;
    }
    if (filter.filters()) {
        // Grades entered through setGrades count at once: the tables are read again before the
        // next class is looked at, so a class graded meanwhile is not asked about.
        bool gradesSet = false;
        // Reinitialises only when the document changed since the engine last read it. Unchanged
        // revisions keep the current tables. It clears gradesSet so the next iteration does not
        // reread again.
        auto reread = [&] {
            gradesSet = false;
            if (session.engine().documentRevision == session.document().revision()) {
                return true;
            }
            const engine::InitResult again = session.initialiseEngine();
            if (!again.ok) {
                session.dialogs().message(MessageKind::Error,
                                          withReason(again.message, kFreeCannotQuery));
            }
            return again.ok;
        };
        // The bound check comes after the reread, because setting grades can change the class
        // table the index walks. After Yes on the last class, the loop still rereads once before
        // breaking, so the final search sees the new grades.
        for (std::size_t c = 0;; ++c) {
            if (gradesSet && !reread()) {
                return std::nullopt;
            }
            if (c >= session.engine().classtable.size()) {
                break;
            }
            const int grade = session.engine().classtable[c].grade;
            // Classes already graded 1 to 12 are passed without asking.
            if (grade >= 1 && grade <= 12) {
                continue;
            }
            switch (session.dialogs().ask(std::string(kFreeGradeQuestion),
                                          common::Buttons::YesNoCancel)) {
            case common::Answer::Yes:
                // An empty setGrades is allowed. Yes still marks gradesSet, so the tables are
                // rechecked for a document change.
                if (setGrades) {
                    setGrades();
                }
                gradesSet = true;
                break;
            case common::Answer::No:
                break;
            case common::Answer::Cancel:
                return std::nullopt;
            }
        }
    }
    // Uses session.engine() after any rereads, so grades set during the questions take part in the
    // filter.
    return freeTeacherText(freeTeachers(session.engine(), state, filter));
}

} // namespace tabwright::views
