#pragma once

// The automatic-scheduling settings dialog ("自动排课设置") as logic: what it shows for the stored
// line, its defaults, and the line it stores.

#include "tabwright/document/condition_document.h"

#include <array>
#include <optional>
#include <string>

namespace tabwright::engine {

struct SettingsForm {
    // Importance shown as "正常", "重要", "非常重要", "最重要": 周课时分配, 课程早晚, 课程优先,
    // 难易兼排, 文理兼排, 均匀分布, 日课时分布, 教师优先, 场地优先, 周课时分布, 跨年级课程,
    // 不同科目课 (the stored fields 1-9 and 13-15).
    std::array<std::string, 12> importance;
    std::string earlyMorning;   // "尽量早些的节次是" 上午前 N 节课, "1".."7"
    std::string earlyAfternoon; // 下午前 N 节课, "0".."6"
    bool placeAll = true; // "只要不冲突均可排" (true) or "影响排课质量的课不排"
    std::array<std::string, 4> unwanted; // morning from, to, afternoon from, to

    friend bool operator==(const SettingsForm&, const SettingsForm&) = default;
};

// What "默认值" restores, and what a document without settings shows.
SettingsForm defaultSettingsForm();

SettingsForm loadSettingsForm(const document::ConditionDocument& document);

// "确定": the refusal message when an unwanted range starts after its end; otherwise the line is
// stored (an empty early box takes "3" for the morning and "1" for the afternoon) and nothing is
// returned. The caller marks the document modified.
std::optional<std::string> storeSettingsForm(document::ConditionDocument& document,
                                             SettingsForm form);

} // namespace tabwright::engine
