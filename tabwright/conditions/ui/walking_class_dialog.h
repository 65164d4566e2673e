#pragma once

// The window "走班制排课信息导入": two tabs, "第1步：学生名单导入" (the student list and its group
// columns) and "第2步：学生分组信息" (the group table), each pasting the clipboard's text with the
// option to append or to start afresh. Every paste and "清除学生名单" writes the document at once;
// the grids show the two sections, and a click on a group of step 2 shows its members.

#include "tabwright/conditions/walking_classes.h"
#include "tabwright/shell/session.h"

#include <QDialog>

class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace tabwright::conditions::ui {

class WalkingClassDialog final : public QDialog {
public:
    // Speaks through the session's dialogs and progress window.
    WalkingClassDialog(shell::Session& session, QWidget* parent);

    // The menu command "走班制信息设置（高中N选3）": the window, modally.
    static void open(shell::Session& session, QWidget* parent);

    QTabWidget* tabs() const { return m_tabs; }
    QTableWidget* studentGrid() const { return m_students; }
    // The groups as step 1 shows them, and as step 2 shows them.
    QTableWidget* listGroupGrid() const { return m_listGroups; }
    QTableWidget* groupGrid() const { return m_groups; }
    QPlainTextEdit* membersBox() const { return m_members; }

    // "开始粘贴数据到表格", "开始粘贴数据" and "清除学生名单".
    void pasteStudentList();
    void pasteStudentGroups();
    void clearStudents();
    // A click on row of step 2's group grid.
    void showMembers(int row);

private:
    QWidget* buildListTab();
    QWidget* buildGroupTab();
    void refill();

    shell::Session& m_session;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_students = nullptr;
    QTableWidget* m_listGroups = nullptr;
    QTableWidget* m_groups = nullptr;
    QPlainTextEdit* m_members = nullptr;
    QRadioButton* m_listAppend = nullptr;
    QRadioButton* m_groupAppend = nullptr;
};

} // namespace tabwright::conditions::ui
