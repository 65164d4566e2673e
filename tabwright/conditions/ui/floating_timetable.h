#pragma once

// The floating teacher timetable "教师任课表": a small week grid beside the class view holding,
// at each position, the classes the teacher teaches there ("&&" between two or more). A double
// click on a class asks the caller to show it.

#include "tabwright/document/week.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

class QTableWidget;

namespace tabwright::conditions::ui {

class FloatingTimetable final : public QWidget {
public:
    using ShowClass = std::function<void(const std::string& className)>;

    FloatingTimetable(const document::Week& week, ShowClass showClass, QWidget* parent);

    // The teacher's week: the title is the name and " 任课表"; with no teacher,
    // "当前课程无任课教师" and an empty grid.
    void showTeacher(const std::string& teacher,
                     const std::map<std::pair<int, int>, std::string>& texts);

    QTableWidget* grid() const { return m_grid; }
    // A double click on the cell of a day and a period.
    void activate(int day, int period);

private:
    document::Week m_week;
    ShowClass m_showClass;
    QTableWidget* m_grid = nullptr;
};

} // namespace tabwright::conditions::ui
