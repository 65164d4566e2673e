/*
 * Holds one class's teaching plan as a grid of text rows: one PlanRow per course, each with
 * kPlanColumns cells. load maps each grid column to a plan field through planColumnField, and save
 * writes the columns back in planWriteOrder, each cell followed by '|'. Edits come from the
 * per-column menus of planColumnMenu through applyMenuItem, or from the chooser methods when an
 * item needs a choice from the document. Several edits set m_clicked, which load and save clear.
 * The grid never has fewer than one row, and copyToClasses spreads chosen columns of this plan
 * into other classes' plan sections.
 */
#include "tabwright/conditions/plan_table.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/sections/field_record.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/reports/report_buffer.h"

#include <algorithm>

namespace tabwright::conditions {

namespace {

using Item = PlanMenuItem;
using Kind = PlanMenuItem::Kind;
using document::PlanRecord;

// planColumnMenu builds each column's menu once. Columns without a case here get an empty menu.
std::vector<Item> buildMenu(int column) {
    std::vector<Item> menu;
    switch (column) {
    case PlanWeekly:
        // Gives thirty-three half steps from 0 to 16 periods. For example, halves 7 gives the
        // caption "一周安排 3.5节课" and halves 8 gives "一周安排 4  节课". The value is planWeekly's entry at
        // the same index, so that table must hold at least 33 values.
        for (int halves = 0; halves <= 32; ++halves) {
            const std::string whole = std::to_string(halves / 2);
            const std::string caption =
                halves % 2 ? "一周安排 " + whole + ".5节课" : "一周安排 " + whole + "  节课";
            menu.push_back(
                {caption, Kind::SetValue,
                 document::values::planWeekly().values[static_cast<std::size_t>(halves)]});
        }
        break;
    case PlanEarly:
    case PlanEvening:
        for (int n = 0; n <= 10; ++n) {
            const std::string number = std::to_string(n);
            menu.push_back({"一周安排 " + number + "节", Kind::SetValue, number + "节"});
        }
        break;
    case PlanVenue:
        // Items of a choose kind carry no value of their own. applyMenuItem returns false for
        // them; choosePartner and chooseFromDocument carry them out.
        menu = {{"不设场地", Kind::SetValue, ""}, {"选择其它场地", Kind::ChooseVenue, ""}};
        break;
    case PlanDoubleType:
        menu = {{"连课连上", Kind::SetValue, "连课连上"},
                {"2节连课分散", Kind::SetValue, "连课分散"},
                {"2节连课分别在上下午进行", Kind::SetValue, "分在上下午"}};
        break;
    // The first three items set the cell outright. The counted items use SetCheckedCount, so
    // applyMenuItem first checks count times length against the weekly periods.
    case PlanDoubleCount:
        menu = {{"自动设置连课次数", Kind::SetValue, std::string(document::values::automatic)},
                {"无次数限制", Kind::SetValue, std::string(document::values::unlimitedDoubles)},
                {"不连课", Kind::SetValue, std::string(document::values::noDoubles)}};
        for (int n = 1; n <= 7; ++n) {
            const std::string number = std::to_string(n);
            menu.push_back(
                {"一周内 " + number + "次连课", Kind::SetCheckedCount, number + "次连课"});
        }
        break;
    case PlanDoubleLength:
        // Offers lengths 2 to 5, each checked by doubleLengthRefusal before it is set.
        for (int n = 2; n <= 5; ++n) {
            const std::string number = std::to_string(n);
            menu.push_back({number + "节课连上", Kind::SetCheckedLength, number + "节连上"});
        }
        break;
    case PlanMorning:
        menu = {{"自动", Kind::SetValue, std::string(document::values::automatic)},
                {"全部安排在上午", Kind::SetValue, std::string(document::values::allInMorning)}};
        for (int n = 0; n <= 12; ++n) {
            const std::string number = std::to_string(n);
            menu.push_back({"每周安排 " + number + "节在上午", Kind::SetValue, number + "节"});
        }
        break;
    case PlanCombined:
        menu = {{"不是合班课", Kind::SetValue, std::string(document::values::notCombined)},
                {"选择合班课班级", Kind::ChooseCombined, ""}};
        break;
    case PlanSync:
        menu = {{"无同步课程", Kind::SetValue, std::string(document::values::noSyncCourse)},
                {"选择同步课程", Kind::ChooseSync, ""}};
        break;
    case PlanDaysApart:
        menu = {{"无所谓", Kind::SetValue, std::string(document::values::indifferent)}};
        for (int n = 1; n <= 3; ++n) {
            const std::string number = std::to_string(n);
            menu.push_back({"至少隔 " + number + " 天上一次", Kind::SetValue, number + "天"});
        }
        break;
    case PlanMainSubject:
        menu = {{"是", Kind::SetValue, std::string(document::values::yes)},
                {"不是", Kind::SetValue, std::string(document::values::no)}};
        break;
    case PlanPartner:
        menu = {{"选择单双周搭配课程", Kind::ChoosePartner, ""}, {"取消搭配", Kind::SetValue, ""}};
        break;
    case PlanStudentGroup:
        menu = {{"选择学生组", Kind::ChooseStudentGroup, ""}, {"取消学生组", Kind::SetValue, ""}};
        break;
    default:
        break;
    }
    return menu;
}

// Takes field 1 of every line of a singleton section in file order, empty names included.
std::vector<std::string> namesOf(const document::ConditionDocument& document,
                                 std::string_view section) {
    std::vector<std::string> names;
    for (const std::string& line : document.sectionLines(document::singletonSection(section))) {
        names.push_back(document::FieldRecord::parse(line).text(1));
    }
    return names;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

document::Marker planSection(std::string_view className) {
    return document::entitySection(document::prefix::classPlan, className);
}

// Sum of the decimal values above 0 of a column, as shown.
std::string columnSum(const std::vector<PlanRow>& rows, int column) {
    // Only values above 0 are added. For example, "3.5节", "2节" and an empty cell sum to 5.5, which
    // common::decimalText then formats.
    double sum = 0;
    for (const PlanRow& row : rows) {
        const double value = common::firstdecimal(row[static_cast<std::size_t>(column)]);
        if (value > 0) {
            sum += value;
        }
    }
    return common::decimalText(sum);
}

// Cells go in planWriteOrder and each is followed by '|', so every line ends with the separator.
std::string lineOf(const PlanRow& row) {
    std::string line;
    for (const int column : planWriteOrder()) {
        line += row[static_cast<std::size_t>(column)];
        line += '|';
    }
    return line;
}

} // namespace

const std::array<std::string_view, kPlanColumns>& planColumnTitles() {
    static const std::array<std::string_view, kPlanColumns> titles{
        "课程名称", "任课教师", "任课教师组", "上下午周课时", "早自习周课时", "晚自习周课时",
        "教学场地", "连课类型", "连课次数",   "连课节数",     "上午课时数",   "合班课班级",
        "同步课程", "间隔天数", "主科",       "单双周搭配课", "学生分组"};
    return titles;
}

int planColumnField(int column) {
    // Maps each grid column to a plan field by index. load reads with this table and copyModify
    // writes with it, while lineOf uses planWriteOrder instead.
    static constexpr std::array<int, kPlanColumns> fields{1, 2, 16, 3,  11, 12, 4,  5, 6,
                                                          7, 8, 9,  10, 13, 14, 15, 17};
    // A column out of range maps to field 0.
    if (column < 0 || column >= kPlanColumns) {
        return 0;
    }
    return fields[static_cast<std::size_t>(column)];
}

const std::array<int, kPlanColumns>& planWriteOrder() {
    static const std::array<int, kPlanColumns> order{0,  1, 3, 6,  7,  8,  9, 10, 11,
                                                     12, 4, 5, 13, 14, 15, 2, 16};
    return order;
}

PlanRow defaultPlanRow() {
    // Every cell not set below, the course and teacher cells included, starts empty.
    PlanRow row(kPlanColumns);
    row[PlanDoubleType] = document::values::planDoubleType().defaultValue();
    row[PlanDoubleCount] = std::string(document::values::automatic);
    row[PlanMorning] = std::string(document::values::automatic);
    row[PlanCombined] = std::string(document::values::notCombined);
    row[PlanSync] = std::string(document::values::noSyncCourse);
    row[PlanEarly] = document::values::planSelfStudy().defaultValue();
    row[PlanEvening] = document::values::planSelfStudy().defaultValue();
    row[PlanDaysApart] = std::string(document::values::indifferent);
    return row;
}

const std::vector<PlanMenuItem>& planColumnMenu(int column) {
    // The menus are built on first use and kept for the whole run, so the references handed out
    // stay valid. A column out of range gets the shared empty menu.
    static const std::array<std::vector<Item>, kPlanColumns> menus = [] {
        std::array<std::vector<Item>, kPlanColumns> all;
        for (int c = 0; c < kPlanColumns; ++c) {
            all[static_cast<std::size_t>(c)] = buildMenu(c);
        }
        return all;
    }();
    static const std::vector<Item> none;
    if (column < 0 || column >= kPlanColumns) {
        return none;
    }
    return menus[static_cast<std::size_t>(column)];
}

std::string planTotalsText(const std::vector<PlanRow>& rows) {
    return "该班周课时数，上下午课时： " + columnSum(rows, PlanWeekly) + " 节；  早自习课时： " +
           columnSum(rows, PlanEarly) + " 节；  晚自习课时： " + columnSum(rows, PlanEvening) +
           " 节";
}

std::optional<std::string> choosePlanClass(const document::ConditionDocument& document,
                                           common::UserDialogs& dialogs) {
    common::ChoiceRequest request;
    request.title = "请选择即将进行教学计划录入的班级";
    request.items = namesOf(document, document::section::className);
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return std::nullopt;
    }
    return chosen.front();
}

// step moves along the class list: -1 gives the previous class and 1 the next. The result is
// nothing when the class is not listed or the step leaves the list.
std::optional<std::string> neighbourClass(const document::ConditionDocument& document,
                                          const std::string& className, int step) {
    const std::vector<std::string> classes = namesOf(document, document::section::className);
    const auto at = std::find(classes.begin(), classes.end(), className);
    if (at == classes.end()) {
        return std::nullopt;
    }
    const auto index = (at - classes.begin()) + step;
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(classes.size())) {
        return std::nullopt;
    }
    return classes[static_cast<std::size_t>(index)];
}

