#pragma once

// The window "全校周课时特征设置": the days of the week and the periods of each part of the day,
// and the school type. A changed week on a timetable with a file renumbers the file and asks the
// user to reopen it.

#include "common/user_dialogs.h"
#include "tabwright/shell/session.h"

#include <QDialog>

#include <array>

class QRadioButton;
class QSpinBox;

namespace tabwright::conditions::ui {

class WeekDialog final : public QDialog {
public:
    WeekDialog(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent);

    // True when the file was renumbered: the caller clears the grid and the caption.
    bool fileRewritten() const { return m_rewritten; }
    QSpinBox* box(int k) const { return m_boxes[static_cast<std::size_t>(k)]; }
    QRadioButton* schoolType(int k) const { return m_types[static_cast<std::size_t>(k)]; }
    void confirm();

private:
    shell::Session& m_session;
    common::UserDialogs& m_dialogs;
    std::array<QSpinBox*, 5> m_boxes{};
    std::array<QRadioButton*, 4> m_types{};
    bool m_rewritten = false;
};

} // namespace tabwright::conditions::ui
