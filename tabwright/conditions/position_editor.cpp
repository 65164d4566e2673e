/*
 * Edits the position conditions of a timetable document on a grid of days by periods. These are
 * fixed lessons of a class, of a teacher or of linked groups, and "不排"-style limits of classes,
 * courses, teachers, venues and teaching groups. Free functions check prerequisites and let the
 * user choose the entity. PositionEditor then loads that entity's section into m_cells, keeps
 * positions outside the week in m_hidden, and turns the grid back into items with items(). click
 * toggles a cell and, before fixing a lesson, asks fixRefusal, which checks the document, the
 * engine tables and PlacementRules. Most kinds write on save, moveTo or copy; TeacherFixed writes
 * each click into the class sections at once.
 */
#include "tabwright/conditions/position_editor.h"

#include "common/fields.h"
#include "tabwright/conditions/entity_tables.h"
#include "tabwright/conditions/exclusion_positions.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/linked_group_records.h"
#include "tabwright/document/sections/teaching_group_record.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <algorithm>

namespace tabwright::conditions {

using common::Position;
using document::ConditionDocument;
using document::Marker;
using document::PositionItem;

namespace {

// Linear search over a short brace list of cases; used to test a kind against groups of kinds
// without a chain of comparisons.
bool hasCase(std::initializer_list<PositionCase> cases, PositionCase kind) {
    return std::find(cases.begin(), cases.end(), kind) != cases.end();
}

// The section listing the case's entities.
std::string_view entitySectionName(PositionCase kind) {
    // ClassFixed and ClassLimits share the class list, and the two teacher cases share the teacher
    // list; an unhandled value falls through to an empty name.
    switch (kind) {
    case PositionCase::ClassFixed:
    case PositionCase::ClassLimits:
        return document::section::className;
    case PositionCase::CourseLimits:
        return document::section::course;
    case PositionCase::TeacherLimits:
    case PositionCase::TeacherFixed:
        return document::section::teacher;
    case PositionCase::VenueLimits:
        return document::section::venue;
    case PositionCase::GroupLimits:
        return document::section::teachingGroup;
    case PositionCase::LinkedFixed:
        return document::section::linkedGroup;
    }
    return {};
}

// Both fixed kinds write to the classFixed section of an entity, so TeacherFixed items land in the
// sections of the classes, keyed by class name. LinkedFixed ignores the entity and always uses the
// one linkedFixed section.
Marker sectionOf(PositionCase kind, const std::string& entity) {
    switch (kind) {
    case PositionCase::ClassFixed:
    case PositionCase::TeacherFixed:
        return document::entitySection(document::prefix::classFixed, entity);
    case PositionCase::ClassLimits:
        return document::entitySection(document::prefix::classLimit, entity);
    case PositionCase::CourseLimits:
        return document::entitySection(document::prefix::courseLimit, entity);
    case PositionCase::TeacherLimits:
        return document::entitySection(document::prefix::teacherLimit, entity);
    case PositionCase::VenueLimits:
        return document::entitySection(document::prefix::venueLimit, entity);
    case PositionCase::GroupLimits:
        return document::entitySection(document::prefix::teachingGroupLimit, entity);
    case PositionCase::LinkedFixed:
        return document::singletonSection(document::section::linkedFixed);
    }
    return document::singletonSection(document::section::linkedFixed);
}

// The title of the entity chooser; LinkedFixed has no chooser, so it gets an empty title.
std::string chooserTitle(PositionCase kind) {
    switch (kind) {
    case PositionCase::ClassFixed:
        return "请选择要进行预排课程的班级";
    case PositionCase::ClassLimits:
        return "请选择要设置排课限制的班级";
    case PositionCase::CourseLimits:
        return "请选择要设置排课限制的课程";
    case PositionCase::TeacherLimits:
        return "请选择要设置排课限制的教师";
    case PositionCase::VenueLimits:
        return "请选择要设置排课限制的场地";
    case PositionCase::TeacherFixed:
        return "请选择要进行预排课程的教师";
    case PositionCase::GroupLimits:
        return "请选择要设置排课限制的教研组";
    case PositionCase::LinkedFixed:
        return {};
    }
    return {};
}

// Lines whose name trims to nothing are dropped, so a section of blank or nameless lines counts as
// empty in checkPrerequisites.
std::vector<std::string> namesIn(const ConditionDocument& document, std::string_view section) {
    std::vector<std::string> names;
    for (const std::string& line : document.sectionLines(document::singletonSection(section))) {
        // The linked groups' section holds bare names; every other one names in field 1.
        std::string name = line.find('|') == std::string::npos ? line : common::field(line, '|', 1);
        if (!common::trim(name).empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// A class's plan line of a course, or nothing.
std::optional<std::string> planLineOf(const ConditionDocument& document,
                                      const std::string& className, const std::string& course) {
    // Returns the first plan line of the class whose field 1 equals the course; a later line with
    // the same course is never seen.
    for (const std::string& line :
         document.sectionLines(document::entitySection(document::prefix::classPlan, className))) {
        if (common::field(line, '|', 1) == course) {
            return line;
        }
    }
    return std::nullopt;
}

// The teachers of a plan line: its teacher, then its teacher group.
std::vector<std::string> teachersOf(const std::string& line) {
    std::vector<std::string> teachers;
    // The teacher of field 2 comes first, so callers that take front() get it; field 16 holds
    // '&'-separated group members.
    if (const std::string teacher = common::field(line, '|', 2); !teacher.empty()) {
        teachers.push_back(teacher);
    }
    // Empty pieces, such as the one from the appended '&' or an empty field, are skipped, and a
    // member already listed is not added twice.
    for (const std::string& member : common::split(common::field(line, '|', 16) + "&", '&')) {
        if (!member.empty() &&
            std::find(teachers.begin(), teachers.end(), member) == teachers.end()) {
            teachers.push_back(member);
        }
    }
    return teachers;
}

// The three parts of a school day, each with its own weekly plan count in a plan line.
enum class Part { Early, Regular, Evening };

Part partOf(const document::Week& week, int period) {
    // Example with earlycount 1 and lastAfternoon() 8: period 1 is Early, period 5 is Regular, and
    // period 9 is Evening.
    if (period <= week.earlycount) {
        return Part::Early;
    }
    return period <= week.lastAfternoon() ? Part::Regular : Part::Evening;
}

// Early and Evening counts are whole numbers from fields 11 and 12; the Regular count comes from
// field 3 as a decimal, so half lessons such as 2.5 survive. Negative values clamp to 0.
double plannedIn(const std::string& line, Part part) {
    switch (part) {
    case Part::Early:
        return std::max(0, common::firstnumber(common::field(line, '|', 11)));
    case Part::Regular:
        return std::max(0.0, common::firstdecimal(common::field(line, '|', 3)));
    case Part::Evening:
        return std::max(0, common::firstnumber(common::field(line, '|', 12)));
    }
    return 0;
}

// The word for the part, used inside refusal messages.
const char* partWord(Part part) {
    return part == Part::Early ? "早自习" : part == Part::Regular ? "上下午" : "晚自习";
}

std::vector<PositionItem> itemsOf(const ConditionDocument& document, const Marker& marker) {
    return document::parsePositionItems(document.sectionLines(marker));
}

struct LinkedMember {
    std::string className;
    std::string course;
};

// Lines whose class name is empty are dropped, so a group with no parsable members yields an empty
// list.
std::vector<LinkedMember> membersOf(const ConditionDocument& document, const std::string& group) {
    std::vector<LinkedMember> members;
    for (const std::string& line :
         document.sectionLines(document::entitySection(document::prefix::linkedPlan, group))) {
        const auto member = document::LinkedMemberRecord::parse(line);
        if (!member.className().empty()) {
            members.push_back({member.className(), member.course()});
        }
    }
    return members;
}

} // namespace

// The week section is checked first; without it no entity list matters. Returns Ready at once when
// the kind's entity list has a name, and otherwise asks whether to open the matching setup.
Prerequisite checkPrerequisites(PositionCase kind, const ConditionDocument& document,
                                common::UserDialogs& dialogs) {
    const bool classLimits = kind == PositionCase::ClassLimits;
    if (!document.hasSection(document::singletonSection(document::section::week))) {
        const std::string question = classLimits ? "您必须先输入周课时特征，要设置吗？"
                                                 : "您必须先设置周课时特征，要设置吗？";
        return dialogs.ask(question, common::Buttons::YesNo) == common::Answer::Yes
                   ? Prerequisite::OpenWeek
                   : Prerequisite::Stop;
    }
    // For LinkedFixed this looks at the linked group section, so an editor for linked groups needs
    // at least one group.
    if (!namesIn(document, entitySectionName(kind)).empty()) {
        return Prerequisite::Ready;
    }
    std::string question;
    // Most kinds open the general entity setup; only courses and linked courses open their own.
    Prerequisite open = Prerequisite::OpenEntities;
    switch (kind) {
    case PositionCase::ClassFixed:
        question = "您还没有设置班级名称，要设置吗？";
        break;
    case PositionCase::ClassLimits:
        question = "您还没有输入班级名称，要设置吗？";
        break;
    case PositionCase::CourseLimits:
        question = "您还没有输入课程名称，要设置吗？";
        open = Prerequisite::OpenCourses;
        break;
    case PositionCase::TeacherLimits:
        question = "您还没有输入教师姓名，要设置吗？";
        break;
    case PositionCase::VenueLimits:
        question = "您还没有设置场地名称，要设置吗？";
        break;
    case PositionCase::TeacherFixed:
        question = "您还没有设置教师名称，要设置吗？";
        break;
    case PositionCase::GroupLimits:
        question = "您还没有设置教研组，要设置吗？";
        break;
    case PositionCase::LinkedFixed:
        question = "您还没有设置关联课程，要设置吗？";
        open = Prerequisite::OpenLinkedCourses;
        break;
    }
    return dialogs.ask(question, common::Buttons::YesNo) == common::Answer::Yes
               ? open
               : Prerequisite::Stop;
}

// LinkedFixed edits one shared section, so it has no entity list. previous and next then find
// nothing and only reload.
std::vector<std::string> positionEntities(PositionCase kind, const ConditionDocument& document) {
    return kind == PositionCase::LinkedFixed ? std::vector<std::string>{}
                                             : namesIn(document, entitySectionName(kind));
}

// LinkedFixed returns an empty string rather than nullopt, so the caller goes on with no entity.
// nullopt means the user chose nothing.
std::optional<std::string> choosePositionEntity(PositionCase kind,
                                                const ConditionDocument& document,
                                                common::UserDialogs& dialogs) {
    if (kind == PositionCase::LinkedFixed) {
        return std::string();
    }
    common::ChoiceRequest request;
    request.title = chooserTitle(kind);
    request.items = positionEntities(kind, document);
    // Teacher cases also offer teachers and teaching groups, so the user can pick a teacher by
    // group.
    if (hasCase({PositionCase::TeacherLimits, PositionCase::TeacherFixed}, kind)) {
        request.teachers = true;
        request.teachingGroups = teachingGroupChoices(document);
    }
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return std::nullopt;
    }
    // Only the first choice is used even if the dialog returns several.
    return chosen.front();
}

// ---- The editor -----------------------------------------------------------------------------

PositionEditor::PositionEditor(shell::Session& session, PositionCase kind, std::string entity)
    : m_session(session), m_kind(kind), m_entity(std::move(entity)),
      m_week(documentWeek(session.document())) {
    // load filters positions against m_week, which is taken from the document just above, before
    // the grid is filled.
    load();
}

// The five limit kinds; a click in these fills a cell with a limit value instead of a chosen
// lesson.
bool PositionEditor::limitsCase() const {
    return hasCase({PositionCase::ClassLimits, PositionCase::CourseLimits,
                    PositionCase::TeacherLimits, PositionCase::VenueLimits,
                    PositionCase::GroupLimits},
                   m_kind);
}

// Window title built around the current entity; LinkedFixed has no entity to name.
std::string PositionEditor::title() const {
    switch (m_kind) {
    case PositionCase::ClassFixed:
        return "预先安排[" + m_entity + "]的某些课程";
    case PositionCase::ClassLimits:
        return "设置[" + m_entity + "]的排课限制";
    case PositionCase::CourseLimits:
        return "设置[" + m_entity + "]课程的排课限制";
    case PositionCase::TeacherLimits:
        return "设置[" + m_entity + "]教师的排课限制";
    case PositionCase::VenueLimits:
        return "设置[" + m_entity + "]场地的排课限制";
    case PositionCase::TeacherFixed:
        return "预先安排[" + m_entity + "]教师的某些课程";
    case PositionCase::GroupLimits:
        return "设置[" + m_entity + "]教研组的排课限制";
    case PositionCase::LinkedFixed:
        return "预先安排关联课";
    }
    return {};
}

// The noun for the kind of entity, used in the copy chooser's title.
std::string PositionEditor::navigationNoun() const {
    switch (m_kind) {
    case PositionCase::ClassFixed:
    case PositionCase::ClassLimits:
        return "班级";
    case PositionCase::CourseLimits:
        return "课程";
    case PositionCase::TeacherLimits:
    case PositionCase::TeacherFixed:
        return "教师";
    case PositionCase::VenueLimits:
        return "场地";
    case PositionCase::GroupLimits:
        return "教研组";
    case PositionCase::LinkedFixed:
        return {};
    }
    return {};
}

std::string PositionEditor::text(int row, int column) const {
    // Grid row and column are 0-based while cells are keyed (day, period) from 1: row 2, column 0
    // reads day 1, period 3.
    const auto it = m_cells.find({column + 1, row + 1});
    return it == m_cells.end() ? std::string() : it->second;
}

void PositionEditor::load() {
    // Every per-entity state is cleared, including pending partner items, so nothing carries over
    // when moveTo switches entity.
    m_cells.clear();
    m_marks.clear();
    m_partnerItems.clear();
    const ConditionDocument& document = m_session.document();
    m_hidden.clear();
    // Several items at one position share a cell, joined by '|'; items() splits them apart again.
    auto put = [this](const PositionItem& item, const std::string& shown) {
        const auto p = common::parsePosition(item.position);
        // Positions the week no longer has stay out of the grid but are written back as they were.
        if (!p || !m_week.contains(p->day, p->period)) {
            m_hidden.push_back(item);
            return;
        }
        std::string& cell = m_cells[{p->day, p->period}];
        cell += (cell.empty() ? "" : "|") + shown;
    };
    // Lessons are reloaded before the grid, because TeacherFixed builds its cells from m_lessons.
    loadLessons();
    if (m_kind == PositionCase::TeacherFixed) {
        // Each lesson is "class:course". The class's fixed section is read and every item of that
        // course is shown as the whole lesson text, so cells of this kind hold "class:course".
        for (const std::string& lesson : m_lessons) {
            const std::string className = lesson.substr(0, lesson.find(':'));
            const std::string course = lesson.substr(lesson.find(':') + 1);
            for (const PositionItem& item : itemsOf(document, sectionOf(m_kind, className))) {
                if (item.value == course) {
                    put(item, lesson);
                }
            }
        }
        // TeacherFixed has no section of its own, so the general loading below is skipped.
        return;
    }
    for (const PositionItem& item : itemsOf(document, sectionOf(m_kind, m_entity))) {
        put(item, item.value);
    }
}

void PositionEditor::loadLessons() {
    m_lessons.clear();
    // Any earlier selection is dropped, since its index would point into the old lesson list.
    m_selected = -1;
    const ConditionDocument& document = m_session.document();
    if (m_kind == PositionCase::ClassFixed) {
        std::vector<std::string> halves;
        for (const std::string& line : document.sectionLines(
                 document::entitySection(document::prefix::classPlan, m_entity))) {
            const std::string course = common::field(line, '|', 1);
            const std::string weekly = common::field(line, '|', 3);
            if (course.empty()) {
                continue;
            }
            // A course with a whole-number weekly count of at least one can be fixed on its own.
            if (common::firstnumber(weekly) > 0) {
                m_lessons.push_back(course);
            }
            // A course whose decimal reading differs from its integer reading has a fractional
            // count, and is fixed only as half of a pair.
            if (common::firstdecimal(weekly) != common::firstnumber(weekly)) {
                halves.push_back(course);
            }
        }
        // Each unordered pair of half courses becomes one lesson "A|B": halves Music, Art and PE
        // give Music|Art, Music|PE and Art|PE.
        for (std::size_t i = 0; i < halves.size(); ++i) {
            for (std::size_t j = i + 1; j < halves.size(); ++j) {
                m_lessons.push_back(halves[i] + "|" + halves[j]);
            }
        }
    } else if (m_kind == PositionCase::TeacherFixed) {
        for (const std::string& className : namesIn(document, document::section::className)) {
            for (const std::string& line : document.sectionLines(
                     document::entitySection(document::prefix::classPlan, className))) {
                const auto teachers = teachersOf(line);
                // A plan line counts for this teacher when the teacher is its own teacher or one
                // of its group members; each such line becomes a "class:course" lesson.
                if (std::find(teachers.begin(), teachers.end(), m_entity) != teachers.end()) {
                    m_lessons.push_back(className + ":" + common::field(line, '|', 1));
                }
            }
        }
    } else if (m_kind == PositionCase::LinkedFixed) {
        m_lessons = namesIn(document, document::section::linkedGroup);
    }
}

std::vector<PositionItem> PositionEditor::items() const {
    // Hidden items come first and pass through unchanged, so saving never loses positions the week
    // no longer shows.
    std::vector<PositionItem> items = m_hidden;
    for (const auto& [cell, value] : m_cells) {
        const std::string position = common::positionText(cell.first, cell.second);
        // A half pair "A|B" in one cell gives two items at the same position; classFixRefusal
        // counts such shared positions as halves.
        for (const std::string& part : common::split(value + "|", '|')) {
            if (!part.empty()) {
                items.push_back({part, position});
            }
        }
    }
    return items;
}

void PositionEditor::writeSection(const std::string& entity,
                                  const std::vector<PositionItem>& items) {
    // Replaces the whole section of the entity and marks the session modified; callers pass every
    // item the section must keep.
    m_session.document().replaceSection(sectionOf(m_kind, entity),
                                        document::formatPositionItems(items));
    m_session.setModified(true);
}

bool PositionEditor::click(int row, int column) {
    // A click outside the grid changes nothing and returns false.
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) {
        return false;
    }
    const Position p{column + 1, row + 1};
    const std::pair<int, int> key{p.day, p.period};
    common::UserDialogs& dialogs = m_session.dialogs();
    ConditionDocument& document = m_session.document();
    const auto found = m_cells.find(key);
    // An occupied cell is cleared whatever it holds, so a second click undoes a fix or a limit.
    if (found != m_cells.end()) {
        if (m_kind == PositionCase::TeacherFixed) {
            // Taken out of the class's section at once, as it was put in.
            for (const std::string& lesson : common::split(found->second + "|", '|')) {
                const std::string className = lesson.substr(0, lesson.find(':'));
                const std::string course = lesson.substr(lesson.find(':') + 1);
                auto kept = itemsOf(document, sectionOf(m_kind, className));
                std::erase_if(kept, [&](const PositionItem& item) {
                    return item.value == course && item.position == common::positionText(p);
                });
                writeSection(className, kept);
            }
        }
        // A combined lesson taken out again is not fixed in its partner classes either.
        for (auto& [partner, pending] : m_partnerItems) {
            std::erase_if(pending, [&](const PositionItem& item) {
                return item.position == common::positionText(p);
            });
        }
        m_cells.erase(found);
        m_session.setModified(true);
        return true;
    }
    if (limitsCase()) {
        // ClassLimits always sets "不排"; the other limit kinds follow m_restriction, and any value
        // other than Never or RatherNot sets "最佳位置".
        m_cells[key] = m_kind == PositionCase::ClassLimits       ? "不排"
                       : m_restriction == Restriction::Never     ? "不排"
                       : m_restriction == Restriction::RatherNot ? "尽量不排"
                                                                 : "最佳位置";
        m_session.setModified(true);
        return true;
    }
    // A class without a plan has no lessons to fix, so the click is refused before the selection
    // is checked.
    if (m_kind == PositionCase::ClassFixed &&
        document.sectionLines(document::entitySection(document::prefix::classPlan, m_entity))
            .empty()) {
        dialogs.message(common::MessageKind::Warning, "您还没有输入“" + m_entity +
                                                          "”的教学计划，必" +
                                                          "须先输入才能才能预排课程");
        return false;
    }
    // m_selected is -1 after loadLessons until a lesson is chosen, and must be an index into
    // m_lessons.
    if (m_selected < 0 || m_selected >= static_cast<int>(m_lessons.size())) {
        dialogs.message(common::MessageKind::Warning,
                        "(1)请在右面方框内选择要预排的课程\r(2)如果右面方框内是空白的，那，您可能还"
                        "没有设置好排课条件第4步：班级教学计划！");
        return false;
    }
    if (!document.hasSection(document::singletonSection(document::section::week))) {
        dialogs.message(common::MessageKind::Warning, "没有输入周课时特征!");
        return false;
    }
    const std::string lesson = m_lessons[static_cast<std::size_t>(m_selected)];
    // The cell is set only after every check passes; a refusal leaves the grid and the document
    // unchanged.
    if (const std::string refusal = fixRefusal(lesson, p); !refusal.empty()) {
        dialogs.message(common::MessageKind::Warning, refusal);
        return false;
    }
    m_cells[key] = lesson;
    m_session.setModified(true);
    // TeacherFixed writes at once: the course is appended to the fixed section of the class named
    // before the ':'.
    if (m_kind == PositionCase::TeacherFixed) {
        const std::string className = lesson.substr(0, lesson.find(':'));
        auto items = itemsOf(document, sectionOf(m_kind, className));
        items.push_back({lesson.substr(lesson.find(':') + 1), common::positionText(p)});
        writeSection(className, items);
    }
    // For each course of the lesson, field 9 of the class's plan line lists the merged classes,
    // comma-separated. Each class other than this one gets a pending item at the same position,
    // which save writes into that class's section.
    if (m_kind == PositionCase::ClassFixed && m_fixPartners) {
        for (const std::string& course : common::split(lesson + "|", '|')) {
            const auto line = planLineOf(document, m_entity, course);
            const std::string merged = line ? common::field(*line, '|', 9) : std::string();
            if (merged.empty() || merged == "不是合班课") {
                continue;
            }
            for (const std::string& partner : common::split(merged + ",", ',')) {
                if (!partner.empty() && partner != m_entity) {
                    m_partnerItems[partner].push_back({course, common::positionText(p)});
                }
            }
        }
    }
    return true;
}

// ---- Fixing checks ----------------------------------------------------------------------------

std::string PositionEditor::fixRefusal(const std::string& lesson, Position p) {
    // Linked groups are checked against their members' plans only, without the engine tables.
    if (m_kind == PositionCase::LinkedFixed) {
        return linkedFixRefusal(lesson, p);
    }
    // The tables as the document stands; built again only when it changed.
    if (!m_session.engineCurrent()) {
        return "排课条件不完整，不能预排课程！";
    }
    const engine::PlacementRules rules(m_session.engine(), m_session.document());
    // The class and course come from the "class:course" lesson; TeacherFixed lessons are never
    // half pairs.
    if (m_kind == PositionCase::TeacherFixed) {
        return classFixRefusal(lesson.substr(0, lesson.find(':')),
                               lesson.substr(lesson.find(':') + 1), p, rules);
    }
    // A half pair checks each of its two courses in turn, and the first refusal wins.
    for (const std::string& course : common::split(lesson + "|", '|')) {
        if (course.empty()) {
            continue;
        }
        if (std::string refusal = classFixRefusal(m_entity, course, p, rules); !refusal.empty()) {
            return refusal;
        }
    }
    return {};
}

std::string PositionEditor::classFixRefusal(const std::string& className, const std::string& course,
                                            Position p, const engine::PlacementRules& rules) {
    const ConditionDocument& document = m_session.document();
    const engine::Engine& engine = m_session.engine();
    // A course with no plan line in the class is not refused here.
    const std::optional<std::string> line = planLineOf(document, className, course);
    if (!line) {
        return {};
    }
    const std::vector<std::string> teachers = teachersOf(*line);
    // Messages and the exclusion check use only the first teacher, the one of field 2 when
    // present.
    const std::string teacher = teachers.empty() ? std::string() : teachers.front();
    const std::string where = m_week.slotName(p); // "星期一上午第3节"
    // Positions are compared as text, so every item must use the form that positionText writes.
    const std::string position = common::positionText(p);

    // Every fixed lesson at the slot in the other classes, and the linked groups fixed there.
    struct Fixed {
        std::string className;
        std::string course;
        std::vector<std::string> teachers;
        std::string venue;
    };
    std::vector<Fixed> fixedHere;
    // Fixed lessons of other classes at this slot, with the teachers and venue of their plan
    // lines; a lesson without a plan line joins with no teachers and no venue.
    for (const std::string& other : namesIn(document, document::section::className)) {
        if (other == className) {
            continue;
        }
        for (const PositionItem& item :
             itemsOf(document, document::entitySection(document::prefix::classFixed, other))) {
            if (item.position != position) {
                continue;
            }
            const auto otherLine = planLineOf(document, other, item.value);
            fixedHere.push_back({other, item.value,
                                 otherLine ? teachersOf(*otherLine) : std::vector<std::string>{},
                                 otherLine ? common::field(*otherLine, '|', 4) : std::string()});
        }
    }
    // Members of linked groups fixed at this slot also occupy their teachers and venues; members
    // in this class are left to the check below.
    for (const PositionItem& item :
         itemsOf(document, document::singletonSection(document::section::linkedFixed))) {
        if (item.position != position) {
            continue;
        }
        for (const std::string& memberLine : document.sectionLines(
                 document::entitySection(document::prefix::linkedPlan, item.value))) {
            const auto member = document::LinkedMemberRecord::parse(memberLine);
            if (member.className() == className) {
                continue;
            }
            fixedHere.push_back(
                {member.className(), member.course(), {member.teacher()}, member.venue()});
        }
    }
    // The class's own slot: one lesson (or one half pair) and no linked group of the class.
    if (m_kind == PositionCase::TeacherFixed) {
        for (const PositionItem& item :
             itemsOf(document, document::entitySection(document::prefix::classFixed, className))) {
            if (item.position == position) {
                return "“" + className + "”班在" + where + "课已预先安排了“" + item.value +
                       "”课程!";
            }
        }
    }
    // A linked group fixed at this slot that includes this class blocks any other lesson of the
    // class there.
    for (const PositionItem& item :
         itemsOf(document, document::singletonSection(document::section::linkedFixed))) {
        if (item.position != position) {
            continue;
        }
        for (const LinkedMember& member : membersOf(document, item.value)) {
            if (member.className == className) {
                return "<" + className + ">所在的关联组：<" + item.value + ">已预排在了该位置！";
            }
        }
    }
    auto teaches = [](const Fixed& fixed, const std::string& name) {
        return std::find(fixed.teachers.begin(), fixed.teachers.end(), name) !=
               fixed.teachers.end();
    };

    // 1. A teacher excluded with this one, at the teacher's exclusive positions.
    const int t = engine.teacherIndex(teacher);
    // The exclusion applies only when this position appears in the teacher's comma-separated
    // exclusivePeriods; then any excluded teacher fixed elsewhere at the slot refuses the lesson.
    if (t >= 0) {
        const engine::teacherinfm& record = engine.teachertable[static_cast<std::size_t>(t)];
        const auto periods = common::split(record.exclusivePeriods + ",", ',');
        if (std::find(periods.begin(), periods.end(), position) != periods.end()) {
            for (const std::string& other : record.exclusiveTeachers) {
                for (const Fixed& fixed : fixedHere) {
                    if (teaches(fixed, other)) {
                        return "与" + teacher + "互斥的教师:‘" + other + "’在“" + fixed.className +
                               "”班的" + where + "课已预先安排了“" + fixed.course + "”课程!";
                    }
                }
            }
        }
    }
    // 2. The teacher is fixed elsewhere at the slot.
    for (const std::string& name : teachers) {
        for (const Fixed& fixed : fixedHere) {
            if (teaches(fixed, name)) {
                return "‘" + name + "’教师在“" + fixed.className + "”班(或这个班所属的关联组)的" +
                       where + "课已预先安排了“" + fixed.course + "”课程!";
            }
        }
    }
    // 3-5. "不排" of the teacher (or its teaching group), the course and the class.
    if (!teachers.empty() && rules.teacherForbidden(common::join(teachers, '&'), p)) {
        return "“" + teacher + "”教师或所在教研组在“" + where +
               "课已设置为‘不排’！请先在教师或教研组排" + "课限制中取消‘" + teacher +
               "’教师相应位置的‘不排’设置后方可预排课程！";
    }
    if (rules.courseForbidden(course, p)) {
        return "“" + course + "”课程在“" + where + "课已设置为‘不排’！请先在课程排" +
               "课限制中取消‘" + course + "’课程相应位置的‘不排’设置后方可预排课程！";
    }
    if (rules.classForbidden(className, p)) {
        return "“" + className + "”班在“" + where + "课已设置为‘不排’！请先在班级排课" +
               "限制中取消" + document::classPhrase(className) +
               "相应位置的‘不排’设置后方可预排课程！";
    }
    // 6-7. The venue: its "不排" and its capacity.
    const std::string venue = common::field(*line, '|', 4);
    if (!venue.empty()) {
        // The venue comes from field 4 of the plan line; a "不排" item of the venue at this position
        // refuses the lesson before capacity is counted.
        for (const PositionItem& item :
             itemsOf(document, document::entitySection(document::prefix::venueLimit, venue))) {
            if (item.position == position && item.value == "不排") {
                return "“" + venue + "”场地在该位置已设置为‘不排’！请先在场地排课限制中取消‘" +
                       venue + "’场地" + "\r" + "相应位置的‘不排’设置后方可预排课程！";
            }
        }
        const int v = engine.venueIndex(venue);
        // An unknown venue gets capacity -1, which skips the capacity check below.
        const int capacity = v >= 0 ? engine.groundtable[static_cast<std::size_t>(v)].capacity : -1;
        std::vector<std::string> users;
        // Users are distinct classes, so a class holding two items at the slot in the venue counts
        // once. Example: capacity 2 and two other classes fixed in the venue here gives 2 >= 2,
        // and the lesson is refused.
        for (const Fixed& fixed : fixedHere) {
            if (fixed.venue == venue &&
                std::find(users.begin(), users.end(), fixed.className) == users.end()) {
                users.push_back(fixed.className);
            }
        }
        if (capacity >= 0 && static_cast<int>(users.size()) >= capacity) {
            std::string list;
            for (const std::string& user : users) {
                list += (list.empty() ? "" : "、") + user;
            }
            return "该位置在‘" + venue + "’上课的班级或关联组： " + "\r" + list + "\r" +
                   "已达到‘教学场地特征’中规定的班级容量" + std::to_string(capacity) + "个班！";
        }
    }
    // 8-9. The plan of the part of the day: none planned, or the fixed lessons reach it.
    const Part part = partOf(m_week, p.period);
    const double planned = plannedIn(*line, part);
    const std::string word = partWord(part);
    if (planned <= 0) {
        return "<" + className + ":" + course + "＞ 课程的‘" + word + "周课时’教学计划为 0 节，" +
               "故不能预排该课程，若确实要预排该课，" + "请在‘班级教学计划’中重新设置该课的‘" +
               word + "周课时’！";
    }
    double fixedCount = 0;
    // For the class being edited the unsaved grid is counted, including earlier clicks; other
    // classes are read from the document.
    const std::vector<PositionItem> own =
        className == m_entity && m_kind == PositionCase::ClassFixed
            ? items()
            : itemsOf(document, document::entitySection(document::prefix::classFixed, className));
    std::map<std::string, int> perPosition;
    for (const PositionItem& item : own) {
        ++perPosition[item.position];
    }
    // Example: a regular plan of 2.5, with the course alone at two positions and in one half pair,
    // counts 1 + 1 + 0.5 = 2.5, which reaches 2.5 and refuses.
    for (const PositionItem& item : own) {
        const auto at = common::parsePosition(item.position);
        if (item.value == course && at && partOf(m_week, at->period) == part) {
            // A half lesson shares its cell with its partner.
            fixedCount += perPosition[item.position] > 1 ? 0.5 : 1;
        }
    }
    if (fixedCount >= planned) {
        return "＜" + className + ":" + course + "＞ 的预排" + word +
               "课程,已达到教学计划中规定的" + common::decimalText(planned) + "节!" +
               "故不能预排该课程，若确实要预排该课，请在‘班级教学计划’中重新设置该课的‘" + word +
               "周课时’！";
    }
    return {};
}

std::string PositionEditor::linkedFixRefusal(const std::string& group, Position p) {
    const ConditionDocument& document = m_session.document();
    const std::vector<LinkedMember> members = membersOf(document, group);
    const Part part = partOf(m_week, p.period);
    const std::string word = partWord(part);
    // Every member must have room in its own plan; the first member without room refuses the whole
    // group. A member without a plan line is skipped.
    for (const LinkedMember& member : members) {
        const auto line = planLineOf(document, member.className, member.course);
        if (!line) {
            continue;
        }
        const double planned = plannedIn(*line, part);
        if (planned <= 0) {
            return "<" + member.className + ":" + member.course + "＞ 课程的‘" + word +
                   "周课时’为 0 节，故不能预排该关联组，若确实要预设该课，" +
                   "请在‘班级教学计划’中重新设置该课的‘" + word + "周课时’！";
        }
        // The class's own fixed lessons of the course and the groups fixed with it so far.
        double fixed = 0;
        for (const PositionItem& item :
             itemsOf(document,
                     document::entitySection(document::prefix::classFixed, member.className))) {
            const auto at = common::parsePosition(item.position);
            // Adding the comparison counts 1 for each fixed item of the member's course in the
            // same part of the day; halves count whole here.
            fixed += item.value == member.course && at && partOf(m_week, at->period) == part;
        }
        // The grid holds group names here; each group fixed in the same part adds one for every
        // member line that matches this class and course.
        for (const PositionItem& item : items()) {
            const auto at = common::parsePosition(item.position);
            if (!at || partOf(m_week, at->period) != part) {
                continue;
            }
            for (const LinkedMember& other : membersOf(document, item.value)) {
                fixed += other.className == member.className && other.course == member.course;
            }
        }
        // At least one whole unfixed lesson must remain: a plan of 3 with 2 fixed passes, while a
        // plan of 2.5 with 2 fixed leaves 0.5 and refuses.
        if (planned - fixed < 1) {
            return "＜" + member.className + ":" + member.course + "＞ 的预排" + word +
                   "课程及其预排关联组已达到 " + common::decimalText(fixed) +
                   " 节,与教学计划中规定的 " + common::decimalText(planned) +
                   " 节相比，未排课程已经不足1节!";
        }
    }
    return {};
}

// ---- Marks, saving, moving, copying
// ---------------------------------------------------------------

void PositionEditor::toggleMark(int row, int column) {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) {
        return;
    }
    const std::pair<int, int> key{column + 1, row + 1};
    // erase returns how many keys it removed, so a key that was not marked is inserted, and a
    // second toggle clears it.
    if (!m_marks.erase(key)) {
        m_marks.insert(key);
    }
}

bool PositionEditor::marked(int row, int column) const {
    return m_marks.contains({column + 1, row + 1});
}

// Writes this entity's section, then merges the pending items into each partner class; an item the
// partner already has is not added twice.
void PositionEditor::save() {
    if (m_kind == PositionCase::TeacherFixed) {
        return; // written as it went
    }
    writeSection(m_entity, items());
    ConditionDocument& document = m_session.document();
    for (const auto& [partner, added] : m_partnerItems) {
        auto items = itemsOf(document, sectionOf(m_kind, partner));
        for (const PositionItem& item : added) {
            if (std::find(items.begin(), items.end(), item) == items.end()) {
                items.push_back(item);
            }
        }
        writeSection(partner, items);
    }
    // Pending items are cleared once written, so a later save does not add them again.
    m_partnerItems.clear();
}

// Other kinds ask the user; true means the unsaved grid may be dropped.
bool PositionEditor::cancel() {
    // Case 7 has written every change already: there is nothing left to throw away.
    if (m_kind == PositionCase::TeacherFixed) {
        return true;
    }
    return m_session.dialogs().ask("真的不保存刚才所作的设置吗？", common::Buttons::YesNo) ==
           common::Answer::Yes;
}

void PositionEditor::moveTo(const std::string& entity) {
    // The current entity is saved before switching, so moving never drops edits.
    save();
    // An empty entity keeps the current one, and load then just reloads it from the document.
    if (!entity.empty()) {
        m_entity = entity;
    }
    load();
}

void PositionEditor::previous() {
    const auto names = positionEntities(m_kind, m_session.document());
    const auto it = std::find(names.begin(), names.end(), m_entity);
    // At the first entity, or when the entity is not listed, an empty name is passed and the
    // editor reloads in place; next does the same at the last.
    moveTo(it != names.end() && it != names.begin() ? *(it - 1) : std::string());
}

void PositionEditor::next() {
    const auto names = positionEntities(m_kind, m_session.document());
    const auto it = std::find(names.begin(), names.end(), m_entity);
    moveTo(it != names.end() && it + 1 != names.end() ? *(it + 1) : std::string());
}

void PositionEditor::other() {
    // LinkedFixed has no entities to choose among.
    if (m_kind == PositionCase::LinkedFixed) {
        return;
    }
    const auto chosen = choosePositionEntity(m_kind, m_session.document(), m_session.dialogs());
    if (chosen) {
        moveTo(*chosen);
    }
}

std::vector<std::string> PositionEditor::copyTargets(const std::string& what) {
    std::string noun = navigationNoun();
    common::ChoiceRequest request;
    // The current entity is left out of the choices, so it is never copied onto itself.
    request.title = "要将＜" + m_entity + "＞的" + what + "复制到哪些" + noun;
    request.multiple = true;
    for (const std::string& name : positionEntities(m_kind, m_session.document())) {
        if (name != m_entity) {
            request.items.push_back(name);
        }
    }
    // Only TeacherLimits offers teachers and teaching groups; TeacherFixed never copies.
    request.teachers = m_kind == PositionCase::TeacherLimits;
    if (request.teachers) {
        request.teachingGroups = teachingGroupChoices(m_session.document());
    }
    return m_session.dialogs().choose(request);
}

void PositionEditor::copyAll() {
    // TeacherFixed and LinkedFixed are not copied.
    if (!hasCase({PositionCase::ClassFixed, PositionCase::ClassLimits, PositionCase::CourseLimits,
                  PositionCase::TeacherLimits, PositionCase::VenueLimits,
                  PositionCase::GroupLimits},
                 m_kind)) {
        return;
    }
    // Saving first writes the grid and any partner items before the targets are overwritten.
    save();
    const auto targets = copyTargets(m_kind == PositionCase::ClassFixed ? "预排课程" : "排课限制");
    for (const std::string& target : targets) {
        // Each target's section is replaced by this entity's items, hidden ones included, so its
        // earlier items are lost.
        writeSection(target, items());
    }
}

// Copies only the marked cells: in each target, items at marked positions are dropped and replaced
// by this entity's items there. A marked empty cell therefore clears that position in every
// target.
void PositionEditor::copyMarked() {
    if (m_kind == PositionCase::TeacherFixed || m_kind == PositionCase::LinkedFixed) {
        return;
    }
    if (m_marks.empty()) {
        m_session.dialogs().message(common::MessageKind::Warning,
                                    "您还没有选择要复制的单元格（注：单击右键可以选择）！");
        return;
    }
    save();
    const auto targets = copyTargets(m_kind == PositionCase::ClassFixed ? "预排课程" : "排课限制");
    // Marks are keyed (day, period) and turned into position text, the form items carry.
    std::set<std::string> markedPositions;
    for (const auto& [day, period] : m_marks) {
        markedPositions.insert(common::positionText(day, period));
    }
    for (const std::string& target : targets) {
        // Items of the target at unmarked positions are kept as they were.
        auto kept = itemsOf(m_session.document(), sectionOf(m_kind, target));
        std::erase_if(kept, [&](const PositionItem& item) {
            return markedPositions.contains(item.position);
        });
        for (const PositionItem& item : items()) {
            if (markedPositions.contains(item.position)) {
                kept.push_back(item);
            }
        }
        writeSection(target, kept);
    }
}

} // namespace tabwright::conditions