std::string_view planCopyHelpText() {
    return "以覆盖方式复制：\r　　复制的目标班级教学计划中课程计划将与本班相同，且其相应特征将被覆"
           "盖"
           "为本班所选复制项目的教学计划特征！\r以修改方式复制：\r　　复制的目标班级教学计划中若有"
           "与"
           "本班相同的某课程计划，则，目标班级的＜该门课程所选特征＞将被修改为与本班\r相同的对应教"
           "学"
           "计划特征！";
}

// Starts with one default row, so the grid has a row even before load.
PlanTable::PlanTable() : m_rows{defaultPlanRow()} {}

void PlanTable::load(const document::ConditionDocument& document, std::string className) {
    m_class = std::move(className);
    m_rows.clear();
    const std::vector<std::string> courses = namesOf(document, document::section::course);
    // Plan lines whose course is not in the course section are dropped. A course missing from the
    // course list therefore leaves the grid, and it is gone from the section after the next save.
    for (const std::string& line : document.sectionLines(planSection(m_class))) {
        const PlanRecord record = PlanRecord::parse(line);
        if (!contains(courses, record.course())) {
            continue;
        }
        PlanRow row(kPlanColumns);
        for (int c = 0; c < kPlanColumns; ++c) {
            row[static_cast<std::size_t>(c)] = record.text(planColumnField(c));
        }
        m_rows.push_back(std::move(row));
    }
    // An empty or missing plan section still gives one default row to edit.
    if (m_rows.empty()) {
        m_rows.push_back(defaultPlanRow());
    }
    m_clicked = false;
}

