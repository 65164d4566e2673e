#pragma once

// "空课教师查看": the grade boxes, the day list and the four part rows that make a condition, the
// condition store's list with its popup, the query and its result. The store and the ticks of
// grades 10 to 12 live in the FreeTeacherState the caller keeps for the program run; everything
// the window says comes from the free-teacher logic.

#include "tabwright/shell/session.h"
#include "tabwright/views/free_teachers.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tabwright::views::ui {

class FreeTeacherWindow final : public QDialog {
public:
    FreeTeacherWindow(shell::Session& session, FreeTeacherState& state, QWidget* parent);

    // The menu command: the engine is initialised first; when that fails the window says why and
    // does not open.
    static void open(shell::Session& session, FreeTeacherState& state, QWidget* parent);

    // Resets the controls for an opening (grade boxes 1 to 9, the part rows, the result) and sets
    // the number fields' limits; false when the engine cannot be initialised (a message said so).
    bool start();

    // What the grade question's Yes opens ("班级教师场地特征输入" unless replaced).
    void setEntityOpener(std::function<void()> open) { m_openEntities = std::move(open); }

    QCheckBox* gradeBox(int grade) const {
        return m_grades.at(static_cast<std::size_t>(grade - 1));
    }
    QCheckBox* strictBox() const { return m_strict; }
    QListWidget* dayList() const { return m_days; }
    QCheckBox* partBox(FreePart part) const { return m_partBoxes.at(index(part)); }
    QSpinBox* fromField(FreePart part) const { return m_from.at(index(part)); }
    QSpinBox* toField(FreePart part) const { return m_to.at(index(part)); }
    QPushButton* addButton() const { return m_add; }
    QListWidget* storeList() const { return m_store; }
    QPushButton* queryButton() const { return m_query; }
    QPlainTextEdit* resultBox() const { return m_result; }

    // "加入条件库", the store list's popup items "删除该条件" (the selected line) and
    // "清空所有条件", and the query button.
    void addCondition();
    void deleteCondition();
    void clearConditions();
    void query();

private:
    static std::size_t index(FreePart part) { return static_cast<std::size_t>(part); }
    void build();
    void loadDay(int day);
    void refillStore();
    void storePopup(const QPoint& at);

    shell::Session& m_session;
    FreeTeacherState& m_state;
    std::function<void()> m_openEntities;
    std::array<QCheckBox*, 12> m_grades{};
    QCheckBox* m_strict = nullptr;
    QListWidget* m_days = nullptr;
    std::array<QCheckBox*, 4> m_partBoxes{};
    std::array<QSpinBox*, 4> m_from{};
    std::array<QSpinBox*, 4> m_to{};
    QPushButton* m_add = nullptr;
    QListWidget* m_store = nullptr;
    QPushButton* m_query = nullptr;
    QPlainTextEdit* m_result = nullptr;
};

} // namespace tabwright::views::ui
