#pragma once

// The window "请输入班级教学计划[班级]": one class's teaching plan as a grid, where every cell is
// chosen from a chooser or from the column's menu, the weekly totals line, the buttons that move
// to another class, and the copy of the plan to other classes. The rows live in a PlanTable; the
// grid only shows them.

#include "common/ui/guarded_dialog.h"
#include "common/user_dialogs.h"
#include "tabwright/conditions/plan_table.h"
#include "tabwright/shell/session.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QRadioButton;
class QTableWidget;

namespace tabwright::conditions::ui {

class PlanDialog final : public common::ui::GuardedDialog {
public:
    // The class whose plan to enter, from the item chooser over the document's classes; nothing
    // when none was chosen, and then the window is not opened.
    static std::optional<std::string> chooseClass(shell::Session& session,
                                                  common::UserDialogs& dialogs);

    PlanDialog(shell::Session& session, common::UserDialogs& dialogs, std::string className,
               QWidget* parent);

    QTableWidget* grid() const { return m_grid; }
    QLabel* totals() const { return m_totals; }
    const PlanTable& table() const { return m_table; }

    // The item at index of the column's menu, chosen for the row (the popup's action).
    void chooseMenuItem(int row, int column, int index);
    // A click on a cell: the choosers of the course and teacher columns, the menus of the others.
    void cellClicked(int row, int column);
    // "确定": closes when the plan was saved.
    void save();
    // "上一班级" (-1), "下一班级" (+1): saves, then shows the neighbouring class.
    void moveBy(int step);
    // "另一班级": saves, then shows the class chosen.
    void moveToChosen();
    void copyToClasses();
    // "打 印": the grid as shown becomes the session's report (a plain table), which the report
    // editor then opens.
    void print();

    // Where the demonstration video is looked for (help/ below the folder; the program's folder
    // unless set) and how a file is handed to the system (false when it could not be).
    void setDataFolder(std::filesystem::path folder) { m_dataFolder = std::move(folder); }
    void setFileOpener(std::function<bool(const std::filesystem::path&)> open) {
        m_openFile = std::move(open);
    }
    // What opens the report editor on the session's report (tests put a recorder here).
    void setReportOpener(std::function<void()> open) { m_openReport = std::move(open); }

protected:
    // Asks whether to save a plan that was touched.
    bool mayClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showClass(std::string className);
    void refill();
    bool saveTable();
    void chooseCourse(int row);
    void chooseTeacher(int row);
    void chooseTeacherGroup(int row);
    void gridMenu(const QPoint& at);
    void playVideo();

    shell::Session& m_session;
    common::UserDialogs& m_dialogs;
    PlanTable m_table;
    QTableWidget* m_grid = nullptr;
    QLabel* m_totals = nullptr;
    QRadioButton* m_overwrite = nullptr;
    QRadioButton* m_modify = nullptr;
    bool m_courseColumnFixed = false; // the row header carries the course names
    std::filesystem::path m_dataFolder;
    std::function<bool(const std::filesystem::path&)> m_openFile;
    std::function<void()> m_openReport;
};

} // namespace tabwright::conditions::ui
