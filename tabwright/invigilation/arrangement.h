#pragma once

// "排设监考表": the invigilation sheet built from the tables, the quotas, and the greedy pass that
// seats invigilators cell by cell: exclusions, a score from quota use and the options, seat and
// team bonuses, exclusive teachers, ties drawn from the arrangement's one random source. The
// questions and the save of the window are passed in as steps, so the whole command runs
// headless.

#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/engine/engine.h"
#include "tabwright/invigilation/invigilation_data.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::invigilation {

inline constexpr std::string_view kArrangeQuestion =
    "将保存当前对监考表进行的操作后，自动排设监考表？";
inline constexpr std::string_view kRearrangeQuestion = "要清除当前监考表自动重排？";
inline constexpr std::string_view kArrangeProgressCaption = "监考表排设进度";
inline constexpr std::string_view kEngineRefusal =
    "课表初始化未成功！并且，您选择了“未参测年级教师不监考”，本次排设不能完成！";
inline constexpr std::string_view kNoQuotaRefusal =
    "所有监考教师的监考次数都是 0，没有可以安排监考的教师，不能排设监考表！";
inline constexpr std::string_view kArrangementHint =
    "只有当打开课程表后，监考教师设置才起作用！否则，软件不知道这些教师的任教情况。";

// "班级：" + class + " 没有设置相应的年级，…": a class without a grade refuses the grade option.
std::string classWithoutGradeRefusal(const std::string& className);

// The subjects text of a cell: grade + ":" + subject + "," (subject + "," without a grade) for
// every exam entry of the exam time whose room list names the room.
std::string cellSubjects(const ExamTime& time, std::string_view room);

// One row per exam time, one column per room, every cell empty; a cell is active when some exam
// entry of its exam time names its room, and then carries its subjects text.
Sheet buildSheet(const Tables& tables);

struct Arrangement {
    std::optional<Sheet> sheet; // nothing when refused
    std::string refusal;        // why not
    // The invigilators with the quotas and reduced-quota flags this arrangement gave them.
    std::vector<Invigilator> invigilators;
};

// Arranges the tables with the engine as it stands (its class grades, teacher load and
// timetable): the grade option's quotas, the quotas, then every active cell in plan and room
// order. The progress window opens titled "监考表排设进度" once the quotas are set.
Arrangement arrangeTables(const Tables& tables, const ArrangementOptions& options,
                          const engine::Engine& engine, common::RandomSource& random,
                          common::Progress& progress);

// The same on the session's engine; with "未参测年级教师不监考" the engine is first prepared from
// the document, and a failure refuses with its message and kEngineRefusal.
Arrangement arrange(shell::Session& session, const Tables& tables,
                    const ArrangementOptions& options, common::RandomSource& random,
                    common::Progress& progress);

// What "排设监考表" needs of the window around it.
struct ArrangementSteps {
    std::function<bool()> save; // false when refused (its message shown)
    std::function<std::optional<Tables>(bool ask)> loadTables;
    std::function<void()> setModified;
};

// "排设监考表": asks to save and arrange, saves (a refused save stops), loads the tables, asks
// before replacing a sheet, arranges with the session's options and keeps the new sheet in the
// session. Refusals are said through the session's dialogs. True when a new sheet was made.
bool runArrangement(shell::Session& session, const ArrangementSteps& steps,
                    common::RandomSource& random);

} // namespace tabwright::invigilation