const std::string& PlanTable::cell(int row, int column) const {
    return m_rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

void PlanTable::setCell(int row, int column, std::string text) {
    m_rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = std::move(text);
}

int PlanTable::insertRow(int row) {
    // A row outside 0..rowCount appends at the end. The returned index is where the row went.
    if (row < 0 || row > rowCount()) {
        row = rowCount();
    }
    m_rows.insert(m_rows.begin() + row, defaultPlanRow());
    return row;
}

int PlanTable::appendRow() { return insertRow(rowCount()); }

bool PlanTable::deleteRow(int row, common::UserDialogs& dialogs) {
    if (row < 0 || row >= rowCount() ||
        dialogs.ask("确实要删除“" + cell(row, PlanCourse) + "”课程计划?", common::Buttons::YesNo) !=
            common::Answer::Yes) {
        return false;
    }
    m_rows.erase(m_rows.begin() + row);
    // Deleting the only row puts a default row in its place, so the grid never becomes empty.
    if (m_rows.empty()) {
        m_rows.push_back(defaultPlanRow());
    }
    m_clicked = true;
    return true;
}

bool PlanTable::clearRows(common::UserDialogs& dialogs) {
    if (dialogs.ask("确实要删除所有课程计划?", common::Buttons::YesNo) != common::Answer::Yes) {
        return false;
    }
    m_rows.assign(1, defaultPlanRow());
    m_clicked = true;
    return true;
}

std::string PlanTable::doubleCountRefusal(int row, std::string_view count) const {
    // Any count is accepted while no positive length is set. Otherwise count times length must not
    // exceed the weekly periods: with weekly "5节" and length "3节连上", the count "2次连课" gives 6 > 5
    // and is refused.
    const int periods = common::firstnumber(cell(row, PlanWeekly));
    const int length = common::firstnumber(cell(row, PlanDoubleLength));
    if (length <= 0) {
        return {};
    }
    if (periods < common::firstnumber(count) * length) {
        return "连课次数与连课节数的乘积不能大于‘上下午周课时数’";
    }
    return {};
}

std::string PlanTable::doubleLengthRefusal(int row, std::string_view length) const {
    const std::string& course = cell(row, PlanCourse);
    const std::string& count = cell(row, PlanDoubleCount);
    // A length needs a numbered count first, so counts set to automatic or no doubles are refused.
    // The weekly periods must then be above 0 and at least count times length; for example, "3次连课"
    // with "2节连上" needs at least 6 periods.
    if (count == document::values::noDoubles || count == document::values::automatic) {
        return "　 “" + course + "”课程已设为“" + count +
               "”！请先\n设置相应连课次数！才能设置连课节数!";
    }
    const int periods = common::firstnumber(cell(row, PlanWeekly));
    if (periods <= 0) {
        return "没有设置“" + course + "”周课时数！";
    }
    if (periods < common::firstnumber(count) * common::firstnumber(length)) {
        return "连课次数与连课节数的乘积不能大于周课时节数！";
    }
    return {};
}

bool PlanTable::applyMenuItem(int row, int column, const PlanMenuItem& item,
                              common::UserDialogs& dialogs) {
    std::string refusal;
    switch (item.kind) {
    case Kind::SetValue:
        break;
    case Kind::SetCheckedCount:
        refusal = doubleCountRefusal(row, item.value);
        break;
    case Kind::SetCheckedLength:
        refusal = doubleLengthRefusal(row, item.value);
        break;
    // Choose kinds are not handled here; they return false with no message and no change.
    default:
        return false;
    }
    if (!refusal.empty()) {
        dialogs.message(common::MessageKind::Warning, refusal);
        return false;
    }
    // The refusal checks come before setCell, so a refused item leaves the cell and m_clicked as
    // they were.
    setCell(row, column, item.value);
    m_clicked = true;
    return true;
}

bool PlanTable::isOddEvenWeek(int row) const {
    const std::string& weekly = cell(row, PlanWeekly);
    // A half-step count such as "3.5" reads as 3 as a whole number and 3.5 as a decimal, so the
    // two differ. "4" and an empty cell give equal values and are not half-step courses.
    return static_cast<double>(common::firstnumber(weekly)) != common::firstdecimal(weekly);
}

bool PlanTable::choosePartner(int row, common::UserDialogs& dialogs) {
    if (!isOddEvenWeek(row)) {
        dialogs.message(common::MessageKind::Warning,
                        "只有单双周课程(即：X.5节)，才可以选择和该课程搭配的课程！");
        return false;
    }
    common::ChoiceRequest request;
    request.title = "请选择“" + cell(row, PlanCourse) + "”课程要搭配的单双周课程";
    // Only other half-step courses are offered. The chosen partner is written to this row only,
    // not to the partner's row.
    for (int r = 0; r < rowCount(); ++r) {
        if (r != row && isOddEvenWeek(r)) {
            request.items.push_back(cell(r, PlanCourse));
        }
    }
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return false;
    }
    setCell(row, PlanPartner, chosen.front());
    m_clicked = true;
    return true;
}

