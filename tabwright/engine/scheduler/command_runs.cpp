// The scheduling commands that run passes: the full run, the class, teacher and remaining-lesson
// runs, each with its clears, keeps and passes in order.
#include "tabwright/engine/scheduler/commands.h"

#include "common/fields.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/scheduler/run.h"

#include <algorithm>

namespace tabwright::engine {

namespace {

// Title of the progress window opened by each run.
const std::string kProgressTitle = "排课进度";

} // namespace

// Schedules every class from scratch after initialisation and the person's consent to losing the
// placed lessons. It clears all classes, applies fixed lessons over periods 1..periodcount and
// sets linked groups on their fixed positions. Then, inside guarded, it runs in order: linked
// groups; a day pre-pass per teacher; doubles and afternoon lessons per teacher; two class rounds;
// teacher evenings; class evenings; and final completion. A refusal at the start returns an empty
// result.
SchedulingCommands::CommandResult SchedulingCommands::fullRun() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    const std::vector<int> classes = allClasses();
    // Returning here happens before any clearing, so a refusal leaves the timetable as it was.
    if (!mayClear(placedLessons(classes, DayPart::All))) {
        return {};
    }
    for (int c : classes) {
        m_engine.clearClass(c);
    }
    bool stop = false;
    // applyFixed may set stop, but this run continues whatever it holds.
    applyFixed(classes, 1, m_engine.week.periodcount(), true, false, stop);
    // When set, m_trace receives a text record of each step, here with the last period number.
    if (m_trace) {
        m_trace("apply:1-" + std::to_string(m_engine.week.periodcount()) + ":overwrite");
    }
    const std::vector<int> classOrder = this->classOrder();
    // Run bundles the passes used below (rules, groups, placement, doubles, repair, slots); it is
    // built after the fixed lessons are in.
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, true);
    m_progress.open(kProgressTitle);
    m_progress.setValue(2);
    guarded([&] {
        unit("linked", "",
             [&] { scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs); });
        const std::vector<int> teachers = teacherOrder(true);
        // The pre-pass goes by teacher table index, not teacherOrder, moving progress from 3
        // towards 15 after each teacher.
        for (std::size_t i = 0; i < m_engine.teachertable.size(); ++i) {
            unit("prepass", teacherName(static_cast<int>(i)),
                 [&] { run.placement.dayPrePass(static_cast<int>(i)); });
            m_progress.setValue(phaseValue(3, 15, i + 1, m_engine.teachertable.size()));
        }
        // Runs one step per teacher in order, showing progress within from..to with the teacher's
        // name, and leaves progress at to.
        auto teacherPhase = [&](int from, int to, const std::string& step, auto work) {
            for (std::size_t k = 0; k < teachers.size(); ++k) {
                m_progress.setValue(phaseValue(from, to, k, teachers.size()),
                                    "正在设置[" + teacherName(teachers[k]) + "]课程！");
                unit(step, teacherName(teachers[k]), [&] { work(teachers[k]); });
            }
            m_progress.setValue(to);
        };
        // Goes through classOrder like teacherPhase, but work wraps each of its own steps in unit.
        auto classPhase = [&](int from, int to, auto work) {
            for (std::size_t k = 0; k < classOrder.size(); ++k) {
                m_progress.setValue(phaseValue(from, to, k, classOrder.size()),
                                    "正在设置[" + className(classOrder[k]) + "]课程！");
                work(classOrder[k]);
            }
            m_progress.setValue(to);
        };
        // Progress bands are doubles 15-30, afternoon 30-55, class rounds 55-75 and 75-85, teacher
        // evenings 85-95 and class evenings 95-100. No teacher morning pass runs here.
        teacherPhase(15, 30, "doubles", [&](int t) { run.doubles.run(t); });
        teacherPhase(30, 55, "afternoon",
                     [&](int t) { run.placement.teacherLessonPass(t, DayPart::Afternoon); });
        classPhase(55, 75, [&](int c) {
            unit("completion", className(c), [&] { run.repair.classCompletion(c); });
            unit("fill", className(c), [&] { run.slots.fill(c); });
            unit("reschedule", className(c), [&] { run.repair.reschedule(c); });
            unit("early", className(c), [&] { run.slots.fillEarly(c); });
            unit("early-exchange", className(c), [&] { run.slots.exchangeEarly(c); });
        });
        classPhase(75, 85, [&](int c) {
            unit("reschedule", className(c), [&] { run.repair.reschedule(c); });
            unit("early-exchange", className(c), [&] { run.slots.exchangeEarly(c); });
        });
        teacherPhase(85, 95, "evening-teacher", [&](int t) { run.repair.teacherEveningPass(t); });
        classPhase(95, 100, [&](int c) {
            unit("evening", className(c), [&] { run.slots.fillEvening(c); });
        });
        finalCompletion(run, classOrder);
    });
    return finish(true);
}

