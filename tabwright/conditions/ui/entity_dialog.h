#pragma once

// The window "班级教师场地特征输入": three grids (classes, teachers, venues) where the name is
// typed and every other feature is chosen from the column's menu, saved together, and the
// teaching-group tab, whose commands change the document at once. The rows live in EntityTables
// and the groups in TeachingGroups; the widgets only show them.

#include "common/ui/guarded_dialog.h"
#include "common/user_dialogs.h"
#include "tabwright/conditions/entity_tables.h"
#include "tabwright/conditions/ui/exclusion_dialog.h"
#include "tabwright/shell/session.h"

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableWidget;

namespace tabwright::conditions::ui {

class EntityDialog final : public common::ui::GuardedDialog {
public:
    // Asks for the exclusion positions (the window "互斥位置设置" unless replaced).
    using PositionsAsker =
        std::function<ExclusionChoice(const std::string& title, const document::Week& week,
                                      const std::vector<std::string>& preset)>;

    EntityDialog(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent);

    void setPositionsAsker(PositionsAsker asker) { m_askPositions = std::move(asker); }
    // What opens the report editor on the session's report (tests put a recorder here).
    void setReportOpener(std::function<void()> open) { m_openReport = std::move(open); }

    QTabWidget* tabs() const { return m_tabs; }
    QTableWidget* grid(EntityKind kind) const { return m_grids[index(kind)]; }
    const EntityTables& tables() const { return m_tables; }
    QLineEdit* groupNameEdit() const { return m_groupName; }
    QListWidget* groupList() const { return m_groupList; }
    QListWidget* memberList() const { return m_memberList; }
    QLabel* memberTitle() const { return m_memberTitle; }
    QCheckBox* freezeBox() const { return m_freeze; }

    // The menu item at index of the column's menu, chosen for the row (the popup's action).
    void chooseMenuItem(EntityKind kind, int row, int column, int index);
    // "保    存": closes when the grids were saved.
    void save();
    // "打    印": the three grids as shown become the session's report (one plain table), which
    // the report editor then opens.
    void print();

    // The teaching-group commands; the current group is the one selected in the group list.
    void enterGroup();
    void showMembers();
    void chooseMembers();
    void importMembers();
    void deleteGroup();
    void deleteAllGroups();
    void generateGroups(bool perGrade);

protected:
    // Asks whether to save changed grids.
    bool mayClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::size_t index(EntityKind kind) { return static_cast<std::size_t>(kind); }
    QWidget* makeGridPage(EntityKind kind, const QString& note);
    QWidget* makeGroupPage();
    void refill(EntityKind kind);
    void refillGroups(const QString& current);
    void moveAfterEnter(EntityKind kind, int row);
    void cellClicked(EntityKind kind, int row, int column);
    void chooseExclusive(int row);
    void gridMenu(EntityKind kind, const QPoint& at);
    void editName(EntityKind kind, int row);
    void setFrozen(bool frozen);
    QString currentGroup() const;
    void documentChanged();

    shell::Session& m_session;
    common::UserDialogs& m_dialogs;
    EntityTables m_tables;
    TeachingGroups m_groups;
    PositionsAsker m_askPositions;
    std::function<void()> m_openReport;
    QTabWidget* m_tabs = nullptr;
    std::array<QTableWidget*, 3> m_grids{};
    QCheckBox* m_freeze = nullptr;
    QLineEdit* m_groupName = nullptr;
    QListWidget* m_groupList = nullptr;
    QListWidget* m_memberList = nullptr;
    QLabel* m_memberTitle = nullptr;
    bool m_filling = false;
    // A name was just refused: the closing editor keeps the cursor on its row.
    bool m_nameRefused = false;
};

} // namespace tabwright::conditions::ui
