#pragma once

// The window "关联课设置": the linked groups on the left (a name edit with "增　加" and the group
// list), the members of the selected group on the right (class, course, the group's periods,
// teacher, venue, double lessons), the group commands as buttons and context menus, "功能提示"
// and "关　　　　闭". The groups live in LinkedCourses, which writes the document at once; the
// widgets only show them, so closing needs no save.

#include "common/ui/guarded_dialog.h"
#include "tabwright/conditions/linked_courses.h"

class QLineEdit;
class QListWidget;
class QTableWidget;

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions::ui {

class LinkedCoursesDialog final : public common::ui::GuardedDialog {
public:
    // Questions and messages go through the session's dialogs.
    LinkedCoursesDialog(shell::Session& session, QWidget* parent);

    // The menu command (and the position editor's Yes to setting linked courses first): shows
    // the window modally.
    static void open(shell::Session& session, QWidget* parent);

    QLineEdit* nameEdit() const { return m_name; }
    QListWidget* groupList() const { return m_groups; }
    QTableWidget* grid() const { return m_grid; }
    const LinkedCourses& linked() const { return m_linked; }

    // "增　加" and Enter in the name edit: the edit's text becomes a group; the edit is emptied.
    void addGroup();
    // The group commands, on the group selected in the list and the grid's current row.
    void deleteGroup();
    void chooseClasses();
    void chooseCoursesByClass();
    void chooseCourse();
    void addClass();
    void removeClass();
    void setPeriods();
    void setDoubles();
    void showHelp();

private:
    // Shows the group list with the selected group current, and its members.
    void refill(int currentRow = -1);
    void groupChosen();
    void groupMenu(const QPoint& at);
    void gridMenu(const QPoint& at);
    // Runs a command; when it changed the document, shows the result with the row current.
    template <typename Command> void run(Command command, int currentRow = -1);

    LinkedCourses m_linked;
    QLineEdit* m_name = nullptr;
    QListWidget* m_groups = nullptr;
    QTableWidget* m_grid = nullptr;
};

} // namespace tabwright::conditions::ui