// Reschedules one part of the day for the given classes; it does not call initialiseOrTell, so
// chosenClassesRun does that first. Each class is cleared in that part and given its fixed lessons
// in lowest..highest before any pass runs. When applyFixed sets stop, the linked snapshot is
// restored and {true, false} is returned; otherwise the result is finish(true).
SchedulingCommands::CommandResult SchedulingCommands::classPartRun(const std::vector<int>& classes,
                                                                   DayPart part) {
    const weekstructure& week = m_engine.week;
    const int lowest = week.firstPeriod(part);
    const int highest = week.lastPeriod(part);
    if (!mayClear(placedLessons(classes, part))) {
        return {};
    }
    // Linked groups and their placed lessons are read before any class is cleared.
    const std::vector<LinkedGroup> groupsBefore = readLinkedGroups(m_engine, m_document);
    const auto linkedBefore = linkedSnapshot(m_engine, groupsBefore);
    bool stop = false;
    for (int c : classes) {
        m_engine.clearDayPart(c, part);
        if (m_trace) {
            m_trace("clear:" + className(c));
        }
        applyFixed({c}, lowest, highest, true, true, stop);
        if (stop) {
            // Classes were cleared already: the caller must still save and redraw.
            restoreLinkedLessons(m_engine, groupsBefore, linkedBefore);
            return {true, false};
        }
    }
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    // The snapshot taken before clearing is restored against the groups as Run holds them.
    restoreLinkedLessons(m_engine, run.groups, linkedBefore);
    // Groups wholly inside the chosen classes may be short (never scheduled, or cleared with
    // nothing to restore): they are scheduled again before the classes fill up.
    std::vector<LinkedGroup> inside;
    // Only whole-day and regular runs reschedule linked groups, and only groups whose every member
    // class was chosen; an empty group is never taken.
    if (part == DayPart::All || part == DayPart::Regular) {
        for (const LinkedGroup& group : run.groups) {
            const bool whole =
                std::all_of(group.members.begin(), group.members.end(), [&](const LinkedMember& m) {
                    return std::find(classes.begin(), classes.end(), m.classIndex) != classes.end();
                });
            if (whole && !group.members.empty()) {
                inside.push_back(group);
            }
        }
    }
    m_progress.open(kProgressTitle);
    guarded([&] {
        if (!inside.empty()) {
            applyLinkedFixedPositions(m_engine, inside, false);
            unit("linked", "",
                 [&] { scheduleLinkedGroups(run.rules, inside, m_random, m_dialogs); });
        }
        for (std::size_t k = 0; k < classes.size(); ++k) {
            const int c = classes[k];
            const std::string name = className(c);
            m_progress.setValue(phaseValue(0, 100, k, classes.size()),
                                "正在设置“" + name + "”课程！");
            // All runs fill, reschedule and completion, then the early and evening pairs. Regular
            // runs only fill and reschedule, Early the early pair, and every other part the
            // evening pair.
            switch (part) {
            case DayPart::All:
                unit("fill", name, [&] { run.slots.fill(c); });
                unit("reschedule", name, [&] { run.repair.reschedule(c); });
                unit("completion", name, [&] { run.repair.classCompletion(c); });
                unit("early", name, [&] { run.slots.fillEarly(c); });
                unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
                unit("evening", name, [&] { run.slots.fillEvening(c); });
                unit("evening-exchange", name, [&] { run.slots.exchangeEvening(c); });
                break;
            case DayPart::Regular:
                unit("fill", name, [&] { run.slots.fill(c); });
                unit("reschedule", name, [&] { run.repair.reschedule(c); });
                break;
            case DayPart::Early:
                unit("early", name, [&] { run.slots.fillEarly(c); });
                unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
                break;
            default:
                unit("evening", name, [&] { run.slots.fillEvening(c); });
                unit("evening-exchange", name, [&] { run.slots.exchangeEvening(c); });
                break;
            }
            m_progress.setValue(phaseValue(0, 100, k + 1, classes.size()));
        }
        // Final completion covers only the chosen classes; its last argument is true only for a
        // whole-day run.
        if (part == DayPart::All || part == DayPart::Regular) {
            finalCompletion(run, classes, part == DayPart::All);
        }
    });
    return finish(true);
}

