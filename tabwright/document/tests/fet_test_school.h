/*
 * Builds small FET-format XML documents as text for the import tests. FetSchoolText holds the day
 * and hour counts and the inner XML of each list as plain strings, and text() wraps them in their
 * list elements in a fixed order. A test fills the activities and constraint strings using
 * fetActivity, fetSlot and fetWeight before it calls text(). Days and hours are named D1, D2 and
 * so on, and H1, H2 and so on, which is how fetSlot refers to them by number.
 */
#pragma once

// Small .fet files for the import tests: a school of five days whose lists, students, activities
// and constraints each test fills in as XML text.

#include <initializer_list>
#include <string>

namespace tabwright::document::testing {

struct FetSchoolText {
    int days = 5;
    int hours = 8;
    std::string subjects =
        "<Subject><Name>数学</Name></Subject><Subject><Name>语文</Name></Subject>"
        "<Subject><Name>体育</Name></Subject>";
    std::string teachers =
        "<Teacher><Name>张三</Name></Teacher><Teacher><Name>李四</Name></Teacher>"
        "<Teacher><Name>王五</Name></Teacher>";
    // Rooms, activities and both constraint strings start empty, which gives empty list elements
    // until a test fills them.
    std::string rooms;
    std::string students = "<Year><Name>初一</Name>"
                           "<Group><Name>初一1班</Name></Group><Group><Name>初一2班</Name></Group>"
                           "</Year>";
    std::string activities;
    std::string timeConstraints;
    std::string spaceConstraints;

    // Each string field is pasted in exactly as written, with no escaping, so a test can put
    // malformed XML into any list on purpose.
    std::string text() const {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fet version=\"5.41.0\">\n"
                          "<Days_List><Number_of_Days>" +
                          std::to_string(days) + "</Number_of_Days>";
        // One named element per count: with days = 5 the list holds D1 through D5. A count of zero
        // or less writes only the number element.
        for (int d = 1; d <= days; ++d) {
            xml += "<Day><Name>D" + std::to_string(d) + "</Name></Day>";
        }
        xml += "</Days_List>\n<Hours_List><Number_of_Hours>" + std::to_string(hours) +
               "</Number_of_Hours>";
        for (int h = 1; h <= hours; ++h) {
            xml += "<Hour><Name>H" + std::to_string(h) + "</Name></Hour>";
        }
        // The time-constraint list always opens with a basic compulsory constraint at weight 100,
        // ahead of whatever timeConstraints holds.
        xml += "</Hours_List>\n<Subjects_List>" + subjects + "</Subjects_List>\n<Teachers_List>" +
               teachers + "</Teachers_List>\n<Students_List>" + students +
               "</Students_List>\n<Activities_List>" + activities +
               "</Activities_List>\n<Rooms_List>" + rooms +
               "</Rooms_List>\n<Time_Constraints_List><ConstraintBasicCompulsoryTime>"
               "<Weight_Percentage>100</Weight_Percentage></ConstraintBasicCompulsoryTime>" +
               timeConstraints + "</Time_Constraints_List>\n<Space_Constraints_List>" +
               spaceConstraints + "</Space_Constraints_List>\n</fet>\n";
        return xml;
    }
};

// Teachers and students each become one element per entry, in the order given.
inline std::string fetActivity(int id, const std::string& subject,
                               std::initializer_list<const char*> teachers,
                               std::initializer_list<const char*> students, int duration = 1,
                               bool active = true, int group = 0) {
    std::string xml = "<Activity>";
    for (const char* t : teachers) {
        xml += "<Teacher>" + std::string(t) + "</Teacher>";
    }
    xml += "<Subject>" + subject + "</Subject>";
    for (const char* s : students) {
        xml += "<Students>" + std::string(s) + "</Students>";
    }
    // A group of 0 leaves out Activity_Group_Id. For example, fetActivity(3, s, {t}, {g}, 2, true,
    // 7) ends with Duration 2, Id 3, group 7 and Active true.
    xml += "<Duration>" + std::to_string(duration) + "</Duration><Id>" + std::to_string(id) +
           "</Id>" +
           (group ? "<Activity_Group_Id>" + std::to_string(group) + "</Activity_Group_Id>" : "") +
           "<Active>" + (active ? "true" : "false") + "</Active></Activity>";
    return xml;
}

// "D1"/"H1" style slot elements: <tag><Day>Dd</Day><Hour>Hh</Hour></tag>.
inline std::string fetSlot(const char* tag, int day, int hour) {
    return std::string("<") + tag + "><Day>D" + std::to_string(day) + "</Day><Hour>H" +
           std::to_string(hour) + "</Hour></" + tag + ">";
}

// The weight is copied in as text and never checked, so the caller decides its format.
inline std::string fetWeight(const char* weight) {
    return std::string("<Weight_Percentage>") + weight + "</Weight_Percentage>";
}

} // namespace tabwright::document::testing