bool PlanTable::chooseCourse(int row, const document::ConditionDocument& document,
                             common::UserDialogs& dialogs) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    const auto& courseLines =
        document.sectionLines(document::singletonSection(document::section::course));
    common::ChoiceRequest request;
    request.title = "请选择“" + m_class + "”课程";
    for (const std::string& line : courseLines) {
        request.items.push_back(document::FieldRecord::parse(line).text(1));
    }
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return false;
    }
    const std::string& course = chosen.front();
    // A course already in any row is refused, this row included, so choosing the row's own course
    // again also gives the warning.
    for (const PlanRow& r : m_rows) {
        if (r[PlanCourse] == course) {
            dialogs.message(common::MessageKind::Warning,
                            m_class + "教学计划中已经添加了:“" + course + "”课程");
            return false;
        }
    }
    setCell(row, PlanCourse, course);
    // The main-subject cell takes field 4 of the chosen course's line in the course section.
    for (const std::string& line : courseLines) {
        const document::FieldRecord record = document::FieldRecord::parse(line);
        if (record.text(1) == course) {
            setCell(row, PlanMainSubject, record.text(4));
            break;
        }
    }
    return true;
}

bool PlanTable::chooseTeacher(int row, const document::ConditionDocument& document,
                              common::UserDialogs& dialogs) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    // A filled cell is emptied at once without a chooser, so the command alternates between
    // choosing a teacher and clearing the cell.
    if (!cell(row, PlanTeacher).empty()) {
        setCell(row, PlanTeacher, "");
        return true;
    }
    common::ChoiceRequest request;
    request.title = "请选择“" + m_class + ":" + cell(row, PlanCourse) + "”任课教师";
    request.items = namesOf(document, document::section::teacher);
    request.teachers = true;
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return false;
    }
    setCell(row, PlanTeacher, chosen.front());
    return true;
}

