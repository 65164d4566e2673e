#pragma once

// The single line of "exchangeset": eight switches of manual adjustment, each "1" or "0".

#include "tabwright/document/sections/field_record.h"

#include <string>

namespace tabwright::document {

class ExchangeRecord : public FieldRecord {
public:
    // Each switch is its field number.
    enum Field {
        MoveFixed = 1,   // 预排或关联课程可以调整
        UseForbidden,    // 固定时间不排节次可排
        WarnCombined,    // 合班课不同时上提示
        WarnFixed,       // 预排课程调整提示
        WarnForbidden,   // 不排节次调整提示
        WarnUneven,      // 课程不均匀提示
        AllowBothHalves, // 教师课程上下午可同时出现
        WarnBothHalves,  // 教师课程上下午同时出现提示
        FieldCount = WarnBothHalves
    };
    using Switch = Field;

    static ExchangeRecord parse(std::string_view line);
    // The switches without a stored section: the three warnings about combined, fixed and
    // forbidden lessons and the one about both halves of the day on, the rest off.
    static ExchangeRecord defaults();

    // "1" on, "0" off; a missing field or any other text takes the switch's default.
    bool isOn(Switch which) const;
    void set(Switch which, bool on);
    // Keeps set(Switch, "0") from quietly turning the switch on through the pointer's truth.
    void set(Switch which, const char* on) = delete;
    using FieldRecord::set;

private:
    ExchangeRecord() = default;
};

} // namespace tabwright::document
