/*
 * Parses the text of a .fet file with pugixml into a FetSchool, or gives the reason it cannot.
 * readFet checks that the XML parses and that the root is <fet>, then runs a fresh Reader; every
 * check inside Reader throws Refusal, and readFet turns that into the error with no school. Reader
 * works in a fixed order: mode, days and hours, subjects, teachers, rooms and students, then
 * index() builds the sets of defined names, then activities, then constraints. Names and activity
 * ids are checked against what was read before them, so this order is needed: constraints can only
 * name activities already read.
 */
#include "tabwright/document/fet/fet_reader.h"

#include "common/codepage.h"
#include "common/fields.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>

namespace tabwright::document::fet {

namespace {

// A file that cannot be imported; caught at the end of readFet with its message.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What an imported kind of constraint names, so that its references are checked.
struct Kind {
    // Compared exactly with a constraint's element name by kindOf.
    std::string_view tag;
    // Each of these flags makes readDetails read one referenced element and check it against the
    // matching set of defined names: teacher (Teacher_Name, else Teacher), Students, Room,
    // Subject, Activity_Id against the activity ids, and every Preferred_Room for rooms.
    bool teacher = false;
    bool students = false;
    bool room = false;
    bool subject = false;
    bool activity = false;
    bool rooms = false;
    // Child element repeated once per slot, each holding a Day and an Hour; null when the kind has
    // no slots.
    const char* slotElement = nullptr;
    // Preferred_Day and Preferred_Hour are read only when both are present.
    bool start = false;
    // Child whose integer goes into FetConstraint::number; null when the kind has none.
    const char* numberElement = nullptr;
};

// Kinds with no flags at all still read their number, e.g. ConstraintTeachersMaxDaysPerWeek
// applies to no named teacher; constraints of a tag not listed here are kept with only their tag
// and active flag.
constexpr Kind kKinds[] = {
    {.tag = "ConstraintBreakTimes", .slotElement = "Break_Time"},
    {.tag = "ConstraintTeacherNotAvailableTimes",
     .teacher = true,
     .slotElement = "Not_Available_Time"},
    {.tag = "ConstraintStudentsSetNotAvailableTimes",
     .students = true,
     .slotElement = "Not_Available_Time"},
    {.tag = "ConstraintRoomNotAvailableTimes", .room = true, .slotElement = "Not_Available_Time"},
    {.tag = "ConstraintActivityPreferredStartingTime", .activity = true, .start = true},
    {.tag = "ConstraintTeacherMaxDaysPerWeek",
     .teacher = true,
     .numberElement = "Max_Days_Per_Week"},
    {.tag = "ConstraintTeachersMaxDaysPerWeek", .numberElement = "Max_Days_Per_Week"},
    {.tag = "ConstraintTeacherMaxHoursDaily",
     .teacher = true,
     .numberElement = "Maximum_Hours_Daily"},
    {.tag = "ConstraintTeachersMaxHoursDaily", .numberElement = "Maximum_Hours_Daily"},
    {.tag = "ConstraintActivityPreferredRoom", .room = true, .activity = true},
    {.tag = "ConstraintActivityPreferredRooms", .activity = true, .rooms = true},
    {.tag = "ConstraintSubjectPreferredRoom", .room = true, .subject = true},
    {.tag = "ConstraintSubjectPreferredRooms", .subject = true, .rooms = true},
};

// Linear search; the pointer is into the static table, so it stays valid for the whole program.
const Kind* kindOf(std::string_view tag) {
    for (const Kind& kind : kKinds) {
        if (kind.tag == tag) {
            return &kind;
        }
    }
    return nullptr;
}

// Only space, tab, CR and LF are dropped; "  3\n" gives "3", and empty or all-blank text gives the
// empty string.
std::string trimmed(std::string_view text) {
    const std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// A name as written; names must be text the document can store.
std::string nameText(const pugi::xml_node& node) {
    // Names are not trimmed, so " 数学" and "数学" are different names; a missing element gives the
    // empty name rather than a refusal.
    std::string text = node.child_value();
    // One bad name refuses the whole file, not just the record it is in.
    if (!common::isValidUtf8(text)) {
        throw Refusal("FET文件有误：名称中有不是UTF-8编码的字节");
    }
    return text;
}

std::string childName(const pugi::xml_node& node, const char* child) {
    return nameText(node.child(child));
}

int integerOf(const pugi::xml_node& node, const std::string& what) {
    // The text is trimmed first, so the message quotes it without surrounding blanks; what names
    // the value for the message.
    const std::string text = trimmed(node.child_value());
    const std::optional<int> value = common::strictInteger(text);
    if (!value) {
        throw Refusal("FET文件有误：" + what + "“" + text + "”不是整数");
    }
    return *value;
}

double weightOf(const pugi::xml_node& constraint) {
    const pugi::xml_node node = constraint.child("Weight_Percentage");
    // A constraint without Weight_Percentage counts as 100.
    if (!node) {
        return 100;
    }
    const std::string text = trimmed(node.child_value());
    double value = 0;
    // from_chars must consume the whole text: "95.5" gives 95.5, while "95%" stops at '%' and is
    // refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        throw Refusal("FET文件有误：" + std::string(constraint.name()) + " 的权重“" + text +
                      "”不是数字");
    }
    return value;
}

bool activeOf(const pugi::xml_node& node) {
    // Only the exact text "false" after trimming makes a record inactive; a missing Active or
    // "False" counts as active.
    return trimmed(node.child("Active").child_value()) != "false";
}

// The names of a list such as Days_List: each item's Name (or the item's own text in older
// files), else the Name children of the list itself; else as many numbered names as the count.
std::vector<std::string> namesOf(const pugi::xml_node& list, const char* item, const char* count) {
    // With no Day items and no Name children, Number_of_Days 5 gives the names "1" to "5"; a count
    // of zero or less gives no names, which read refuses.
    std::vector<std::string> names;
    for (const pugi::xml_node& node : list.children(item)) {
        // An item with a Name child uses that; otherwise the item's own text.
        names.push_back(node.child("Name") ? childName(node, "Name") : nameText(node));
    }
    if (names.empty()) {
        for (const pugi::xml_node& node : list.children("Name")) {
            names.push_back(nameText(node));
        }
    }
    if (names.empty() && list.child(count)) {
        const int n = integerOf(list.child(count), count);
        // At most 1000 names are made, whatever the count says.
        for (int k = 1; k <= n && k <= 1000; ++k) {
            names.push_back(std::to_string(k));
        }
    }
    return names;
}

class Reader {
public:
    // Moves m_school out at the end, so each Reader reads once.
    FetSchool read(const pugi::xml_node& root) {
        const std::string mode = trimmed(root.child("Mode").child_value());
        // A file with no Mode is read as Official.
        if (!mode.empty() && mode != "Official") {
            throw Refusal("不支持的FET文件模式：" + mode + "（只能导入普通模式 Official 的文件）");
        }
        m_school.days = namesOf(root.child("Days_List"), "Day", "Number_of_Days");
        if (m_school.days.empty()) {
            throw Refusal("FET文件中没有设置每周的天数（Days_List）");
        }
        m_school.hours = namesOf(root.child("Hours_List"), "Hour", "Number_of_Hours");
        if (m_school.hours.empty()) {
            throw Refusal("FET文件中没有设置每天的节数（Hours_List）");
        }
        // Constraints name days and hours: a name given twice would be read as the first.
        requireDistinct(m_school.days, "星期");
        requireDistinct(m_school.hours, "节次");
        // Duplicate subjects, teachers or rooms are kept in the lists; the sets built in index()
        // merge them, so they are not refused.
        for (const pugi::xml_node& node : root.child("Subjects_List").children("Subject")) {
            m_school.subjects.push_back(childName(node, "Name"));
        }
        for (const pugi::xml_node& node : root.child("Teachers_List").children("Teacher")) {
            m_school.teachers.push_back(childName(node, "Name"));
        }
        for (const pugi::xml_node& node : root.child("Rooms_List").children("Room")) {
            m_school.rooms.push_back(
                {childName(node, "Name"), trimmed(node.child("Virtual").child_value()) == "true"});
        }
        readStudents(root.child("Students_List"));
        // Refused only when there is no Year; a year without groups is accepted.
        if (m_school.years.empty()) {
            throw Refusal("FET文件中没有学生（Students_List 为空），无法建立班级");
        }
        // Must come after all names are read and before activities and constraints, which are
        // checked against these sets.
        index();
        readActivities(root.child("Activities_List"));
        readConstraints(root.child("Time_Constraints_List"));
        readConstraints(root.child("Space_Constraints_List"));
        return std::move(m_school);
    }

private:
    // Reads the nesting year → group → subgroup; names are not checked for duplicates across
    // levels.
    void readStudents(const pugi::xml_node& list) {
        for (const pugi::xml_node& y : list.children("Year")) {
            FetYear year{childName(y, "Name"), {}};
            for (const pugi::xml_node& g : y.children("Group")) {
                FetGroup group{childName(g, "Name"), {}};
                for (const pugi::xml_node& s : g.children("Subgroup")) {
                    group.subgroups.push_back(childName(s, "Name"));
                }
                year.groups.push_back(std::move(group));
            }
            m_school.years.push_back(std::move(year));
        }
    }