bool PlanTable::chooseTeacherGroup(int row, const document::ConditionDocument& document,
                                   common::UserDialogs& dialogs) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    if (!cell(row, PlanTeacherGroup).empty()) {
        setCell(row, PlanTeacherGroup, "");
        return true;
    }
    common::ChoiceRequest request;
    request.title = "请选择“" + m_class + ":" + cell(row, PlanCourse) +
                    "”任课教师组(即：多位教师同上一个班同一课程)，按住CTRL键可选多位教师";
    request.items = namesOf(document, document::section::teacher);
    request.teachers = true;
    request.multiple = true;
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return false;
    }
    // Each chosen teacher is followed by '&'; for example, teachers A and B give "A&B&".
    std::string names;
    for (const std::string& name : chosen) {
        names += name + "&";
    }
    setCell(row, PlanTeacherGroup, names);
    return true;
}

bool PlanTable::chooseFromDocument(int row, PlanMenuItem::Kind kind,
                                   const document::ConditionDocument& document,
                                   common::UserDialogs& dialogs) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    const std::string& course = cell(row, PlanCourse);
    // Collects field 1 of each line of the given section, skipping empty names.
    auto names = [&](const document::Marker& section) {
        std::vector<std::string> found;
        for (const std::string& line : document.sectionLines(section)) {
            const std::string name = common::field(line, '|', 1);
            if (!name.empty()) {
                found.push_back(name);
            }
        }
        return found;
    };
    common::ChoiceRequest request;
    switch (kind) {
    case PlanMenuItem::Kind::ChooseVenue: {
        request.title = "请选择“" + m_class + ":" + course + "”的教学场地";
        request.items = names(document::singletonSection(document::section::venue));
        const std::vector<std::string> chosen = dialogs.choose(request);
        if (chosen.empty()) {
            return false;
        }
        setCell(row, PlanVenue, chosen.front());
        break;
    }
    case PlanMenuItem::Kind::ChooseCombined: {
        request.title = "请选择“" + m_class + ":" + course + "”的合班课班级";
        request.items = names(document::singletonSection(document::section::className));
        request.multiple = true;
        const std::vector<std::string> chosen = dialogs.choose(request);
        if (chosen.empty()) {
            return false;
        }
        // The class's own name among the chosen classes refuses the whole choice.
        if (std::find(chosen.begin(), chosen.end(), m_class) != chosen.end()) {
            dialogs.message(common::MessageKind::Warning,
                            "“" + m_class + "”不能与自己成为合班课班级!");
            return false;
        }
        // Each class is followed by ','; for example, classes A and B give "A,B,".
        std::string text;
        for (const std::string& name : chosen) {
            text += name + ",";
        }
        setCell(row, PlanCombined, text);
        break;
    }
    case PlanMenuItem::Kind::ChooseSync: {
        request.title = "请选择“" + m_class + "”中与“" + course + "”同步的课程";
        // Offers every non-empty course of the grid, this row's own course included; choosing that
        // one is refused below.
        for (const PlanRow& r : m_rows) {
            if (!r[PlanCourse].empty()) {
                request.items.push_back(r[PlanCourse]);
            }
        }
        const std::vector<std::string> chosen = dialogs.choose(request);
        if (chosen.empty()) {
            return false;
        }
        if (chosen.front() == course) {
            dialogs.message(common::MessageKind::Warning,
                            "“" + course + "”课程是自己的同步课，这样的设置毫无意义！");
            return false;
        }
        setCell(row, PlanSync, chosen.front());
        break;
    }
    case PlanMenuItem::Kind::ChooseStudentGroup: {
        request.title = "请选择“" + m_class + ":" + course + "”的学生分组";
        request.items = names(document::studentGroupSection());
        const std::vector<std::string> chosen = dialogs.choose(request);
        if (chosen.empty()) {
            return false;
        }
        setCell(row, PlanStudentGroup, chosen.front());
        break;
    }
    default:
        return false;
    }
    m_clicked = true;
    return true;
}

