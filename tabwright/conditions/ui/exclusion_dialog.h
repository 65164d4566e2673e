#pragma once

// The window "互斥位置设置": a week grid in which the slots where a teacher and the chosen teachers
// must not both teach are ticked, with the kind of exclusion and whether the chosen teachers'
// cells follow. The grid lives in ExclusionPositions; the widgets only show it.

#include "tabwright/conditions/entity_tables.h"
#include "tabwright/conditions/exclusion_positions.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QRadioButton;
class QTableWidget;

namespace tabwright::conditions::ui {

// What the window returns: no positions after "关闭", which tells the caller to change nothing.
struct ExclusionChoice {
    std::vector<std::string> positions;
    ExclusivePropagation propagation = ExclusivePropagation::None;
};

class ExclusionDialog final : public QDialog {
public:
    ExclusionDialog(const std::string& title, const document::Week& week,
                    const std::vector<std::string>& preset, QWidget* parent);

    // Shows the window modally and returns its choice.
    static ExclusionChoice ask(const std::string& title, const document::Week& week,
                               const std::vector<std::string>& preset, QWidget* parent);

    QTableWidget* grid() const { return m_grid; }
    QRadioButton* allMutualButton() const { return m_allMutual; }
    QRadioButton* onlyCurrentButton() const { return m_onlyCurrent; }
    QCheckBox* relatedBox() const { return m_related; }
    const ExclusionPositions& positions() const { return m_positions; }

    // The choice once the window was closed: the ticked positions after "确定", none otherwise.
    const ExclusionChoice& choice() const { return m_choice; }

    void toggle(int row, int column);
    void confirm();

private:
    void refill();

    ExclusionPositions m_positions;
    ExclusionChoice m_choice;
    QTableWidget* m_grid = nullptr;
    QRadioButton* m_allMutual = nullptr;
    QRadioButton* m_onlyCurrent = nullptr;
    QCheckBox* m_related = nullptr;
};

} // namespace tabwright::conditions::ui
