#pragma once

// The window "教师课时、教案份数统计": the classes and the time window to count, the grouping, the
// result grid (its first row the headers) and printing it. What is counted and how comes from
// teaching_load.h; the window only gathers the choices and shows the table.

#include "tabwright/shell/session.h"
#include "tabwright/views/teaching_load.h"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace tabwright::views::ui {

class TeachingLoadWindow final : public QDialog {
public:
    // Fills the controls from the session's engine as it is (open() initialises it first).
    TeachingLoadWindow(shell::Session& session, QWidget* parent);

    // The menu command: initialises the engine from the conditions and shows the window modally;
    // when the conditions do not initialise, says why and opens nothing.
    static void open(shell::Session& session, QWidget* parent);

    QTableWidget* grid() const { return m_grid; }
    QListWidget* classList() const { return m_classes; }
    QComboBox* fromDay() const { return m_fromDay; }
    QSpinBox* fromPeriod() const { return m_fromPeriod; }
    QComboBox* toDay() const { return m_toDay; }
    QSpinBox* toPeriod() const { return m_toPeriod; }
    QRadioButton* modeButton(LoadMode mode) const { return m_modes.at(mode); }

    // The choices as the controls hold them.
    LoadRequest request() const;
    // "统计相应时间内教师任教课时数": counts, or says why not; false when refused.
    bool count();
    // "打       印": the grid as a plain table into the session's report buffer, then the report
    // editor.
    void print();
    // The grid's texts, row by row (the header row first).
    std::vector<std::vector<std::string>> gridTexts() const;

private:
    void build();
    void showTable(const LoadTable& table);

    shell::Session& m_session;
    QTableWidget* m_grid = nullptr;
    QListWidget* m_classes = nullptr;
    QComboBox* m_fromDay = nullptr;
    QSpinBox* m_fromPeriod = nullptr;
    QComboBox* m_toDay = nullptr;
    QSpinBox* m_toPeriod = nullptr;
    std::map<LoadMode, QRadioButton*> m_modes;
};

} // namespace tabwright::views::ui
