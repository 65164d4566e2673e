#pragma once

// The window "设置班级课时分配情况表": the hour-allocation groups with their classes on the left,
// the selected group's grid on the right (two header rows: the day names over "课时" and "上下午";
// one row per course, then "合计"). A click on a day's cell opens its menu. The groups, rows and
// cells live in HourAllocation; the window only shows them.

#include "common/ui/guarded_dialog.h"
#include "tabwright/conditions/hour_allocation.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions::ui {

class HourAllocationDialog final : public common::ui::GuardedDialog {
public:
    // The grid's two header rows come before the course rows.
    static constexpr int kHeaderRows = 2;

    HourAllocationDialog(HourAllocation allocation, QWidget* parent);

    // The menu command "班级课程分配表": initialises the engine from the session's conditions and
    // shows the window modally; when the conditions do not initialise, shows why and opens
    // nothing.
    static void open(shell::Session& session, QWidget* parent);

    QLineEdit* nameEdit() const { return m_name; }
    QListWidget* groupList() const { return m_groups; }
    QListWidget* classList() const { return m_classes; }
    QTableWidget* grid() const { return m_grid; }
    const HourAllocation& allocation() const { return m_allocation; }

    // "添加": the edit's name joins the list and is selected.
    void addGroup();
    // A group chosen in the list.
    void selectGroup(int index);
    void chooseClasses();
    void deleteGroup();
    void confirm();
    // A click on a grid cell: the menu of a day's periods or half-day cell.
    void cellClicked(int row, int column);
    // The item at index of the menu of the cell at (row, column) of the grid, chosen.
    void chooseMenuItem(int row, int column, int index);

protected:
    // Offers to save a changed grid; the window closes either way.
    bool mayClose() override;

private:
    // The day (1-based) and cell kind of a grid column; false for the course and total columns.
    bool dayCell(int column, int& day, HourCell& cell) const;
    void refillGroups();
    void refillGrid();

    HourAllocation m_allocation;
    QLineEdit* m_name = nullptr;
    QListWidget* m_groups = nullptr;
    QListWidget* m_classes = nullptr;
    QTableWidget* m_grid = nullptr;
};

} // namespace tabwright::conditions::ui
