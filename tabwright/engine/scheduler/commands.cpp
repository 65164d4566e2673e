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
    CommandResult result;
    if (!initialiseOrTell(true)) {
        return result;
    }
    const std::vector<int> classes = allClasses();
    for (int c : classes) {
        m_engine.clearClass(c);
    }
    bool stop = false;
    applyFixed(classes, 1, m_engine.week.periodcount(), true, false, stop);
    const std::vector<int> classOrder = this->classOrder();
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, true);
    m_progress.open(kProgressTitle);
    m_progress.setValue(2);
    m_progress.keepAlive();
    scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs);
    const std::vector<int> teachers = teacherOrder(true);
    auto label = [this](int teacher) {
        return "正在设置[" + m_engine.teachertable[static_cast<std::size_t>(teacher)].name +
               "]课程！";
    };
    auto classLabel = [this](int c) {
        return "正在设置[" + m_engine.classtable[static_cast<std::size_t>(c)].name + "]课程！";
    };
    for (std::size_t i = 0; i < m_engine.teachertable.size(); ++i) {
        run.placement.dayPrePass(static_cast<int>(i));
        m_progress.setValue(phaseValue(3, 15, i + 1, m_engine.teachertable.size()));
        m_progress.keepAlive();
    }
    auto teacherPhase = [&](int from, int to, auto work) {
        for (std::size_t k = 0; k < teachers.size(); ++k) {
            m_progress.setValue(phaseValue(from, to, k, teachers.size()), label(teachers[k]));
            work(teachers[k]);
            m_progress.keepAlive();
        }
        m_progress.setValue(to);
    };
    auto classPhase = [&](int from, int to, auto work) {
        for (std::size_t k = 0; k < classOrder.size(); ++k) {
            m_progress.setValue(phaseValue(from, to, k, classOrder.size()),
                                classLabel(classOrder[k]));
            work(classOrder[k]);
            m_progress.keepAlive();
        }
        m_progress.setValue(to);
    };
    teacherPhase(15, 30, [&](int t) { run.doubles.run(t); });
    teacherPhase(30, 55,
                 [&](int t) { run.placement.teacherLessonPass(t, DayPartKind::Afternoon); });
    classPhase(55, 75, [&](int c) {
        run.repair.classCompletion(c);
        run.slots.fill(c);
        run.repair.reschedule(c);
        run.slots.fillEarly(c);
        run.slots.exchangeEarly(c);
    });
    classPhase(75, 85, [&](int c) {
        run.repair.reschedule(c);
        run.slots.exchangeEarly(c);
    });
    teacherPhase(85, 95, [&](int t) { run.repair.teacherEveningPass(t); });
    classPhase(95, 100, [&](int c) { run.slots.fillEvening(c); });
    m_progress.setValue(100);
    m_progress.close();
    result.ran = true;
    return result;
}

CommandResult SchedulingCommands::classPartRun(const std::vector<int>& classes, int part) {
    CommandResult result;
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
        applyFixed({c}, lowest, highest, true, true, stop);
        if (stop) {
            return result;
        }
    }
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    m_progress.open(kProgressTitle);
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const int c = classes[k];
        m_progress.setValue(phaseValue(0, 100, k, classes.size()),
                            "正在设置“" + m_engine.classtable[static_cast<std::size_t>(c)].name +
                                "”课程！");
        switch (part) {
        case All:
            run.slots.fill(c);
            run.repair.reschedule(c);
            run.repair.classCompletion(c);
            run.slots.fillEarly(c);
            run.slots.exchangeEarly(c);
            run.slots.fillEvening(c);
            run.slots.exchangeEvening(c);
            break;
        case Regular:
            run.slots.fill(c);
            run.repair.reschedule(c);
            break;
        case Early:
            run.slots.fillEarly(c);
            run.slots.exchangeEarly(c);
            break;
        default:
            run.slots.fillEvening(c);
            run.slots.exchangeEvening(c);
            break;
        }
        m_progress.setValue(phaseValue(0, 100, k + 1, classes.size()));
        m_progress.keepAlive();
    }
    m_progress.close();
    result.ran = true;
    return result;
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
    scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs);
    const std::vector<int> teachers = teacherOrder(mainFirst);
    const std::vector<int> classOrder = this->classOrder();
    run.placement.dayPrePass();
    m_progress.setValue(10);
    auto each = [&](int from, int to, auto work) {
        for (std::size_t k = 0; k < teachers.size(); ++k) {
            m_progress.setValue(
                phaseValue(from, to, k, teachers.size()),
                "正在设置[" + m_engine.teachertable[static_cast<std::size_t>(teachers[k])].name +
                    "]课程！");
            work(teachers[k]);
            m_progress.keepAlive();
        }
    };
    each(10, 25, [&](int t) { run.doubles.run(t); });
    each(25, 45, [&](int t) { run.placement.teacherLessonPass(t, DayPartKind::Afternoon); });
    each(45, 65, [&](int t) { run.placement.teacherLessonPass(t, DayPartKind::Morning); });
    each(65, 75, [&](int t) { run.repair.teacherEveningPass(t); });
    for (std::size_t k = 0; k < classOrder.size(); ++k) {
        const int c = classOrder[k];
        m_progress.setValue(phaseValue(75, 100, k, classOrder.size()),
                            "正在设置[" + m_engine.classtable[static_cast<std::size_t>(c)].name +
                                "]课程！");
        run.repair.classCompletion(c);
        if (!mainFirst) {
            run.slots.fill(c);
        }
        run.slots.fillEarly(c);
        run.slots.exchangeEarly(c);
        run.repair.reschedule(c);
        run.slots.exchangeEarly(c);
        run.slots.fillEvening(c);
        m_progress.keepAlive();
    }
    m_progress.setValue(100);
    m_progress.close();
    result.ran = true;
    return result;
}

