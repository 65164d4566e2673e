/*
 * Defines each field's menu as a function-local static ValueSet, built on the first call and
 * shared by every later caller through the returned reference. Many menus are literal lists; the
 * numeric ones join leading word choices to a run from numberedValues with concat, so each word at
 * the front shifts every number's index by one.
 */
#include "tabwright/document/sections/values.h"

namespace tabwright::document::values {

namespace {

// Takes both by value and appends tail to head, so the leading words come before the numbers.
std::vector<std::string> concat(std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

const ValueSet& priority() {
    static const ValueSet set{{"正常", "优先安排"}, 0};
    return set;
}

const ValueSet& courseWeeklyDistribution() {
    static const ValueSet set{{"自动", "上午多", "下午多", "一样多"}, 0};
    return set;
}

const ValueSet& courseTimeArrangement() {
    static const ValueSet set{{"自动", "尽量早些", "尽量晚些"}, 0};
    return set;
}

const ValueSet& courseMainSubject() {
    static const ValueSet set{{"是", "不是"}, 0};
    return set;
}

const ValueSet& courseScience() {
    // Same texts as courseMainSubject, but new rows get "不是" at index 1.
    static const ValueSet set{{"是", "不是"}, 1};
    return set;
}

const ValueSet& courseProgress() {
    static const ValueSet set{{"无所谓", "进度一致"}, 0};
    return set;
}

const ValueSet& classGrade() {
    static const ValueSet set{concat({""}, numberedValues(1, 12, " 年级")), 0};
    return set;
}

const ValueSet& teacherWeekSpread() {
    static const ValueSet set{concat({"较均匀"}, numberedValues(1, 6, " 天")), 0};
    return set;
}

const ValueSet& teacherDaySpread() {
    static const ValueSet set{{"较连续", "较分散"}, 0};
    return set;
}

const ValueSet& teacherDailyMaximum() {
    // One leading word, so "N节" sits at index N.
    static const ValueSet set{concat({"自动"}, numberedValues(1, 13, "节")), 0};
    return set;
}

const ValueSet& teacherMorningDays() {
    // The run starts at zero after one word, so "N 天" sits at index N + 1.
    static const ValueSet set{concat({"自动"}, numberedValues(0, 7, " 天")), 0};
    return set;
}

const ValueSet& teacherDaySeparation() {
    static const ValueSet set{{"无所谓", "尽量不同天", "不能同天"}, 0};
    return set;
}

const ValueSet& teacherUnwanted() {
    static const ValueSet set{concat({"无所谓", "平均分配"}, numberedValues(0, 10, " 节")), 0};
    return set;
}

const ValueSet& teacherNoonAdjacency() {
    static const ValueSet set{{"无所谓", "不能连排", "尽量不连"}, 0};
    return set;
}

const ValueSet& teacherMorningAfternoon() {
    static const ValueSet set{{"无所谓", "尽量不同时出现", "不能同时出现"}, 0};
    return set;
}

const ValueSet& teacherDoubleKind() {
    static const ValueSet set{
        {"同天上午", "同天下午", "上、下午", "不同天的上午", "不同天的下午", "无所谓"}, 0};
    return set;
}

const ValueSet& venueCapacity() {
    static const ValueSet set{concat({"无限制"}, numberedValues(1, 15, "个班")), 0};
    return set;
}

const ValueSet& planWeekly() {
    // Built once by the lambda: 33 texts for zero to sixteen periods in half steps, so the index
    // equals the number of half periods.
    static const ValueSet set = [] {
        ValueSet s;
        for (int halves = 0; halves <= 32; ++halves) {
            // Integer division gives the whole part: halves 5 gives "2" and, being odd, "2.5节";
            // halves 4 gives "2节".
            const std::string whole = std::to_string(halves / 2);
            // Halves 0 and 17 take their exact stored texts, with two blanks before 节.
            if (halves == 0) {
                s.values.push_back("0  节");
            } else if (halves == 17) {
                s.values.push_back("8.5  节");
            } else {
                s.values.push_back(whole + (halves % 2 ? ".5节" : "节"));
            }
        }
        return s;
    }();
    return set;
}

const ValueSet& planDoubleType() {
    static const ValueSet set{{"连课连上", "连课分散", "分在上下午"}, 0};
    return set;
}

const ValueSet& planDoubleCount() {
    static const ValueSet set{concat({"自动", "无限制", "不连课"}, numberedValues(1, 7, "次连课")),
                              0};
    return set;
}

const ValueSet& planDoubleLength() {
    static const ValueSet set{concat({""}, numberedValues(2, 5, "节连上")), 0};
    return set;
}

const ValueSet& planMorning() {
    static const ValueSet set{concat({"自动", "全部在上午"}, numberedValues(0, 12, "节")), 0};
    return set;
}

const ValueSet& planSelfStudy() {
    // The default "0 节", with one blank, is a separate entry from "0节" at index 1.
    static const ValueSet set{concat({"0 节"}, numberedValues(0, 10, "节")), 0};
    return set;
}

const ValueSet& planMinDaysApart() {
    static const ValueSet set{{"无所谓", "1天", "2天", "3天"}, 0};
    return set;
}

const ValueSet& planMainSubject() {
    static const ValueSet set{{"", "是", "不是"}, 0};
    return set;
}

const ValueSet& positionLimit() {
    static const ValueSet set{{"不排", "尽量不排", "最佳位置"}, 0};
    return set;
}

const ValueSet& hourAmount() {
    static const ValueSet set{
        {"0   节", "0.5 节", "1 节", "1.5 节", "2 节", "2.5 节", "3 节", "3.5 节", "4 节"}, 0};
    return set;
}

const ValueSet& hourHalfDay() {
    // New rows get "自动", the last entry.
    static const ValueSet set{{"上午", "下午", "自动"}, 2};
    return set;
}

const ValueSet& importanceStored() {
    // Same order as importanceShown, so an index found in one picks the matching text in the
    // other: "5" is index 2, shown as "非常重要".
    static const ValueSet set{{"1", "3", "5", "7"}, 0};
    return set;
}

const ValueSet& importanceShown() {
    static const ValueSet set{{"正常", "重要", "非常重要", "最重要"}, 0};
    return set;
}

} // namespace tabwright::document::values
