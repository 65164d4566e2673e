#pragma once

// The window "监考表排设": step 1 the examination rooms, step 2 the exam plan, step 3 the
// invigilators, step 4 the automatic arrangement (ArrangementTab). The rooms, plan and
// invigilators live in the models of invigilation_store.h; the widgets only show them. They are
// filled from the document when the window opens and written back only by saving.

#include "common/ui/guarded_dialog.h"
#include "tabwright/invigilation/invigilation_store.h"
#include "tabwright/shell/session.h"

#include <optional>
#include <string>
#include <vector>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tabwright::invigilation::ui {

class ArrangementTab;

class InvigilationWindow final : public common::ui::GuardedDialog {
public:
    // Questions and messages go through the session's dialogs.
    InvigilationWindow(shell::Session& session, QWidget* parent);

    // The menu command "监考表排设": shows the window modally.
    static void open(shell::Session& session, QWidget* parent);

    // The row menus of the two grids.
    enum class RowCommand { Insert, Append, Delete, Clear, Import };

    QTabWidget* tabs() const { return m_tabs; }
    // Step 1.
    QTableWidget* roomTable() const { return m_roomTable; }
    QLineEdit* numberingEdit() const { return m_numbering; }
    QCheckBox* classNamesBox() const { return m_classNames; }
    // Step 2.
    QLineEdit* dateEdit() const { return m_date; }
    QCalendarWidget* calendar() const { return m_calendar; }
    QLineEdit* timeEdit() const { return m_time; }
    QComboBox* subjectBox() const { return m_subject; }
    QComboBox* gradeBox() const { return m_grade; }
    QListWidget* roomList() const { return m_roomList; }
    QTreeWidget* planTree() const { return m_tree; }
    // Step 3.
    QTableWidget* invigilatorTable() const { return m_invigilatorTable; }
    // Step 4.
    ArrangementTab* arrangementTab() const { return m_arrangement; }

    const RoomGrid& rooms() const { return m_rooms; }
    const PlanTree& plan() const { return m_plan; }
    const InvigilatorGrid& invigilators() const { return m_invigilators; }
    std::vector<std::string>& occupiedLines() { return m_occupied; }
    bool modified() const { return m_modified; }
    void setModified() { m_modified = true; }

    // Step 1 commands.
    void generate();
    void loadClassNames(bool ticked);
    void setRoomName(int row, int column, const QString& name);
    void chooseRoomMenuItem(int row, int column, int index);
    void roomRowCommand(RowCommand command, int row);
    // Step 2 commands: "选择该科的考室", "插入或修改==》", a click on a node, "删除".
    void chooseRooms();
    void insertEntry();
    void nodeClicked(QTreeWidgetItem* item);
    void deleteNode();
    // Writes a date into the date edit and hides the calendar (a day clicked).
    void setDate(const QDate& date);
    // Step 3 commands.
    void setInvigilatorName(int row, const QString& name);
    void chooseInvigilatorMenuItem(int row, int column, int index);
    void invigilatorRowCommand(RowCommand command, int row);

    // Saves the three steps; false when refused (its message shown, the cell selected).
    bool save();
    // The tables of an arrangement from the document and the plan tree.
    std::optional<Tables> loadTables(bool ask);
    void openOccupiedPeriods();
    // "保存后关闭": saves, saves the sheet and closes; a refused save keeps the window open.
    void saveAndClose();

protected:
    bool mayClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeRoomPage();
    QWidget* makePlanPage();
    QWidget* makeInvigilatorPage();
    void refillRooms();
    void refillPlan();
    void refillInvigilators();
    void roomCellClicked(int row, int column);
    void invigilatorCellClicked(int row, int column);
    void rowMenu(QTableWidget* table, const QPoint& at, bool rooms);
    void showCalendar();
    NodePath pathOf(QTreeWidgetItem* item) const;

    shell::Session& m_session;
    common::UserDialogs& m_dialogs;
    RoomGrid m_rooms;
    PlanTree m_plan;
    InvigilatorGrid m_invigilators;
    std::vector<std::string> m_occupied;
    bool m_modified = false;
    bool m_filling = false;

    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_roomTable = nullptr;
    QLineEdit* m_numbering = nullptr;
    QCheckBox* m_classNames = nullptr;
    QLineEdit* m_date = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QLineEdit* m_time = nullptr;
    QComboBox* m_subject = nullptr;
    QComboBox* m_grade = nullptr;
    QListWidget* m_roomList = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTableWidget* m_invigilatorTable = nullptr;
    ArrangementTab* m_arrangement = nullptr;
};

} // namespace tabwright::invigilation::ui