// An empty choice returns an empty result before anything is cleared.
SchedulingCommands::CommandResult SchedulingCommands::chosenClassesRun(const std::string& title,
                                                                       DayPart part) {
    if (!initialiseOrTell(true)) {
        return {};
    }
    const std::vector<int> classes = chooseClasses(title);
    return classes.empty() ? CommandResult{} : classPartRun(classes, part);
}

// Schedules every class from scratch, teacher by teacher. courseFeatureQuestion may fill result
// before refusing, and that result is returned. After clearing and fixing, it runs linked groups
// and one pre-pass for all teachers. Then come doubles, afternoon, morning and evening passes per
// teacher in teacherOrder(mainFirst), a round per class and final completion. When mainFirst is
// true, the class fill step is left out.
SchedulingCommands::CommandResult SchedulingCommands::teacherRun(bool mainFirst) {
    CommandResult result;
    if (!initialiseOrTell(true) || !courseFeatureQuestion(result)) {
        return result;
    }
    const std::vector<int> classes = allClasses();
    if (!mayClear(placedLessons(classes, DayPart::All))) {
        return result;
    }
    for (int c : classes) {
        m_engine.clearClass(c);
    }
    bool stop = false;
    applyFixed(classes, 1, m_engine.week.periodcount(), true, false, stop);
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, true);
    m_progress.open(kProgressTitle);
    m_progress.setValue(2);
    guarded([&] {
        unit("linked", "",
             [&] { scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs); });
        const std::vector<int> teachers = teacherOrder(mainFirst);
        const std::vector<int> order = classOrder();
        unit("prepass", "", [&] { run.placement.dayPrePass(); });
        m_progress.setValue(10);
        // Unlike teacherPhase in fullRun, this leaves progress where the last teacher put it
        // rather than at to.
        auto each = [&](int from, int to, const std::string& step, auto work) {
            for (std::size_t k = 0; k < teachers.size(); ++k) {
                m_progress.setValue(phaseValue(from, to, k, teachers.size()),
                                    "正在设置[" + teacherName(teachers[k]) + "]课程！");
                unit(step, teacherName(teachers[k]), [&] { work(teachers[k]); });
            }
        };
        // Progress bands are doubles 10-25, afternoon 25-45, morning 45-65, teacher evenings 65-75
        // and classes 75-100.
        each(10, 25, "doubles", [&](int t) { run.doubles.run(t); });
        each(25, 45, "afternoon",
             [&](int t) { run.placement.teacherLessonPass(t, DayPart::Afternoon); });
        each(45, 65, "morning",
             [&](int t) { run.placement.teacherLessonPass(t, DayPart::Morning); });
        each(65, 75, "evening-teacher", [&](int t) { run.repair.teacherEveningPass(t); });
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int c = order[k];
            const std::string name = className(c);
            m_progress.setValue(phaseValue(75, 100, k, order.size()),
                                "正在设置[" + name + "]课程！");
            unit("completion", name, [&] { run.repair.classCompletion(c); });
            if (!mainFirst) {
                unit("fill", name, [&] { run.slots.fill(c); });
            }
            unit("early", name, [&] { run.slots.fillEarly(c); });
            unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
            unit("reschedule", name, [&] { run.repair.reschedule(c); });
            // exchangeEarly runs both before and after reschedule for each class.
            unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
            unit("evening", name, [&] { run.slots.fillEvening(c); });
        }
        finalCompletion(run, order);
    });
    return finish(true);
}