    void index() {
        m_teachers.insert(m_school.teachers.begin(), m_school.teachers.end());
        m_subjects.insert(m_school.subjects.begin(), m_school.subjects.end());
        for (const FetRoom& room : m_school.rooms) {
            m_rooms.insert(room.name);
        }
        for (const FetYear& year : m_school.years) {
            // One flat set, so a Students reference may name a year, a group or a subgroup alike.
            m_students.insert(year.name);
            for (const FetGroup& group : year.groups) {
                m_students.insert(group.name);
                m_students.insert(group.subgroups.begin(), group.subgroups.end());
            }
        }
    }

    void readActivities(const pugi::xml_node& list) {
        for (const pugi::xml_node& node : list.children("Activity")) {
            FetActivity a;
            a.id = integerOf(node.child("Id"), "活动的 Id");
            const std::string named = "活动 Id " + std::to_string(a.id);
            // Checked before anything else in the activity, so a duplicate id is reported even if
            // the rest is faulty.
            if (!m_activityIds.insert(a.id).second) {
                throw Refusal("FET文件有误：有两个活动的 Id 都是 " + std::to_string(a.id));
            }
            a.active = activeOf(node);
            for (const pugi::xml_node& t : node.children("Teacher")) {
                a.teachers.push_back(check(nameText(t), m_teachers, named + " 的教师"));
            }
            // Needed because childName would otherwise give the empty name for a missing Subject.
            if (!node.child("Subject")) {
                throw Refusal("FET文件有误：" + named + " 没有科目");
            }
            a.subject = check(childName(node, "Subject"), m_subjects, named + " 的科目");
            for (const pugi::xml_node& s : node.children("Students")) {
                a.students.push_back(check(nameText(s), m_students, named + " 的学生"));
            }
            // Without Duration the default of 1 from FetActivity stays and passes the range check
            // below.
            if (node.child("Duration")) {
                a.duration = integerOf(node.child("Duration"), named + " 的节数");
            }
            // Without Activity_Group_Id the group stays 0.
            if (node.child("Activity_Group_Id")) {
                a.group = integerOf(node.child("Activity_Group_Id"), named + " 的分组");
            }
            if (a.duration < 1 || a.duration > 1000) {
                throw Refusal("FET文件有误：" + named + " 的节数 " + std::to_string(a.duration) +
                              " 不合理");
            }
            m_school.activities.push_back(std::move(a));
        }
    }

