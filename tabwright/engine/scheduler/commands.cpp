#include "tabwright/engine/scheduler/commands.h"

#include "common/fields.h"

#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/moves/manual_moves.h"
#include "tabwright/engine/passes/double_lessons.h"
#include "tabwright/engine/passes/linked_groups.h"
#include "tabwright/engine/passes/repair.h"
#include "tabwright/engine/scheduler/slot_filling.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tabwright::engine {

namespace {

const std::string kProgressTitle = "排课进度";

enum PartKind { All = 0, Regular = 1, Early = 2, Evening = 3 };

} // namespace

// The passes of one run, built on the tables of the initialisation that starts it.
struct SchedulingCommands::Run {
    Run(Engine& engine, const document::ConditionDocument& document, common::UserDialogs& dialogs,
        common::RandomSource& random, RunOptions options)
        : rules(engine, document), moves(rules, document), placement(rules),
          doubles(placement, random, options), slots(rules, moves, random, options),
          repair(rules, slots, moves, random, dialogs), groups(readLinkedGroups(engine, document)) {
    }

    PlacementRules rules;
    ManualMoves moves;
    TeacherPlacement placement;
    DoubleLessons doubles;
    SlotFilling slots;
    Repair repair;
    std::vector<LinkedGroup> groups;
};

SchedulingCommands::SchedulingCommands(Engine& engine, const document::ConditionDocument& document,
                                       common::UserDialogs& dialogs, common::Progress& progress,
                                       common::RandomSource& random, RunOptions options)
    : m_engine(engine), m_document(document), m_dialogs(dialogs), m_progress(progress),
      m_random(random), m_options(options) {}

bool SchedulingCommands::initialiseOrTell(bool tell) {
    const InitResult result = initialise(m_engine, m_document, m_dialogs);
    if (!result.ok && tell && !result.message.empty()) {
        m_dialogs.message(common::MessageKind::Error, result.message);
    }
    return result.ok;
}

std::vector<int> SchedulingCommands::allClasses() const {
    std::vector<int> classes(m_engine.classtable.size());
    for (std::size_t i = 0; i < classes.size(); ++i) {
        classes[i] = static_cast<int>(i);
    }
    return classes;
}

std::vector<int> SchedulingCommands::chooseClasses(const std::string& title) {
    common::ChoiceRequest request{title, {}, true, {}};
    for (const classinfm& c : m_engine.classtable) {
        request.items.push_back(c.name);
    }
    std::vector<int> chosen;
    for (const std::string& name : m_dialogs.choose(request)) {
        const int c = m_engine.classIndex(name);
        if (c >= 0) {
            chosen.push_back(c);
        }
    }
    return chosen;
}

std::vector<int> SchedulingCommands::classOrder() const {
    std::vector<int> order;
    if (m_engine.classtable.empty()) {
        return order;
    }
    order.push_back(0);
    for (std::size_t c = 1; c < m_engine.classtable.size(); ++c) {
        if (m_engine.classtable[c].priority) {
            order.insert(order.begin(), static_cast<int>(c));
        } else {
            order.push_back(static_cast<int>(c));
        }
    }
    return order;
}