// Reschedules only the given teachers' lessons; callers initialise first. Consent covers their
// placed lessons. A linked snapshot is taken before each teacher is cleared, and the classes they
// teach are collected once each. Those classes get fixed lessons and linked positions, and the
// snapshot is restored before the passes. No final completion runs.
SchedulingCommands::CommandResult
SchedulingCommands::teacherSubsetRun(const std::vector<int>& teachers) {
    if (!mayClear(placedLessonsOfTeachers(teachers))) {
        return {};
    }
    const auto linkedBefore = linkedSnapshot(m_engine, readLinkedGroups(m_engine, m_document));
    std::vector<int> classes;
    for (int t : teachers) {
        clearTeacher(t);
        if (m_trace) {
            m_trace("clear-teacher:" + teacherName(t));
        }
        for (const teacherrenke& a :
             m_engine.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
            if (std::find(classes.begin(), classes.end(), a.classIndex) == classes.end()) {
                classes.push_back(a.classIndex);
            }
        }
    }
    bool stop = false;
    applyFixed(classes, 1, m_engine.week.periodcount(), true, false, stop);
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, true);
    restoreLinkedLessons(m_engine, run.groups, linkedBefore);
    m_progress.open(kProgressTitle);
    guarded([&] {
        unit("linked", "",
             [&] { scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs); });
        unit("prepass", "", [&] { run.placement.dayPrePass(); });
        // Steps run one after another across all teachers, so every teacher gets doubles before
        // any gets afternoon lessons. Each step spans 18 progress points: step 2 covers 36..54,
        // and the last step ends at 90.
        const char* const steps[] = {"doubles", "afternoon", "morning", "teacher-completion",
                                     "evening-teacher"};
        for (int step = 0; step < 5; ++step) {
            for (std::size_t k = 0; k < teachers.size(); ++k) {
                const int t = teachers[k];
                m_progress.setValue(phaseValue(step * 18, (step + 1) * 18, k, teachers.size()),
                                    "正在设置[" + teacherName(t) + "]课程！");
                unit(steps[step], teacherName(t), [&] {
                    switch (step) {
                    case 0:
                        run.doubles.run(t);
                        break;
                    case 1:
                        run.placement.teacherLessonPass(t, DayPart::Afternoon);
                        break;
                    case 2:
                        run.placement.teacherLessonPass(t, DayPart::Morning);
                        break;
                    case 3:
                        run.repair.teacherCompletion(t);
                        break;
                    default:
                        run.repair.teacherEveningPass(t);
                        break;
                    }
                });
            }
        }
        // Only the early periods of the touched classes are redone afterwards; no class fill or
        // evening pass runs here.
        for (int c : classes) {
            unit("early", className(c), [&] { run.slots.fillEarly(c); });
            unit("early-exchange", className(c), [&] { run.slots.exchangeEarly(c); });
        }
    });
    return finish(true);
}

// Offers every teacher name and the document's teaching groups, then reschedules the chosen
// teachers through teacherSubsetRun. Chosen names without a teacher index are dropped. An empty
// choice shows a notice and returns the result from courseFeatureQuestion.
SchedulingCommands::CommandResult SchedulingCommands::chosenTeachersRun() {
    CommandResult result;
    if (!initialiseOrTell(true) || !courseFeatureQuestion(result)) {
        return result;
    }
    common::ChoiceRequest request{"请选择要排课的教师姓名", {}, true, {}, true};
    for (const teacherinfm& t : m_engine.teachertable) {
        request.items.push_back(t.name);
    }
    for (const std::string& line :
         m_document.sectionLines(document::singletonSection(document::section::teachingGroup))) {
        // Each teaching-group line is split on '|': field 1 gives the group and field 2, split on
        // commas with empty names removed, its members.
        std::vector<std::string> members = common::split(common::field(line, '|', 2), ',');
        std::erase(members, std::string());
        request.teachingGroups.push_back({common::field(line, '|', 1), members});
    }
    std::vector<int> teachers;
    for (const std::string& name : m_dialogs.choose(request)) {
        const int t = m_engine.teacherIndex(name);
        if (t >= 0) {
            teachers.push_back(t);
        }
    }
    if (teachers.empty()) {
        m_dialogs.message(common::MessageKind::Information,
                          "您没有选择任何一位需要排课的教师姓名。程序没有进行自动排课。");
        return result;
    }
    return teacherSubsetRun(teachers);
}

// Reschedules every teacher with at least one assignment of a chosen course. Each teacher appears
// once, in table order, because the inner loop stops at the first match. If no teacher teaches a
// chosen course, an empty list is passed on.
SchedulingCommands::CommandResult SchedulingCommands::subjectTeachersRun() {
    CommandResult result;
    if (!initialiseOrTell(true) || !courseFeatureQuestion(result)) {
        return result;
    }
    common::ChoiceRequest request{"请选择要排课的学科名称", {}, true, {}};
    for (const courseinfm& course : m_engine.coursetable) {
        request.items.push_back(course.name);
    }
    const std::vector<std::string> courses = m_dialogs.choose(request);
    if (courses.empty()) {
        m_dialogs.message(common::MessageKind::Information,
                          "您没有选择任何一个需要排设的学科。程序没有进行自动排课。");
        return result;
    }
    std::vector<int> teachers;
    for (std::size_t t = 0; t < m_engine.teacherloadtable.size(); ++t) {
        for (const teacherrenke& a : m_engine.teacherloadtable[t].assignments) {
            if (std::find(courses.begin(), courses.end(), a.course) != courses.end()) {
                teachers.push_back(static_cast<int>(t));
                break;
            }
        }
    }
    return teacherSubsetRun(teachers);
}