CommandResult SchedulingCommands::jiaoshiClick() { return teacherRun(true); }
CommandResult SchedulingCommands::FKYXClick() { return teacherRun(false); }

CommandResult SchedulingCommands::teacherSubsetRun(const std::vector<int>& teachers) {
    CommandResult result;
    std::vector<int> classes;
    for (int t : teachers) {
        const std::string& name = m_engine.teachertable[static_cast<std::size_t>(t)].name;
        // Every lesson of the teacher goes, in every class and row.
        for (classschedule& schedule : m_engine.timetable) {
            for (auto& row : schedule.cells) {
                for (classsheetinfm& cell : row) {
                    if (cell.teacher == name || cell.secondTeacher == name) {
                        cell.clear();
                    }
                }
            }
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
    m_progress.open(kProgressTitle);
    scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs);
    run.placement.dayPrePass();
    const int steps = 5;
    for (int step = 0; step < steps; ++step) {
        for (std::size_t k = 0; k < teachers.size(); ++k) {
            const int t = teachers[k];
            m_progress.setValue(
                phaseValue(step * 18, (step + 1) * 18, k, teachers.size()),
                "正在设置[" + m_engine.teachertable[static_cast<std::size_t>(t)].name + "]课程！");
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
            m_progress.keepAlive();
        }
    }
    for (int c : classes) {
        run.slots.fillEarly(c);
        run.slots.exchangeEarly(c);
    }
    m_progress.setValue(100);
    m_progress.close();
    result.ran = true;
    return result;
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
        const std::string name = common::field(line, '|', 1);
        std::vector<std::string> members = common::split(common::field(line, '|', 2), ',');
        std::erase(members, std::string());
        request.teachingGroups.push_back({name, members});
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
    CommandResult result;
    if (!initialiseOrTell(true)) {
        return result;
    }
    bool stop = false;
    applyFixed(allClasses(), 1, m_engine.week.periodcount(), false, false, stop);
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, false);
    m_progress.open(kProgressTitle);
    scheduleLinkedGroups(run.rules, run.groups, m_random, m_dialogs);
    const std::vector<int> teachers = teacherOrder(true);
    run.placement.dayPrePass();
    for (std::size_t k = 0; k < teachers.size(); ++k) {
        const int t = teachers[k];
        m_progress.setValue(phaseValue(0, 70, k, teachers.size()),
                            "正在设置[" + m_engine.teachertable[static_cast<std::size_t>(t)].name +
                                "]课程！");
        run.doubles.run(t);
        m_progress.keepAlive();
    }
    for (int t : teachers) {
        run.placement.teacherLessonPass(t, DayPartKind::Afternoon);
    }
    for (int t : teachers) {
        run.placement.teacherLessonPass(t, DayPartKind::Morning);
    }
    for (int t : teachers) {
        run.repair.teacherEveningPass(t);
    }
    for (int c : classOrder()) {
        m_progress.setValue(
            80, "正在设置[" + m_engine.classtable[static_cast<std::size_t>(c)].name + "]课程！");
        run.slots.fill(c);
        run.slots.fillEarly(c);
        run.slots.exchangeEarly(c);
        run.repair.reschedule(c);
        run.slots.exchangeEarly(c);
        run.slots.fillEvening(c);
        m_progress.keepAlive();
    }
    m_progress.setValue(100);
    m_progress.close();
    result.ran = true;
    return result;
}

CommandResult SchedulingCommands::congpaiClick() {
    CommandResult result;
    if (!initialiseOrTell(true)) {
        return result;
    }
    bool stop = false;
    applyFixed(allClasses(), 1, m_engine.week.periodcount(), false, false, stop);
    Run run(m_engine, m_document, m_dialogs, m_random, m_options);
    applyLinkedFixedPositions(m_engine, run.groups, false);
    m_progress.open(kProgressTitle);
    const std::vector<int> teachers = teacherOrder(false);
    run.placement.dayPrePass();
    for (int t : teachers) {
        run.doubles.run(t);
    }
    for (int t : teachers) {
        run.placement.teacherLessonPass(t, DayPartKind::Afternoon);
    }
    const std::vector<int> order = classOrder();
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int c = order[k];
        m_progress.setValue(phaseValue(30, 80, k, order.size()),
                            "正在设置[" + m_engine.classtable[static_cast<std::size_t>(c)].name +
                                "]课程！");
        run.slots.fill(c);
        run.repair.reschedule(c);
        run.slots.fillEarly(c);
        run.slots.exchangeEarly(c);
        m_progress.keepAlive();
    }
    for (int c : order) {
        run.repair.reschedule(c);
        run.slots.exchangeEarly(c);
    }
    for (int t : teachers) {
        run.repair.teacherEveningPass(t);
    }
    for (int c : order) {
        run.slots.fillEvening(c);
    }
    m_progress.setValue(100);
    m_progress.close();
    result.ran = true;
    return result;
}

CommandResult SchedulingCommands::clearClasses(const std::vector<int>& classes, int part) {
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