std::string PlanTable::saveRefusal() const {
    // Each course is compared with all earlier rows, and the first repeat found is reported. Two
    // empty course cells also count as a repeat.
    for (std::size_t i = 1; i < m_rows.size(); ++i) {
        const std::string& course = m_rows[i][PlanCourse];
        for (std::size_t j = 0; j < i; ++j) {
            if (m_rows[j][PlanCourse] == course) {
                return "“" + course + "”课程计划重复！将影响排课,请删除重复的课程!";
            }
        }
    }
    for (const PlanRow& row : m_rows) {
        if (row[PlanWeekly].empty()) {
            return "“" + row[PlanCourse] + "”课程的" + "‘上下午周课时’栏不能为空!";
        }
        const std::string& type = row[PlanDoubleType];
        // A spread or split double type with a count above 0 allows only length 2. For example,
        // "连课分散" with "3节连上" is refused.
        if ((type == "连课分散" || type == "分在上下午") &&
            common::firstnumber(row[PlanDoubleCount]) > 0 &&
            common::firstnumber(row[PlanDoubleLength]) > 2) {
            return "“" + row[PlanCourse] +
                   "”课程的‘连课类型’,不为“连课连上”时，连课节数必须设为‘2节连上’!";
        }
    }
    return {};
}

std::vector<std::string> PlanTable::sectionLines() const {
    std::vector<std::string> lines;
    lines.reserve(m_rows.size());
    for (const PlanRow& row : m_rows) {
        lines.push_back(lineOf(row));
    }
    return lines;
}

bool PlanTable::save(document::ConditionDocument& document, common::UserDialogs& dialogs) {
    if (const std::string refusal = saveRefusal(); !refusal.empty()) {
        dialogs.message(common::MessageKind::Warning, refusal);
        return false;
    }
    // The plan section is written only after every check has passed, and m_clicked is cleared only
    // then.
    document.replaceSection(planSection(m_class), sectionLines());
    m_clicked = false;
    return true;
}

void PlanTable::copyOverwrite(document::ConditionDocument& document,
                              const std::vector<int>& columns,
                              const std::vector<std::string>& classes) const {
    std::vector<std::string> lines;
    for (const PlanRow& row : m_rows) {
        // Columns not chosen stay empty in the copies rather than taking defaults. Each target's
        // whole plan section becomes these lines, so courses the target had that this class lacks
        // are removed.
        PlanRow kept(kPlanColumns);
        kept[PlanCourse] = row[PlanCourse];
        for (const int c : columns) {
            // The course is always copied. The course column and any number outside the grid's
            // columns are never taken from columns.
            if (c > PlanCourse && c < kPlanColumns) {
                kept[static_cast<std::size_t>(c)] = row[static_cast<std::size_t>(c)];
            }
        }
        lines.push_back(lineOf(kept));
    }
    for (const std::string& target : classes) {
        document.replaceSection(planSection(target), lines);
    }
}