std::vector<int> SchedulingCommands::teacherOrder(bool mainFirst) const {
    std::vector<int> first;
    auto once = [&first](int t) {
        if (t >= 0 && std::find(first.begin(), first.end(), t) == first.end()) {
            first.push_back(t);
        }
    };
    for (const tclassplan& plan : m_engine.classplantable) {
        for (const classplaninfm& line : plan.lines) {
            if (!line.mergedClasses.empty() || line.hasHalf) {
                once(line.teacherIndex);
                for (int member : line.teacherGroup) {
                    once(member);
                }
            }
        }
    }
    const std::vector<int> lead = first;
    for (std::size_t t = 0; t < m_engine.teachertable.size(); ++t) {
        const int index = static_cast<int>(t);
        if (std::find(lead.begin(), lead.end(), index) != lead.end()) {
            continue;
        }
        if (m_engine.teachertable[t].priority) {
            first.push_back(index);
            continue;
        }
        for (const teacherrenke& a : m_engine.teacherloadtable[t].assignments) {
            const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
            if (line && line->venueIndex >= 0 &&
                m_engine.groundtable[static_cast<std::size_t>(line->venueIndex)].capacity <= 2) {
                first.push_back(index);
            }
            if (a.courseIndex >= 0 &&
                m_engine.coursetable[static_cast<std::size_t>(a.courseIndex)].priority) {
                first.push_back(index);
            }
        }
    }
    std::vector<int> minor;
    std::vector<int> main;
    for (std::size_t t = 0; t < m_engine.teachertable.size(); ++t) {
        const int index = static_cast<int>(t);
        if (std::find(first.begin(), first.end(), index) != first.end()) {
            continue;
        }
        const auto& assignments = m_engine.teacherloadtable[t].assignments;
        bool anyMain = false;
        for (const teacherrenke& a : assignments) {
            const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
            anyMain = anyMain || (line && line->mainSubject);
        }
        const bool lastValid =
            !assignments.empty() && m_engine.planLineOf(assignments.back().classIndex,
                                                        assignments.back().lineIndex) != nullptr;
        (!anyMain && lastValid ? minor : main).push_back(index);
    }
    std::stable_sort(main.begin(), main.end(), [&](int a, int b) {
        return m_engine.teacherloadtable[static_cast<std::size_t>(a)].total >
               m_engine.teacherloadtable[static_cast<std::size_t>(b)].total;
    });
    std::vector<int> order = first;
    const auto& second = mainFirst ? main : minor;
    const auto& third = mainFirst ? minor : main;
    order.insert(order.end(), second.begin(), second.end());
    order.insert(order.end(), third.begin(), third.end());
    return order;
}

void SchedulingCommands::applyFixed(const std::vector<int>& classes, int lowest, int highest,
                                    bool overwrite, bool stopOnFailure, bool& stop) {
    const ApplyResult result =
        applyClassRestrictions(m_engine, m_document, classes, lowest, highest, overwrite);
    if (!result.ok) {
        // The unreadable items were skipped; the rest is in place.
        m_dialogs.message(stopOnFailure ? common::MessageKind::Error : common::MessageKind::Warning,
                          result.message);
        stop = stopOnFailure;
    }
}

bool SchedulingCommands::courseFeatureQuestion(CommandResult& result) {
    bool allMain = true;
    bool allMinor = true;
    for (const courseinfm& course : m_engine.coursetable) {
        allMain = allMain && course.mainSubject;
        allMinor = allMinor && !course.mainSubject;
    }
    if (!allMain && !allMinor) {
        return true;
    }
    const common::Answer answer =
        m_dialogs.ask("您还没有设置课程特征，如，哪些课程为主科，哪些课程是否应该尽量安排早些！\r设"
                      "置后排课质量更高!"
                      "\r点击‘是’进行设置，点击‘否’继续排课!",
                      common::Buttons::YesNo, common::MessageKind::Question);
    if (answer == common::Answer::Yes) {
        result.openCourseFeatures = true;
        return false;
    }
    return true;
}

std::string SchedulingCommands::className(int c) const {
    return m_engine.classtable[static_cast<std::size_t>(c)].name;
}

std::string SchedulingCommands::teacherName(int t) const {
    return m_engine.teachertable[static_cast<std::size_t>(t)].name;
}

namespace {

// An error inside a pass, with the pass and what it was working on.
struct PassError : std::runtime_error {
    PassError(std::string where, const std::string& what)
        : std::runtime_error(what), phase(std::move(where)) {}
    std::string phase;
};

} // namespace

template <typename Work>
void SchedulingCommands::unit(const std::string& step, const std::string& target, Work work) {
    if (m_trace) {
        m_trace(target.empty() ? step : step + ":" + target);
    }
    try {
        work();
    } catch (const PassError&) {
        throw;
    } catch (const std::exception& e) {
        throw PassError(target.empty() ? step : step + "（" + target + "）", e.what());
    }
    m_progress.keepAlive();
}

template <typename Work> void SchedulingCommands::guarded(Work work) {
    // The run stops at an error and says which phase failed; what was placed stays.
    try {
        work();
    } catch (const PassError& error) {
        m_dialogs.message(common::MessageKind::Error, "排课在“" + error.phase +
                                                          "”时出错，已停止，已排好的课程保留：" +
                                                          std::string(error.what()));
    }
}

CommandResult SchedulingCommands::finish(bool ran) {
    m_progress.setValue(100);
    m_progress.close();
    return {ran, false};
}

void SchedulingCommands::finalCompletion(Run& run, const std::vector<int>& classes) {
    if (!m_options.finalCompletion) {
        return;
    }
    for (int c : classes) {
        unit("final", className(c), [&] { run.repair.finalCompletion(c); });
    }
}

