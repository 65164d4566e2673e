#pragma once

// "选择打印项目": the print-item settings of the print commands, kept for the program run. The
// boxes and fields show the settings when the window opens; "关　闭" checks the two titles and
// writes everything back, or keeps the window open with the format message.

#include "common/user_dialogs.h"
#include "tabwright/reports/print_settings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;

namespace tabwright::reports::ui {

class PrintItemsDialog final : public QDialog {
public:
    PrintItemsDialog(PrintSettings& settings, common::UserDialogs& dialogs, QWidget* parent);

    // "默认值": ticks all twelve item boxes.
    void defaults();
    // "关　闭": true when the window closed.
    bool closeWindow();

    // The twelve item boxes, group by group (whole school, classes, teachers, venues).
    const std::array<QCheckBox*, 12>& itemBoxes() const { return m_items; }
    QCheckBox* emptyRowBox() const { return m_emptyRow; }
    QLineEdit* teacherTitleField() const { return m_teacherTitle; }
    QLineEdit* classTitleField() const { return m_classTitle; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PrintSettings& m_settings;
    common::UserDialogs& m_dialogs;
    std::array<QCheckBox*, 12> m_items{};
    QCheckBox* m_emptyRow = nullptr;
    QLineEdit* m_teacherTitle = nullptr;
    QLineEdit* m_classTitle = nullptr;
    bool m_closing = false;
};

} // namespace tabwright::reports::ui
