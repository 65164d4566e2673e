#pragma once

// One engine per open timetable: its tables, the live timetable and the snapshot taken when the
// file was opened. The shell session owns it; tests build their own.

#include "tabwright/engine/tables.h"
#include "tabwright/engine/timetable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabwright::engine {

class Engine {
public:
    weekstructure week;
    std::vector<courseinfm> coursetable;
    std::vector<teacherinfm> teachertable;
    std::vector<teacherrenkeinfm> teacherloadtable;
    std::vector<groundinfm> groundtable;
    std::vector<classinfm> classtable;
    std::vector<tclassplan> classplantable;
    std::vector<StudentZhu_HC> studentzhutable;
    schedulersettings settings; // `schedulersettings`
    std::vector<classschedule> timetable;
    std::vector<classschedule> timetablesnapshot;
    // Whether the tables were built by an initialisation since the last reset.
    bool initialised = false;
    // The revision of the document the last initialisation read, successful or not, and how many
    // initialisations there were: the shell initialises again only for a changed document.
    std::optional<std::uint64_t> documentRevision;
    std::uint64_t initialisations = 0;
    // A timetable block read from a file whose conditions could not load it: written back
    // unchanged until an initialisation succeeds and loads it.
    std::optional<std::vector<std::string>> pendingTimetable;
    // Set while a scheduling run works on the timetable: no other command may start meanwhile
    // (a run lets window events through between its units of work).
    bool runActive = false;
    // The wishes the last scheduling command's search relaxed to place lessons
    // ("为排入…，放宽了…").
    std::vector<std::string> relaxedWishes;

    // Empties every table and the timetable and resets the week to its defaults.
    void reset();

    // Lookups: the first match in table order, -1 when there is none.
    int classIndex(std::string_view name) const;
    int courseIndex(std::string_view name) const;
    int teacherIndex(std::string_view name) const;
    int venueIndex(std::string_view name) const;
    int studentGroupIndex(std::string_view name) const; // -1 for an empty name
    int planLine(int classIndex, std::string_view course) const;

    const classplaninfm* planLineOf(int classIndex, int lineIndex) const;

    // The cell of a class at a position, or nothing outside the class's grid (day daycount + 1
    // is the staging row).
    classsheetinfm* cell(int classIndex, common::Position position);
    const classsheetinfm* cell(int classIndex, common::Position position) const;

    // The cell only when the position lies in the week (the staging row is no day).
    const classsheetinfm* weekCell(int classIndex, common::Position position) const {
        return week.contains(position.day, position.period) ? cell(classIndex, position) : nullptr;
    }

    void clearCell(int classIndex, common::Position position);
    // Puts a lesson of a plan line into a cell: the status (placed unless given), the position,
    // course, teacher, venue and student group of the line; the second half emptied. A negative
    // line index clears the cell.
    void putLine(int classIndex, int lineIndex, common::Position position,
                 cellstatus status = cellstatus::placed);
    // Lessons of the course in the rectangle of cells (days and periods 1-based, inclusive),
    // counting occupied cells only: a whole cell 1, each half of a split cell 0.5.
    double countLessons(int classIndex, std::string_view course, int firstDay, int lastDay,
                        int firstPeriod, int lastPeriod) const;
    // Every cell of every row, staging row included.
    void clearClass(int classIndex);
    // The day part's periods of days 1..daycount; All is the whole class, staging row included.
    void clearDayPart(int classIndex, DayPart part);
    // What clearDayPart would lose: the lessons placed there (fixed lessons, which every run puts
    // back, and blocked cells not counted); All counts the staging row too.
    int placedLessons(int classIndex, DayPart part = DayPart::All) const;
    // True when any class has a placed lesson.
    bool hasPlacedLessons() const;

    // Copies the live timetable into the snapshot.
    void takeSnapshot() { timetablesnapshot = timetable; }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    // Class names to their first index, for the size of the class table it was built for.
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> m_classNames;
    mutable std::size_t m_classNamesFor = static_cast<std::size_t>(-1);
};

} // namespace tabwright::engine
