#pragma once

// The window "查看全校教师任课计划": every teacher's summary row and, when shown, its assignments.
// The rows live in TeacherPlans; the grid only shows them. A click on a summary row shows or hides
// that teacher's details; the buttons and the grid's context menu show or hide all, print and
// close.

#include "common/user_dialogs.h"
#include "tabwright/conditions/teacher_plans.h"
#include "tabwright/reports/report_buffer.h"

#include <QDialog>

#include <functional>

class QAction;
class QTableWidget;

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions::ui {

class TeacherPlansDialog final : public QDialog {
public:
    // Where "打     印" puts the print list (the report buffer of the caller).
    using PrintTarget = std::function<void(reports::ReportBuffer)>;

    TeacherPlansDialog(TeacherPlans plans, common::UserDialogs& dialogs, PrintTarget printTarget,
                       QWidget* parent);

    // The menu command: initialises the engine from the session's conditions and shows the
    // window modally; when the conditions do not initialise, shows why and opens nothing.
    static void open(shell::Session& session, PrintTarget printTarget, QWidget* parent);

    QTableWidget* grid() const { return m_grid; }
    const TeacherPlans& plans() const { return m_plans; }
    // The context menu's items, in order: show all, hide all, print, close.
    QList<QAction*> menuActions() const;

    // A click on a grid row.
    void rowClicked(int row);
    void showDetails();
    void hideDetails();
    // Hands the print list of the rows shown to the print target (which opens the report editor).
    void print();

private:
    void refill();

    TeacherPlans m_plans;
    common::UserDialogs& m_dialogs;
    PrintTarget m_print;
    QTableWidget* m_grid = nullptr;
};

} // namespace tabwright::conditions::ui
