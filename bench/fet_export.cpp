// Writes the regular periods of a .tz school as a file for the open-source timetabler used as a
// speed peer: days and regular hours, teachers, subjects, classes, one activity per weekly lesson
// (a merged lesson once, for all its classes), and the basic compulsory constraints only.
// Usage: fet_export IN.tz OUT.fet
#include "common/non_interactive_dialogs.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/initialisation.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

using namespace tabwright;

namespace {

std::string xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fet_export IN.tz OUT.fet\n");
        return 2;
    }
    const auto read = document::readTzFile(argv[1]);
    if (!read.content) {
        std::fprintf(stderr, "%s\n", read.error.c_str());
        return 2;
    }
    const document::ConditionDocument school(read.content->conditionLines);
    engine::Engine e;
    common::NonInteractiveDialogs dialogs;
    if (!engine::initialise(e, school, dialogs).ok) {
        std::fprintf(stderr, "the conditions do not initialise\n");
        return 1;
    }
    std::ofstream out(argv[2]);
    const engine::weekstructure& w = e.week;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fet version=\"6.8.5\">\n";
    out << "<Institution_Name>tabwright</Institution_Name>\n<Comments></Comments>\n";
    out << "<Days_List>\n<Number_of_Days>" << w.daycount << "</Number_of_Days>\n";
    for (int d = 1; d <= w.daycount; ++d) {
        out << "<Day><Name>D" << d << "</Name></Day>\n";
    }
    const int hours = w.morningcount + w.afternooncount;
    out << "</Days_List>\n<Hours_List>\n<Number_of_Hours>" << hours << "</Number_of_Hours>\n";
    for (int h = 1; h <= hours; ++h) {
        out << "<Hour><Name>H" << h << "</Name></Hour>\n";
    }
    out << "</Hours_List>\n<Subjects_List>\n";
    for (const auto& course : e.coursetable) {
        out << "<Subject><Name>" << xml(course.name) << "</Name><Comments></Comments></Subject>\n";
    }
    out << "</Subjects_List>\n<Activity_Tags_List>\n</Activity_Tags_List>\n<Teachers_List>\n";
    for (const auto& teacher : e.teachertable) {
        out << "<Teacher><Name>" << xml(teacher.name)
            << "</Name><Target_Number_of_Hours>0</Target_Number_of_Hours>"
               "<Qualified_Subjects></Qualified_Subjects><Comments></Comments></Teacher>\n";
    }
    out << "</Teachers_List>\n<Students_List>\n";
    for (const auto& c : e.classtable) {
        out << "<Year><Name>" << xml(c.name)
            << "</Name><Number_of_Students>0</Number_of_Students>"
               "<Comments></Comments></Year>\n";
    }
    out << "</Students_List>\n<Activities_List>\n";
    int id = 0;
    std::set<std::pair<std::string, std::string>> merged; // (class, course) already written
    for (std::size_t c = 0; c < e.classplantable.size(); ++c) {
        const std::string& className = e.classtable[c].name;
        for (const auto& line : e.classplantable[c].lines) {
            if (line.courseIndex < 0 || line.weekly <= 0 ||
                merged.contains({className, line.course})) {
                continue;
            }
            std::vector<std::string> classes{className};
            for (const std::string& other : line.mergedClasses) {
                classes.push_back(other);
                merged.insert({other, line.course});
            }
            for (int k = 0; k < line.weekly; ++k) {
                out << "<Activity>\n";
                if (line.teacherIndex >= 0) {
                    out << "\t<Teacher>" << xml(line.teacher) << "</Teacher>\n";
                }
                out << "\t<Subject>" << xml(line.course) << "</Subject>\n";
                for (const std::string& students : classes) {
                    out << "\t<Students>" << xml(students) << "</Students>\n";
                }
                ++id;
                out << "\t<Duration>1</Duration>\n\t<Total_Duration>1</Total_Duration>\n\t<Id>"
                    << id
                    << "</Id>\n\t<Activity_Group_Id>0</Activity_Group_Id>\n\t<Active>true</"
                       "Active>\n"
                       "\t<Comments></Comments>\n</Activity>\n";
            }
        }
    }
    out << "</Activities_List>\n<Buildings_List>\n</Buildings_List>\n<Rooms_List>\n</Rooms_List>\n";
    out << "<Time_Constraints_List>\n<ConstraintBasicCompulsoryTime>\n\t<Weight_Percentage>100"
           "</Weight_Percentage>\n\t<Active>true</Active>\n\t<Comments></Comments>\n"
           "</ConstraintBasicCompulsoryTime>\n</Time_Constraints_List>\n";
    out << "<Space_Constraints_List>\n<ConstraintBasicCompulsorySpace>\n\t<Weight_Percentage>100"
           "</Weight_Percentage>\n\t<Active>true</Active>\n\t<Comments></Comments>\n"
           "</ConstraintBasicCompulsorySpace>\n</Space_Constraints_List>\n</fet>\n";
    std::printf("%d activities\n", id);
    return out ? 0 : 1;
}