    void readConstraints(const pugi::xml_node& list) {
        // children() yields every node kind; comments and text between elements are skipped.
        for (const pugi::xml_node& node : list.children()) {
            if (node.type() != pugi::node_element) {
                continue;
            }
            FetConstraint c;
            c.tag = node.name();
            c.active = activeOf(node);
            const Kind* kind = kindOf(c.tag);
            // An inactive constraint or one of a kind not imported keeps weight 100 and empty
            // details, and its weight is not even parsed.
            if (c.active && kind) {
                c.weight = weightOf(node);
                readDetails(node, *kind, c);
            }
            // Every element is kept, in file order, whether or not its details were read.
            m_school.constraints.push_back(std::move(c));
        }
    }

    void readDetails(const pugi::xml_node& node, const Kind& kind, FetConstraint& c) {
        const std::string named = "约束 " + c.tag;
        if (kind.teacher) {
            // Teacher_Name is used when present, else Teacher.
            const char* element = node.child("Teacher_Name") ? "Teacher_Name" : "Teacher";
            c.teacher = check(childName(node, element), m_teachers, named + " 的教师");
        }
        if (kind.students) {
            c.students = check(childName(node, "Students"), m_students, named + " 的学生");
        }
        if (kind.room) {
            c.room = check(childName(node, "Room"), m_rooms, named + " 的教室");
        }
        if (kind.subject) {
            c.subject = check(childName(node, "Subject"), m_subjects, named + " 的科目");
        }
        if (kind.activity) {
            c.activityId = integerOf(node.child("Activity_Id"), named + " 的活动 Id");
            // Only ids of activities read by readActivities count, inactive ones included.
            if (!m_activityIds.contains(c.activityId)) {
                throw Refusal("FET文件有误：" + named + " 所指的活动 Id " +
                              std::to_string(c.activityId) + " 不存在");
            }
        }
        if (kind.rooms) {
            for (const pugi::xml_node& r : node.children("Preferred_Room")) {
                c.rooms.push_back(check(nameText(r), m_rooms, named + " 的教室"));
            }
        }
        if (kind.slotElement) {
            for (const pugi::xml_node& s : node.children(kind.slotElement)) {
                // Day and hour names become indexes into days and hours.
                c.slots.push_back(
                    {dayIndex(childName(s, "Day"), named), hourIndex(childName(s, "Hour"), named)});
            }
        }
        // Otherwise start stays unset.
        if (kind.start && node.child("Preferred_Day") && node.child("Preferred_Hour")) {
            c.start = FetSlot{dayIndex(childName(node, "Preferred_Day"), named),
                              hourIndex(childName(node, "Preferred_Hour"), named)};
        }
        if (kind.numberElement) {
            c.number = integerOf(node.child(kind.numberElement), named + " 的数值");
        }
    }

