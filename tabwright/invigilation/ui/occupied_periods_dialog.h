#pragma once

// "考试时间占用设置": which lesson periods each exam time takes up, so teachers who teach across
// grades can be kept out of exams held during their lessons. It edits the invigilation window's
// occupied-periods list in place; the list reaches the document when the window saves.

#include "common/ui/guarded_dialog.h"
#include "tabwright/document/week.h"
#include "tabwright/shell/session.h"

#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QSpinBox;

namespace tabwright::invigilation::ui {

class OccupiedPeriodsDialog final : public common::ui::GuardedDialog {
public:
    // lines: the window's occupied-periods list, brought in line with the exam times first.
    OccupiedPeriodsDialog(shell::Session& session, std::vector<std::string>& lines,
                          const std::vector<std::string>& examTimes, QWidget* parent);

    // Shows the dialog modally unless the timetable could not be prepared (then it only says
    // so); true when a setting changed.
    static bool open(shell::Session& session, std::vector<std::string>& lines,
                     const std::vector<std::string>& examTimes, QWidget* parent);

    // Whether the engine was prepared from the document (otherwise the dialog is not shown).
    bool prepared() const { return m_prepared; }
    bool changed() const { return m_changed; }

    QListWidget* examList() const { return m_exams; }
    QComboBox* dayBox() const { return m_day; }
    QComboBox* partBox() const { return m_part; }
    QSpinBox* firstEdit() const { return m_first; }
    QSpinBox* lastEdit() const { return m_last; }
    QPlainTextEdit* detail() const { return m_detail; }

    // Checks the exam time of the row (unchecking the others) and shows its setting.
    void checkExamTime(int row);
    // "确认时间设置".
    void confirm();

protected:
    bool mayClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void itemChanged(QListWidgetItem* item);
    void partChosen();
    void showSetting(int row);

    shell::Session& m_session;
    std::vector<std::string>& m_lines;
    document::Week m_week;
    bool m_prepared = false;
    bool m_changed = false;
    bool m_filling = false;
    QListWidget* m_exams = nullptr;
    QComboBox* m_day = nullptr;
    QComboBox* m_part = nullptr;
    QSpinBox* m_first = nullptr;
    QSpinBox* m_last = nullptr;
    QPlainTextEdit* m_detail = nullptr;
};

} // namespace tabwright::invigilation::ui