void SchedulingCommands::clearTeacher(int teacher) {
    const std::string& name = m_engine.teachertable[static_cast<std::size_t>(teacher)].name;
    // Only the teacher's own half of a split period goes; a second half left alone moves up.
    for (classschedule& schedule : m_engine.timetable) {
        for (auto& row : schedule.cells) {
            for (classsheetinfm& cell : row) {
                if (!cell.occupied()) {
                    continue;
                }
                const bool first = cell.teacher == name && !cell.course.empty();
                const bool second = cell.secondTeacher == name && !cell.secondCourse.empty();
                if ((first || cell.course.empty()) && (second || cell.secondCourse.empty())) {
                    cell.clear();
                } else if (first) {
                    cell.course.clear();
                    cell.teacher.clear();
                    cell.venue.clear();
                    cell.normaliseHalves();
                } else if (second) {
                    cell.secondCourse.clear();
                    cell.secondTeacher.clear();
                    cell.secondVenue.clear();
                }
            }
        }
    }
}

namespace {

// F + round(k / n x (T - F)), halves to even.
int phaseValue(int from, int to, std::size_t k, std::size_t n) {
    if (n == 0) {
        return to;
    }
    return from + static_cast<int>(std::nearbyint(static_cast<double>(k) / static_cast<double>(n) *
                                                  (to - from)));
}

} // namespace

CommandResult SchedulingCommands::N22Click() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    const std::vector<int> classes = allClasses();
    for (int c : classes) {
        m_engine.clearClass(c);
    }
    bool stop = false;
    applyFixed(classes, 1, m_engine.week.periodcount(), true, false, stop);
    if (m_trace) {
        m_trace("apply:1-" + std::to_string(m_engine.week.periodcount()) + ":overwrite");
    }
    const std::vector<int> classOrder = this->classOrder();
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, true);
    m_progress.open(kProgressTitle);
    m_progress.setValue(2);
    guarded([&] {
        unit("linked", "",
             [&] { scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs); });
        const std::vector<int> teachers = teacherOrder(true);
        for (std::size_t i = 0; i < m_engine.teachertable.size(); ++i) {
            unit("prepass", teacherName(static_cast<int>(i)),
                 [&] { run.placement.dayPrePass(static_cast<int>(i)); });
            m_progress.setValue(phaseValue(3, 15, i + 1, m_engine.teachertable.size()));
        }
        auto teacherPhase = [&](int from, int to, const std::string& step, auto work) {
            for (std::size_t k = 0; k < teachers.size(); ++k) {
                m_progress.setValue(phaseValue(from, to, k, teachers.size()),
                                    "正在设置[" + teacherName(teachers[k]) + "]课程！");
                unit(step, teacherName(teachers[k]), [&] { work(teachers[k]); });
            }
            m_progress.setValue(to);
        };
        auto classPhase = [&](int from, int to, auto work) {
            for (std::size_t k = 0; k < classOrder.size(); ++k) {
                m_progress.setValue(phaseValue(from, to, k, classOrder.size()),
                                    "正在设置[" + className(classOrder[k]) + "]课程！");
                work(classOrder[k]);
            }
            m_progress.setValue(to);
        };
        teacherPhase(15, 30, "doubles", [&](int t) { run.doubles.run(t); });
        teacherPhase(30, 55, "afternoon",
                     [&](int t) { run.placement.teacherLessonPass(t, DayPartKind::Afternoon); });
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

CommandResult SchedulingCommands::classPartRun(const std::vector<int>& classes, int part) {
    const weekstructure& week = m_engine.week;
    const int lowest = part == Early     ? 1
                       : part == Evening ? week.firstEvening()
                       : part == Regular ? week.firstMorning()
                                         : 1;
    const int highest = part == Early     ? week.earlycount
                        : part == Evening ? week.periodcount()
                        : part == Regular ? week.lastAfternoon()
                                          : week.periodcount();
    bool stop = false;
    for (int c : classes) {
        switch (part) {
        case All:
            m_engine.clearClass(c);
            break;
        case Regular:
            m_engine.clearDayPart(c, DayPart::Regular);
            break;
        case Early:
            m_engine.clearDayPart(c, DayPart::Early);
            break;
        default:
            m_engine.clearDayPart(c, DayPart::Evening);
            break;
        }
        if (m_trace) {
            m_trace("clear:" + className(c));
        }
        applyFixed({c}, lowest, highest, true, true, stop);
        if (stop) {
            return {};
        }
    }
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    restoreLinkedLessons(m_engine, run.groups);
    m_progress.open(kProgressTitle);
    guarded([&] {
        for (std::size_t k = 0; k < classes.size(); ++k) {
            const int c = classes[k];
            const std::string name = className(c);
            m_progress.setValue(phaseValue(0, 100, k, classes.size()),
                                "正在设置“" + name + "”课程！");
            switch (part) {
            case All:
                unit("fill", name, [&] { run.slots.fill(c); });
                unit("reschedule", name, [&] { run.repair.reschedule(c); });
                unit("completion", name, [&] { run.repair.classCompletion(c); });
                unit("early", name, [&] { run.slots.fillEarly(c); });
                unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
                unit("evening", name, [&] { run.slots.fillEvening(c); });
                unit("evening-exchange", name, [&] { run.slots.exchangeEvening(c); });
                break;
            case Regular:
                unit("fill", name, [&] { run.slots.fill(c); });
                unit("reschedule", name, [&] { run.repair.reschedule(c); });
                break;
            case Early:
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
    });
    return finish(true);
}

CommandResult SchedulingCommands::N23Click() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    const std::vector<int> classes = chooseClasses("请选择要排课的班级名称");
    return classes.empty() ? CommandResult{} : classPartRun(classes, All);
}

CommandResult SchedulingCommands::N60Click() {
    return initialiseOrTell(true) ? classPartRun(allClasses(), Regular) : CommandResult{};
}

CommandResult SchedulingCommands::N61Click() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    const std::vector<int> classes = chooseClasses("请选择要排设上下午课程的班级名称");
    return classes.empty() ? CommandResult{} : classPartRun(classes, Regular);
}

CommandResult SchedulingCommands::N52Click() {
    return initialiseOrTell(true) ? classPartRun(allClasses(), Early) : CommandResult{};
}

CommandResult SchedulingCommands::N53Click() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    const std::vector<int> classes = chooseClasses("请选择要排早自习课程的班级名称");
    return classes.empty() ? CommandResult{} : classPartRun(classes, Early);
}