void PlanTable::copyModify(document::ConditionDocument& document, const std::vector<int>& columns,
                           const std::vector<std::string>& classes) const {
    for (const std::string& target : classes) {
        const document::Marker marker = planSection(target);
        // Classes without a plan section are skipped, so modify mode never creates a plan.
        if (!document.hasSection(marker)) {
            continue;
        }
        std::vector<std::string> lines = document.sectionLines(marker);
        for (std::string& line : lines) {
            // Only lines whose course is in this grid change; every other line is written back as
            // it was. If the grid holds the course twice, the first row supplies the values.
            const std::string course = common::field(line, '|', PlanRecord::Course);
            const auto source = std::find_if(m_rows.begin(), m_rows.end(), [&](const PlanRow& r) {
                return r[PlanCourse] == course;
            });
            if (source == m_rows.end()) {
                continue;
            }
            // An older line is read into the current layout, a short one padded to it.
            PlanRecord record = PlanRecord::parse(line);
            if (record.fieldCount() < PlanRecord::FieldCount) {
                record.set(PlanRecord::FieldCount, record.text(PlanRecord::FieldCount));
            }
            for (const int c : columns) {
                if (c > PlanCourse && c < kPlanColumns) {
                    record.set(planColumnField(c), (*source)[static_cast<std::size_t>(c)]);
                }
            }
            line = record.format();
        }
        document.replaceSection(marker, lines);
    }
}

bool PlanTable::copyToClasses(document::ConditionDocument& document, PlanCopyMode mode,
                              common::UserDialogs& dialogs) const {
    if (mode == PlanCopyMode::None) {
        dialogs.message(common::MessageKind::Information, "请选择复制教学计划的方式！");
        return false;
    }
    common::ChoiceRequest columnRequest;
    columnRequest.multiple = true;
    columnRequest.title =
        mode == PlanCopyMode::Overwrite
            ? "除课程名称外，您还要将＜" + m_class + "＞ 班的哪些教学计划复制到其他班级？"
            : "您要将＜" + m_class + "＞ 班的哪些教学计划特征，复制到其他班级对应的课程计划中？";
    // Offers every column from PlanTeacher to the end. The chosen titles are mapped back to column
    // numbers below by comparing them with planColumnTitles.
    for (int c = PlanTeacher; c < kPlanColumns; ++c) {
        columnRequest.items.emplace_back(planColumnTitles()[static_cast<std::size_t>(c)]);
    }
    const std::vector<std::string> chosenTitles = dialogs.choose(columnRequest);
    if (chosenTitles.empty()) {
        return false;
    }
    std::vector<int> columns;
    for (int c = PlanTeacher; c < kPlanColumns; ++c) {
        if (contains(chosenTitles, planColumnTitles()[static_cast<std::size_t>(c)])) {
            columns.push_back(c);
        }
    }

    common::ChoiceRequest classRequest;
    classRequest.multiple = true;
    classRequest.title = "您要将“" + m_class + "”的教学计划复制到哪些班级？";
    classRequest.items = namesOf(document, document::section::className);
    const std::vector<std::string> classes = dialogs.choose(classRequest);
    // Cancelling either chooser ends the copy with the document unchanged.
    if (classes.empty()) {
        return false;
    }
    if (mode == PlanCopyMode::Overwrite) {
        copyOverwrite(document, columns, classes);
    } else {
        copyModify(document, columns, classes);
    }
    return true;
}

std::vector<std::string> PlanTable::previewLines() const {
    reports::ReportBuffer report;
    report.lines.emplace_back("教学计划");
    // The report first holds a "教学计划" line. Report row 1 then holds the column titles, and grid
    // row r goes to report row r + 2, filled one column at a time.
    for (int c = 0; c < kPlanColumns; ++c) {
        report.appendCell(std::string(planColumnTitles()[static_cast<std::size_t>(c)]), c + 1, 1);
        for (int r = 0; r < rowCount(); ++r) {
            report.appendCell(cell(r, c), c + 1, r + 2);
        }
    }
    return std::move(report.lines);
}

} // namespace tabwright::conditions
