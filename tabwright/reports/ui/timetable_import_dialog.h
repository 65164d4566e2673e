#pragma once

// "从excel表格中导入课程表": the import requirements, the three import options (kept in the
// session for the program run), generating the import template, importing a filled-in one and
// the messages of the last import. The work itself is timetable_import.h's.

#include "tabwright/reports/timetable_import.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace tabwright::shell {
class Session;
}

namespace tabwright::reports::ui {

class TimetableImportDialog final : public QDialog {
public:
    // timetableChanged: called after an import so the main window reloads its grid.
    TimetableImportDialog(shell::Session& session, std::function<void()> timetableChanged,
                          QWidget* parent);

    // The menu command "将排好的课程表从excel导入": the window, modal and centred on the screen;
    // nothing when it is already showing.
    static void open(shell::Session& session, std::function<void()> timetableChanged,
                     QWidget* parent);

    QCheckBox* forceBox() const { return m_force; }
    QCheckBox* skipBlanksBox() const { return m_skipBlanks; }
    QCheckBox* clearFirstBox() const { return m_clearFirst; }
    QPlainTextEdit* messageBox() const { return m_messages; }

    // "生成excel导入模板": true when a template was written.
    bool generateTemplate();
    // "从excel导入课程表": true when an import ran (refused or not).
    bool importTimetable();

private:
    shell::Session& m_session;
    std::function<void()> m_timetableChanged;
    QCheckBox* m_force = nullptr;
    QCheckBox* m_skipBlanks = nullptr;
    QCheckBox* m_clearFirst = nullptr;
    QPlainTextEdit* m_messages = nullptr;
};

} // namespace tabwright::reports::ui