CommandResult SchedulingCommands::N54Click() {
    return initialiseOrTell(true) ? classPartRun(allClasses(), Evening) : CommandResult{};
}

CommandResult SchedulingCommands::N55Click() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    const std::vector<int> classes = chooseClasses("请选择要排晚自习课程的班级名称");
    return classes.empty() ? CommandResult{} : classPartRun(classes, Evening);
}

CommandResult SchedulingCommands::teacherRun(bool mainFirst) {
    CommandResult result;
    if (!initialiseOrTell(true) || !courseFeatureQuestion(result)) {
        return result;
    }
    const std::vector<int> classes = allClasses();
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
        auto each = [&](int from, int to, const std::string& step, auto work) {
            for (std::size_t k = 0; k < teachers.size(); ++k) {
                m_progress.setValue(phaseValue(from, to, k, teachers.size()),
                                    "正在设置[" + teacherName(teachers[k]) + "]课程！");
                unit(step, teacherName(teachers[k]), [&] { work(teachers[k]); });
            }
        };
        each(10, 25, "doubles", [&](int t) { run.doubles.run(t); });
        each(25, 45, "afternoon",
             [&](int t) { run.placement.teacherLessonPass(t, DayPartKind::Afternoon); });
        each(45, 65, "morning",
             [&](int t) { run.placement.teacherLessonPass(t, DayPartKind::Morning); });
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
            unit("early-exchange", name, [&] { run.slots.exchangeEarly(c); });
            unit("evening", name, [&] { run.slots.fillEvening(c); });
        }
        finalCompletion(run, order);
    });
    return finish(true);
}

CommandResult SchedulingCommands::jiaoshiClick() { return teacherRun(true); }
CommandResult SchedulingCommands::FKYXClick() { return teacherRun(false); }

CommandResult SchedulingCommands::teacherSubsetRun(const std::vector<int>& teachers) {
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
    restoreLinkedLessons(m_engine, run.groups);
    m_progress.open(kProgressTitle);
    guarded([&] {
        unit("linked", "",
             [&] { scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs); });
        unit("prepass", "", [&] { run.placement.dayPrePass(); });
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
                        run.placement.teacherLessonPass(t, DayPartKind::Afternoon);
                        break;
                    case 2:
                        run.placement.teacherLessonPass(t, DayPartKind::Morning);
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
        for (int c : classes) {
            unit("early", className(c), [&] { run.slots.fillEarly(c); });
            unit("early-exchange", className(c), [&] { run.slots.exchangeEarly(c); });
        }
    });
    return finish(true);
}

