/*
 * Drives one timetable window over the session's engine. Opening, whether through the menu chooser
 * or by name, checks the name against the engine and records the mode and name; refill then
 * rebuilds the view lines and the per-cell text map that text() reads. Navigation steps through
 * the names in the document section for the mode, and the popup and double click find a related
 * class, teacher or venue from the engine cells and reopen the view through switchTo. Class-mode
 * clicks go to the adjustment, which colour() consults for the selection and candidates. Any
 * change of name needs a refill, because text() reads only the cached map.
 */
#include "tabwright/views/timetable_view.h"

#include "common/fields.h"
#include "tabwright/conditions/entity_tables.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/teaching_group_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/shell/main_grid.h"

#include <algorithm>

namespace tabwright::views {

using common::Position;
using document::Marker;
using engine::classsheetinfm;

namespace {

// Warning used by openFor and switchTo when build rejects the name; the menu path uses the mode's
// own text instead.
constexpr std::string_view kCannotView = "没有自动排课，不能查看！";

// The document section whose lines list the names that previous, next and other step through; the
// return after the switch covers values outside the enum.
Marker sectionOf(ViewMode mode) {
    switch (mode) {
    case ViewMode::Class:
        return document::singletonSection(document::section::className);
    case ViewMode::Teacher:
        return document::singletonSection(document::section::teacher);
    case ViewMode::Venue:
        return document::singletonSection(document::section::venue);
    }
    return document::singletonSection(document::section::className);
}

// The chooser's title and the warning shown when the chosen name cannot be built.
struct MenuTexts {
    const char* chooser;
    const char* missing;
};

MenuTexts menuTexts(ViewMode mode) {
    switch (mode) {
    case ViewMode::Class:
        return {"请选择要查看课表班级", "你还没有自动排课！不能查看！"};
    case ViewMode::Teacher:
        return {"请选择要查看课表的教师", "你还没有自动排课，不能查看课表!"};
    case ViewMode::Venue:
        return {"请选择要查看使用状况的教学场地", "你还没有自动排课，不能查看！"};
    }
    return {"", ""};
}

} // namespace

// Example: an answer whose first number is 120 gives 120, while 0 or 2500 give nothing, so the
// caller keeps its old size.
std::optional<int> gridSizeFrom(const std::string& answer) {
    // A size beyond any screen is a slip of the keyboard, not a size.
    const int value = common::firstnumber(answer);
    return value > 0 && value <= 2000 ? std::optional<int>(value) : std::nullopt;
}

TimetableView::TimetableView(shell::Session& session, ViewSettings& settings, std::uint64_t seed)
    : m_session(session), m_settings(settings), m_adjustment(session, settings.adjustment, seed) {}

// Initialises the engine first; a failed initialisation with an empty message returns false
// without any dialog. Unlike navigation, the chooser lists names from the engine tables rather
// than the document sections, and only the first chosen name is used.
bool TimetableView::openFromMenu(ViewMode mode) {
    const engine::InitResult init = m_session.initialiseEngine();
    if (!init.ok) {
        if (!init.message.empty()) {
            m_session.dialogs().message(common::MessageKind::Error, init.message);
        }
        return false;
    }
    const engine::Engine& e = m_session.engine();
    common::ChoiceRequest request;
    request.title = menuTexts(mode).chooser;
    switch (mode) {
    case ViewMode::Class:
        for (const auto& c : e.classtable) {
            request.items.push_back(c.name);
        }
        break;
    case ViewMode::Teacher:
        for (const auto& t : e.teachertable) {
            request.items.push_back(t.name);
        }
        request.teachers = true;
        request.teachingGroups = conditions::teachingGroupChoices(m_session.document());
        break;
    case ViewMode::Venue:
        for (const auto& v : e.groundtable) {
            request.items.push_back(v.name);
        }
        break;
    }
    const std::vector<std::string> chosen = m_session.dialogs().choose(request);
    if (chosen.empty()) {
        return false;
    }
    if (!build(mode, chosen.front())) {
        m_session.dialogs().message(common::MessageKind::Warning, menuTexts(mode).missing);
        return false;
    }
    // open() receives -1 in teacher and venue modes, since classIndex() is only set in class mode.
    m_adjustment.open(classIndex());
    refill();
    return true;
}

// Same sequence as openFromMenu without the chooser, and with the generic warning on failure.
bool TimetableView::openFor(ViewMode mode, const std::string& name) {
    const engine::InitResult init = m_session.initialiseEngine();
    if (!init.ok) {
        if (!init.message.empty()) {
            m_session.dialogs().message(common::MessageKind::Error, init.message);
        }
        return false;
    }
    if (!build(mode, name)) {
        m_session.dialogs().message(common::MessageKind::Warning, std::string(kCannotView));
        return false;
    }
    m_adjustment.open(classIndex());
    refill();
    return true;
}

// Only validates the name and records mode and name; callers must refill afterwards. An empty
// timetable means no automatic scheduling has run, so every mode fails. On failure the previous
// mode and name stay in place.
bool TimetableView::build(ViewMode mode, const std::string& name) {
    const engine::Engine& e = m_session.engine();
    if (e.timetable.empty()) {
        return false;
    }
    switch (mode) {
    case ViewMode::Class: {
        const int c = e.classIndex(name);
        // The class index is also bounded by the timetable's size because the cell lookups index
        // the timetable by class.
        if (c < 0 || c >= static_cast<int>(e.timetable.size())) {
            return false;
        }
        break;
    }
    case ViewMode::Teacher:
        if (e.teacherIndex(name) < 0) {
            return false;
        }
        break;
    case ViewMode::Venue:
        if (e.venueIndex(name) < 0) {
            return false;
        }
        break;
    }
    m_mode = mode;
    m_name = name;
    // A fresh build shows the venue title in its as-opened form, with the space before 使用详情.
    m_navigated = false;
    return true;
}

// Unlike openFor, this does not reinitialise the engine, and it calls showClass rather than open
// on the adjustment. On failure the view keeps showing the old name.
bool TimetableView::switchTo(ViewMode mode, const std::string& name) {
    if (!build(mode, name)) {
        m_session.dialogs().message(common::MessageKind::Warning, std::string(kCannotView));
        return false;
    }
    m_adjustment.showClass(classIndex());
    refill();
    return true;
}

int TimetableView::classIndex() const {
    return m_mode == ViewMode::Class ? m_session.engine().classIndex(m_name) : -1;
}

int TimetableView::teacherIndex() const {
    return m_mode == ViewMode::Teacher ? m_session.engine().teacherIndex(m_name) : -1;
}

std::string TimetableView::title() const {
    switch (m_mode) {
    case ViewMode::Class:
        return "[" + m_name + "]课程表";
    case ViewMode::Teacher:
        return "[" + m_name + "]任课表";
    case ViewMode::Venue:
        return "[" + m_name + (m_navigated ? "]使用详情" : "] 使用详情");
    }
    return {};
}

int TimetableView::columns() const {
    const int days = m_session.engine().week.daycount;
    // Class mode adds one column for the holding area at day daycount + 1.
    return m_mode == ViewMode::Class ? days + 1 : days;
}

int TimetableView::rows() const { return m_session.engine().week.periodcount(); }

std::string TimetableView::columnHeader(int day) const {
    const engine::weekstructure& week = m_session.engine().week;
    // Example: with daycount 5 in class mode, day 6 is the holding area; any day outside 1..7 gets
    // an empty header.
    if (day == week.daycount + 1 && m_mode == ViewMode::Class) {
        return "暂存区";
    }
    return day >= 1 && day <= 7
               ? std::string(document::values::dayNames[static_cast<std::size_t>(day - 1)])
               : std::string();
}

std::string TimetableView::rowHeader(int period) const {
    return m_session.engine().week.periodLabel(period);
}

bool TimetableView::redLineAfter(int period) const {
    return m_session.engine().week.endsPart(period);
}

std::string TimetableView::text(Position position) const {
    // Reads the map built by refill, so the text is stale until refill runs after an engine
    // change; cells with no entry show empty.
    const auto it = m_texts.find({position.day, position.period});
    return it == m_texts.end() ? std::string() : it->second;
}

// Later rules override earlier ones: fixed, then the holding column, then selected, then
// candidate, then same course. Example: a candidate cell carrying the selected cell's course shows
// SameCourse.
CellColour TimetableView::colour(Position position) const {
    if (m_mode != ViewMode::Class) {
        return CellColour::Plain;
    }
    const engine::Engine& e = m_session.engine();
    const int c = classIndex();
    const classsheetinfm* cell = e.cell(c, position);
    CellColour colour = CellColour::Plain;
    if (cell && cell->status == engine::cellstatus::fixed) {
        colour = CellColour::ButtonFace;
    }
    if (position.day == e.week.daycount + 1) {
        colour = CellColour::Holding;
    }
    const auto selected = m_adjustment.selection();
    if (selected && *selected == position) {
        colour = CellColour::Selected;
    }
    if (m_adjustment.isCandidate(position)) {
        colour = CellColour::Candidate;
    }
    // The selected cell itself is excluded so it keeps its Selected colour.
    if (selected && !(*selected == position) && cell && !cell->course.empty()) {
        const classsheetinfm* source = e.cell(c, *selected);
        if (source && source->course == cell->course) {
            colour = CellColour::SameCourse;
        }
    }
    return colour;
}

std::string TimetableView::status() const {
    const engine::Engine& e = m_session.engine();
    switch (m_mode) {
    case ViewMode::Class:
        return classStatus(e, classIndex());
    case ViewMode::Teacher:
        return teacherStatus(e, teacherIndex());
    case ViewMode::Venue:
        // The venue status also needs the venue's plan lines, which come from the document rather
        // than the engine.
        return views::venueStatus(e, m_name, venuePlanLines());
    }
    return {};
}

std::array<std::string, 3> TimetableView::optionCaptions() const {
    switch (m_mode) {
    case ViewMode::Class:
        return {"显示课程名称", "显示场地名称", "显示教师姓名"};
    case ViewMode::Teacher:
        return {"显示课程名称", "显示班级名称", "显示场地名称"};
    case ViewMode::Venue:
        return {"显示课程名称", "显示班级名称", "显示教师姓名"};
    }
    return {};
}

std::array<std::string, 3> TimetableView::navigationCaptions() const {
    switch (m_mode) {
    case ViewMode::Class:
        return {"上一班级", "下一班级", "其它班级"};
    case ViewMode::Teacher:
        return {"上一教师", "下一教师", "其它教师"};
    case ViewMode::Venue:
        return {"上一场地", "下一场地", "其它场地"};
    }
    return {};
}

void TimetableView::setOptions(const DisplayOptions& options) {
    // Written into the shared settings so the options persist into later openings.
    m_settings.options = options;
    refill();
}

void TimetableView::refill() {
    const engine::Engine& e = m_session.engine();
    switch (m_mode) {
    case ViewMode::Class:
        m_lines = classLines(e, classIndex(), m_settings.options);
        break;
    case ViewMode::Teacher:
        m_lines = teacherLines(e, teacherIndex(), m_settings.options);
        break;
    case ViewMode::Venue:
        m_lines = venueLines(e, m_name, m_settings.options);
        break;
    }
    // The text map is derived from the lines, so the two are always rebuilt together.
    m_texts = cellTexts(m_lines);
}

std::vector<std::pair<std::string, std::string>> TimetableView::venuePlanLines() const {
    return views::venuePlanLines(m_session.document(), m_name);
}

void TimetableView::showUnplaced() {
    const engine::Engine& e = m_session.engine();
    std::string text;
    switch (m_mode) {
    case ViewMode::Class:
        text = classUnplacedMessage(e, classIndex());
        break;
    case ViewMode::Teacher:
        text = teacherUnplacedMessage(e, teacherIndex());
        break;
    case ViewMode::Venue:
        text = venueUnplacedMessage(e, m_name, venuePlanLines());
        break;
    }
    m_session.dialogs().message(common::MessageKind::Information, text);
}

// ---- Navigation -----------------------------------------------------------------------------

std::vector<std::string> TimetableView::sectionNames() const {
    std::vector<std::string> names;
    // Each name is field 1 of a '|'-separated section line, so the document's line order sets the
    // previous and next order.
    for (const std::string& line : m_session.document().sectionLines(sectionOf(m_mode))) {
        names.push_back(common::field(line, '|', 1));
    }
    return names;
}

// An empty name, or the current one, means stay put. m_navigated is set after switchTo, which had
// reset it, so the venue title switches to its moved-on form even when no move happened. In class
// mode the adjustment is shown again and the view is refilled even on a stay.
void TimetableView::navigateTo(const std::string& name) {
    if (!name.empty() && name != m_name) {
        switchTo(m_mode, name);
    }
    m_navigated = true;
    if (m_mode == ViewMode::Class) {
        m_adjustment.showClass(classIndex());
        refill();
    }
}

void TimetableView::previous() {
    const std::vector<std::string> names = sectionNames();
    const auto it = std::find(names.begin(), names.end(), m_name);
    // At the first name, or when the current name is not in the section, the empty name keeps the
    // view where it is. Example: names A, B, C at A stays on A.
    navigateTo(it != names.end() && it != names.begin() ? *(it - 1) : std::string());
}

void TimetableView::next() {
    const std::vector<std::string> names = sectionNames();
    const auto it = std::find(names.begin(), names.end(), m_name);
    // At the last name, or when the name is absent, the view stays.
    navigateTo(it != names.end() && it + 1 != names.end() ? *(it + 1) : std::string());
}

void TimetableView::other() {
    common::ChoiceRequest request;
    request.title = m_mode == ViewMode::Class     ? "请选择要查看哪些班级的课表"
                    : m_mode == ViewMode::Teacher ? "请选择要查看哪些教师的课表"
                                                  : "请选择要查看哪些教学场地的使用详情";
    request.items = sectionNames();
    request.teachers = m_mode == ViewMode::Teacher;
    if (request.teachers) {
        // Only the teacher chooser offers teaching groups alongside the names.
        request.teachingGroups = conditions::teachingGroupChoices(m_session.document());
    }
    const std::vector<std::string> chosen = m_session.dialogs().choose(request);
    navigateTo(chosen.empty() ? std::string() : chosen.front());
}

// ---- Popup and double click -----------------------------------------------------------------

std::array<std::string, 2> TimetableView::popupCaptions(Position position) const {
    // The names are placed inside brackets because choosePopup extracts them back out of the same
    // captions. Fixed cells, and positions with no matching cell, leave the brackets empty.
    const engine::Engine& e = m_session.engine();
    std::string first;
    std::string second;
    switch (m_mode) {
    case ViewMode::Class: {
        const classsheetinfm* cell = e.cell(classIndex(), position);
        if (cell && cell->status != engine::cellstatus::fixed) {
            first = cell->teacher;
            if (first.empty()) {
                // With no teacher on the cell, the plan line's group is scanned without a break,
                // so the last in-range index wins. Example: a group {3, -1, 5} gives teacher 5. An
                // empty group falls back to the line's teacher text.
                const engine::classplaninfm* line =
                    e.planLineOf(classIndex(), e.planLine(classIndex(), cell->course));
                if (line) {
                    for (int t : line->teacherGroup) {
                        if (t >= 0 && t < static_cast<int>(e.teachertable.size())) {
                            first = e.teachertable[static_cast<std::size_t>(t)].name;
                        }
                    }
                    if (first.empty()) {
                        first = line->teacher;
                    }
                }
            }
            second = cell->venue;
        }
        return {"查看[" + first + "]任课表", "查看[" + second + "]使用详情"};
    }
    case ViewMode::Teacher: {
        const int t = teacherIndex();
        if (t >= 0) {
            // Takes the first assignment whose class cell holds the course as first or second
            // course. It stops there even when that cell is fixed, which leaves both names empty.
            for (const auto& a : e.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
                const classsheetinfm* cell = e.cell(a.classIndex, position);
                if (cell && !a.course.empty() &&
                    (cell->course == a.course || cell->secondCourse == a.course)) {
                    if (cell->status != engine::cellstatus::fixed) {
                        first = a.className;
                        second = cell->venue;
                    }
                    break;
                }
            }
        }
        return {"查看[" + first + "]课程表", "查看[" + second + "]使用详情"};
    }
    case ViewMode::Venue:
        // Takes the first class in timetable order that uses this venue as first or second venue.
        for (std::size_t k = 0; k < e.timetable.size(); ++k) {
            const classsheetinfm* cell = e.cell(static_cast<int>(k), position);
            if (cell && (cell->venue == m_name || cell->secondVenue == m_name)) {
                if (cell->status != engine::cellstatus::fixed) {
                    first = e.timetable[k].className;
                    second = cell->teacher;
                }
                break;
            }
        }
        return {"查看[" + first + "]课程表", "查看[" + second + "]任课表"};
    }
    return {};
}

void TimetableView::choosePopup(Position position, int item) {
    // Recomputes the captions so the chosen name matches what the popup showed for this position,
    // as long as the engine has not changed in between.
    const std::array<std::string, 2> captions = popupCaptions(position);
    if (item < 1 || item > 2) {
        return;
    }
    const std::string name = shell::bracketText(captions[static_cast<std::size_t>(item - 1)]);
    if (name.empty()) {
        return;
    }
    // Item 1 always opens the first caption's kind and item 2 the second's, following the pairs
    // built in popupCaptions.
    ViewMode target = ViewMode::Class;
    switch (m_mode) {
    case ViewMode::Class:
        target = item == 1 ? ViewMode::Teacher : ViewMode::Venue;
        break;
    case ViewMode::Teacher:
        target = item == 1 ? ViewMode::Class : ViewMode::Venue;
        break;
    case ViewMode::Venue:
        target = item == 1 ? ViewMode::Class : ViewMode::Teacher;
        break;
    }
    switchTo(target, name);
}

// Tries the cell's teacher name, then the plan line's teacherIndex, then the first non-negative
// group entry; unlike popupCaptions, this takes the first entry. The index is not checked against
// the teacher table here, so doubleClick bounds it before use.
int TimetableView::floatingTeacher(Position position) const {
    const engine::Engine& e = m_session.engine();
    const int c = classIndex();
    const classsheetinfm* cell = e.cell(c, position);
    if (!cell || cell->course.empty()) {
        return -1;
    }
    if (!cell->teacher.empty()) {
        return e.teacherIndex(cell->teacher);
    }
    const engine::classplaninfm* line = e.planLineOf(c, e.planLine(c, cell->course));
    if (!line) {
        return -1;
    }
    if (line->teacherIndex >= 0) {
        return line->teacherIndex;
    }
    for (int t : line->teacherGroup) {
        if (t >= 0) {
            return t;
        }
    }
    return -1;
}

void TimetableView::doubleClick(Position position) {
    const engine::Engine& e = m_session.engine();
    // Class mode opens the teacher that floatingTeacher finds; venue mode ignores double clicks.
    if (m_mode == ViewMode::Class) {
        const int t = floatingTeacher(position);
        if (t >= 0 && t < static_cast<int>(e.teachertable.size())) {
            switchTo(ViewMode::Teacher, e.teachertable[static_cast<std::size_t>(t)].name);
        }
        return;
    }
    if (m_mode == ViewMode::Teacher) {
        const int t = teacherIndex();
        if (t < 0 || !e.week.contains(position.day, position.period)) {
            return;
        }
        // Only a match on the first course switches to the class; a second course does not, unlike
        // in popupCaptions.
        for (const auto& a : e.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
            const classsheetinfm* cell = e.cell(a.classIndex, position);
            if (cell && !a.course.empty() && cell->course == a.course) {
                switchTo(ViewMode::Class, a.className);
                return;
            }
        }
    }
}

void TimetableView::click(Position position) {
    if (m_mode != ViewMode::Class) {
        return;
    }
    // The click may change the selection, candidates or timetable, so the texts are rebuilt
    // straight away.
    m_adjustment.click(position);
    refill();
}

// ---- The lock -------------------------------------------------------------------------------

bool TimetableView::locked() const {
    // Reads the engine's flag, which is false outside teacher mode.
    const int t = teacherIndex();
    return t >= 0 && m_session.engine().teachertable[static_cast<std::size_t>(t)].locked;
}

// Sets the engine flag first, so it changes even when the teacher section is missing. The scan
// skips the lines at range->first and range->last and rewrites only the first line whose name
// matches, and only when setLocked reports a change. The session is marked modified in every
// teacher-mode call.
void TimetableView::setLocked(bool locked) {
    const int t = teacherIndex();
    if (t < 0) {
        return;
    }
    m_session.engine().teachertable[static_cast<std::size_t>(t)].locked = locked;
    document::ConditionDocument& d = m_session.document();
    const auto range = d.sectionRange(sectionOf(ViewMode::Teacher));
    if (range) {
        std::vector<std::string>& lines = d.lines();
        for (int i = range->first + 1; i < range->last; ++i) {
            std::string& line = lines[static_cast<std::size_t>(i)];
            if (common::field(line, '|', 1) != m_name) {
                continue;
            }
            document::TeacherRecord record = document::TeacherRecord::parse(line);
            if (record.setLocked(locked)) {
                line = record.format();
            }
            break;
        }
    }
    m_session.setModified(true);
}

// ---- Printing -------------------------------------------------------------------------------

reports::ReportBuffer TimetableView::print() const {
    // Cells are emitted day by day, period by period, up to daycount, so the holding area is never
    // printed. The texts come from the cached map, so they reflect the last refill.
    reports::ReportBuffer buffer = reports::ReportBuffer::ofKind(reports::ReportKind::Stacked);
    const engine::weekstructure& week = m_session.engine().week;
    std::vector<std::string> data;
    for (int d = 1; d <= week.daycount; ++d) {
        for (int p = 1; p <= week.periodcount(); ++p) {
            data.push_back(reports::reportDataLine(text({d, p}), d, p));
        }
    }
    const char* suffix = m_mode == ViewMode::Class     ? " 课程表"
                         : m_mode == ViewMode::Teacher ? " 任课表"
                                                       : " 使用情况表";
    buffer.appendBlock(m_name + suffix, data);
    return buffer;
}

} // namespace tabwright::views