    // Used for days and hours only; the first repeated name is reported.
    static void requireDistinct(const std::vector<std::string>& names, const char* what) {
        std::set<std::string> seen;
        for (const std::string& name : names) {
            if (!seen.insert(name).second) {
                throw Refusal("FET文件有误：" + std::string(what) + "名称“" + name + "”重复");
            }
        }
    }

    // Returns its argument so the call can sit inside push_back or an assignment; the text is
    // copied there before a temporary argument ends.
    static const std::string& check(const std::string& name, const std::set<std::string>& known,
                                    const std::string& what) {
        if (!known.contains(name)) {
            throw Refusal("FET文件有误：" + what + "“" + name + "”没有定义");
        }
        return name;
    }

    int dayIndex(const std::string& name, const std::string& what) const {
        return indexIn(m_school.days, name, what + " 中的星期");
    }
    int hourIndex(const std::string& name, const std::string& what) const {
        return indexIn(m_school.hours, name, what + " 中的节次");
    }
    static int indexIn(const std::vector<std::string>& names, const std::string& name,
                       const std::string& what) {
        // requireDistinct has made the names unique, so the first match is the only one: with days
        // {"周一","周二"}, "周二" gives 1.
        const auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end()) {
            throw Refusal("FET文件有误：" + what + "“" + name + "”没有定义");
        }
        return static_cast<int>(found - names.begin());
    }

    FetSchool m_school;
    std::set<std::string> m_teachers;
    std::set<std::string> m_subjects;
    std::set<std::string> m_rooms;
    std::set<std::string> m_students;
    std::set<int> m_activityIds;
};

int lineOfOffset(std::string_view text, std::ptrdiff_t offset) {
    const std::size_t end =
        std::min(text.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + end, '\n'));
}

} // namespace

bool isImportedKind(std::string_view tag) { return kindOf(tag) != nullptr; }

FetRead readFet(std::string_view xmlText) {
    pugi::xml_document document;
    // encoding_auto lets pugixml detect the text's encoding itself.
    const pugi::xml_parse_result parsed = document.load_buffer(
        xmlText.data(), xmlText.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        return {std::nullopt, "不是FET文件：不是有效的XML（第 " +
                                  std::to_string(lineOfOffset(xmlText, parsed.offset)) + " 行，" +
                                  parsed.description() + "）"};
    }
    const pugi::xml_node root = document.document_element();
    // An empty document has no element, and its name is empty, so it is refused here as well.
    if (std::string_view(root.name()) != "fet") {
        return {std::nullopt, "不是FET文件：根元素是 <" + std::string(root.name()) +
                                  ">，FET文件的根元素是 <fet>"};
    }
    try {
        // A new Reader per call, so no sets or ids carry over between files.
        return {Reader().read(root), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.what()};
    }
}

} // namespace tabwright::document::fet