CommandResult SchedulingCommands::XZBFJSClick() {
    CommandResult result;
    if (!initialiseOrTell(true) || !courseFeatureQuestion(result)) {
        return result;
    }
    common::ChoiceRequest request{"请选择要排课的教师姓名", {}, true, {}};
    for (const teacherinfm& t : m_engine.teachertable) {
        request.items.push_back(t.name);
    }
    for (const std::string& line :
         m_document.sectionLines(document::singletonSection(document::section::teachingGroup))) {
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

CommandResult SchedulingCommands::XueKeZhuClick() {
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

CommandResult SchedulingCommands::congpaiteachClick() {
    if (!initialiseOrTell(true)) {
        return {};
    }
    bool stop = false;
    applyFixed(allClasses(), 1, m_engine.week.periodcount(), false, false, stop);
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, false);
    restoreLinkedLessons(m_engine, run.groups);
    m_progress.open(kProgressTitle);
    guarded([&] {
        unit("linked", "",
             [&] { scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs); });
        const std::vector<int> teachers = teacherOrder(true);
        unit("prepass", "", [&] { run.placement.dayPrePass(); });
        for (std::size_t k = 0; k < teachers.size(); ++k) {
            m_progress.setValue(phaseValue(0, 60, k, teachers.size()),
                                "正在设置[" + teacherName(teachers[k]) + "]课程！");
            unit("doubles", teacherName(teachers[k]), [&] { run.doubles.run(teachers[k]); });
        }
        for (int t : teachers) {
            unit("afternoon", teacherName(t),
                 [&] { run.placement.teacherLessonPass(t, DayPartKind::Afternoon); });
        }
        for (int t : teachers) {
            unit("morning", teacherName(t),
                 [&] { run.placement.teacherLessonPass(t, DayPartKind::Morning); });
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

CommandResult SchedulingCommands::congpaiClick() {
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
                 [&] { run.placement.teacherLessonPass(t, DayPartKind::Afternoon); });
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

CommandResult SchedulingCommands::clearClasses(const std::vector<int>& classes, int part) {
    for (int c : classes) {
        if (m_trace) {
            m_trace("clear:" + className(c));
        }
        switch (part) {
        case All:
            m_engine.clearClass(c);
            break;
        case Regular:
            m_engine.clearDayPart(c, DayPart::Regular);
            break;
        case Early:
            m_engine.clearDayPart(c, DayPart::Early);
            break;
        default:
            m_engine.clearDayPart(c, DayPart::Evening);
            break;
        }
    }
    return {!classes.empty(), false};
}

CommandResult SchedulingCommands::N62Click() {
    return initialiseOrTell(false) ? clearClasses(allClasses(), All) : CommandResult{};
}
CommandResult SchedulingCommands::N63Click() {
    return initialiseOrTell(false)
               ? clearClasses(chooseClasses("请选择要清除所有课程的班级名称"), All)
               : CommandResult{};
}
CommandResult SchedulingCommands::N71Click() {
    return initialiseOrTell(false) ? clearClasses(allClasses(), Regular) : CommandResult{};
}
CommandResult SchedulingCommands::N72Click() {
    return initialiseOrTell(false)
               ? clearClasses(chooseClasses("请选择要清除上下午课程的班级名称"), Regular)
               : CommandResult{};
}
CommandResult SchedulingCommands::N65Click() {
    return initialiseOrTell(false) ? clearClasses(allClasses(), Early) : CommandResult{};
}
CommandResult SchedulingCommands::N66Click() {
    return initialiseOrTell(false)
               ? clearClasses(chooseClasses("请选择要清除早自习课程的班级名称"), Early)
               : CommandResult{};
}
CommandResult SchedulingCommands::N68Click() {
    return initialiseOrTell(false) ? clearClasses(allClasses(), Evening) : CommandResult{};
}
CommandResult SchedulingCommands::N69Click() {
    return initialiseOrTell(false)
               ? clearClasses(chooseClasses("请选择要清除所有晚自习课程的班级名称"), Evening)
               : CommandResult{};
}

} // namespace tabwright::engine
