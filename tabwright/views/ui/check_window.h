#pragma once

// "课表检查": the thirteen check items with their fields, the objects found, the texts and the
// popup that opens an object's timetable view. Everything it shows comes from TimetableCheck.

#include "tabwright/shell/session.h"
#include "tabwright/views/timetable_check.h"
#include "tabwright/views/ui/timetable_window.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>

class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QRadioButton;

namespace tabwright::views::ui {

class CheckWindow final : public QDialog {
public:
    CheckWindow(shell::Session& session, ViewWindowState& state, QWidget* parent);

    // The menu command: the conditions are initialised first; when that fails its message is
    // shown and the window does not open.
    static void open(shell::Session& session, ViewWindowState& state, QWidget* parent);

    // How "查看" opens a view (the timetable window by default; tests record the call).
    using ViewOpener = std::function<bool(ViewMode, const std::string&)>;
    void setViewOpener(ViewOpener opener) { m_openView = std::move(opener); }

    QRadioButton* itemButton(CheckItem item) const { return m_buttons.at(item); }
    QLineEdit* field(CheckItem item) const { return m_fields.at(item); }
    QListWidget* objects() const { return m_objects; }
    QPlainTextEdit* results() const { return m_results; }
    const TimetableCheck& check() const { return m_check; }

    void chooseItem(CheckItem item);
    void startCheck();
    void showRow(int row);
    // The popup of the list as it would open now (nullptr when nothing can be opened).
    QMenu* popupMenu();
    void openSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearResults();
    int selectedRow() const;

    shell::Session& m_session;
    ViewWindowState& m_state;
    TimetableCheck m_check;
    CheckItem m_item = CheckItem::ClassUnplaced;
    std::map<CheckItem, QRadioButton*> m_buttons;
    std::map<CheckItem, QLineEdit*> m_fields;
    QListWidget* m_objects = nullptr;
    QPlainTextEdit* m_results = nullptr;
    QMenu* m_popup = nullptr;
    ViewOpener m_openView;
};

} // namespace tabwright::views::ui
