#pragma once

// The window "全校课程名称输入及特征设置": a grid with one row per course, where the name is typed
// and every other feature is chosen from the column's menu, and a tree of ready-made names to
// insert. The rows live in a CourseTable; the grid only shows them.

#include "common/ui/guarded_dialog.h"
#include "common/user_dialogs.h"
#include "tabwright/conditions/course_table.h"
#include "tabwright/shell/session.h"

#include <functional>

class QTableWidget;
class QTreeWidget;

namespace tabwright::conditions::ui {

class CourseDialog final : public common::ui::GuardedDialog {
public:
    CourseDialog(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent);

    QTableWidget* grid() const { return m_grid; }
    QTreeWidget* tree() const { return m_tree; }
    const CourseTable& table() const { return m_table; }

    // The menu item at index of the column's menu, chosen for the row (the popup's action).
    void chooseMenuItem(int row, int column, int index);
    // The tree's context menu item: the selected nodes in tree order.
    void insertSelectedCourses();
    // "保    存": closes when the rows were saved.
    void save();
    // "预览及打印": the rows as shown become the session's report (a plain table), which the
    // report editor then opens.
    void preview();

    // What opens the report editor on the session's report (tests put a recorder here).
    void setReportOpener(std::function<void()> open) { m_openReport = std::move(open); }

protected:
    // Asks whether to save changed rows.
    bool mayClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void showRow(int row);
    void moveAfterEnter(int row);
    void cellClicked(int row, int column);
    void gridMenu(const QPoint& at);
    void treeMenu(const QPoint& at);
    void editName(int row);

    shell::Session& m_session;
    common::UserDialogs& m_dialogs;
    CourseTable m_table;
    QTableWidget* m_grid = nullptr;
    QTreeWidget* m_tree = nullptr;
    bool m_filling = false;
    // A name was just refused: the closing editor keeps the cursor on its row.
    bool m_nameRefused = false;
    std::function<void()> m_openReport;
};

} // namespace tabwright::conditions::ui