// Places the lessons still missing without clearing or asking for consent; applyFixed and
// applyLinkedFixedPositions get false where the from-scratch runs pass true. It runs linked
// groups, the pre-pass, then doubles, afternoon, morning and evening per teacher in
// teacherOrder(true), and then a class round. No final completion runs.
SchedulingCommands::CommandResult SchedulingCommands::remainingByTeacherRun() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    bool stop = false;
    applyFixed(allClasses(), 1, m_engine.week.periodcount(), false, false, stop);
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, false);
    m_progress.open(kProgressTitle);
    guarded([&] {
        unit("linked", "",
             [&] { scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs); });
        const std::vector<int> teachers = teacherOrder(true);
        unit("prepass", "", [&] { run.placement.dayPrePass(); });
        // Only the doubles loop moves progress, over 0..60; the next three teacher loops leave it
        // there.
        for (std::size_t k = 0; k < teachers.size(); ++k) {
            m_progress.setValue(phaseValue(0, 60, k, teachers.size()),
                                "正在设置[" + teacherName(teachers[k]) + "]课程！");
            unit("doubles", teacherName(teachers[k]), [&] { run.doubles.run(teachers[k]); });
        }
        for (int t : teachers) {
            unit("afternoon", teacherName(t),
                 [&] { run.placement.teacherLessonPass(t, DayPart::Afternoon); });
        }
        for (int t : teachers) {
            unit("morning", teacherName(t),
                 [&] { run.placement.teacherLessonPass(t, DayPart::Morning); });
        }
        for (int t : teachers) {
            unit("evening-teacher", teacherName(t), [&] { run.repair.teacherEveningPass(t); });
        }
        const std::vector<int> order = classOrder();
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int c = order[k];
            const std::string name = className(c);
            m_progress.setValue(phaseValue(60, 100, k, order.size()),
                                "正在设置[" + name + "]课程！");
            unit("fill", name, [&] { run.slots.fill(c); });
            unit("early", name, [&] { run.slots.fillEarly(c); });
            unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
            unit("reschedule", name, [&] { run.repair.reschedule(c); });
            unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
            unit("evening", name, [&] { run.slots.fillEvening(c); });
        }
    });
    return finish(true);
}

// A class-led variant of remainingByTeacherRun. It has no linked-group step and uses
// teacherOrder(false). Only doubles and afternoon passes run per teacher before the classes, class
// progress covers 30..80, and a second reschedule and exchange round follows. Then come teacher
// evening passes and class evening filling. No final completion runs.
SchedulingCommands::CommandResult SchedulingCommands::remainingByClassRun() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    bool stop = false;
    applyFixed(allClasses(), 1, m_engine.week.periodcount(), false, false, stop);
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, false);
    m_progress.open(kProgressTitle);
    guarded([&] {
        const std::vector<int> teachers = teacherOrder(false);
        unit("prepass", "", [&] { run.placement.dayPrePass(); });
        for (int t : teachers) {
            unit("doubles", teacherName(t), [&] { run.doubles.run(t); });
        }
        for (int t : teachers) {
            unit("afternoon", teacherName(t),
                 [&] { run.placement.teacherLessonPass(t, DayPart::Afternoon); });
        }
        const std::vector<int> order = classOrder();
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int c = order[k];
            const std::string name = className(c);
            m_progress.setValue(phaseValue(30, 80, k, order.size()),
                                "正在设置[" + name + "]课程！");
            unit("fill", name, [&] { run.slots.fill(c); });
            unit("reschedule", name, [&] { run.repair.reschedule(c); });
            unit("early", name, [&] { run.slots.fillEarly(c); });
            unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
        }
        // A second round over all classes, after each has been filled once.
        for (int c : order) {
            unit("reschedule", className(c), [&] { run.repair.reschedule(c); });
            unit("early-exchange", className(c), [&] { run.slots.exchangeEarly(c); });
        }
        for (int t : teachers) {
            unit("evening-teacher", teacherName(t), [&] { run.repair.teacherEveningPass(t); });
        }
        for (int c : order) {
            unit("evening", className(c), [&] { run.slots.fillEvening(c); });
        }
    });
    return finish(true);
}

} // namespace tabwright::engine
