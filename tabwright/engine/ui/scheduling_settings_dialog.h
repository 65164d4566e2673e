#pragma once

// The window "自动排课设置": shows the stored scheduling settings (or their defaults), collects the
// user's choices and hands them to the settings form, which validates and stores them. The two
// check boxes at the bottom are not part of the document; they edit the options of the current
// run of the program.

#include "tabwright/document/condition_document.h"
#include "tabwright/engine/run_options.h"
#include "tabwright/engine/scheduler/settings_form.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace tabwright::engine::ui {

class SchedulingSettingsDialog final : public QDialog {
public:
    SchedulingSettingsDialog(document::ConditionDocument& document, RunOptions& options,
                             QWidget* parent);

    // True once "确定" stored the settings: the caller then marks the document modified.
    bool changed() const { return m_changed; }

private:
    void showForm(const SettingsForm& form);
    SettingsForm collectForm() const;
    void store();

    document::ConditionDocument& m_document;
    RunOptions& m_options;
    bool m_changed = false;
    std::array<QComboBox*, 12> m_importance{};
    QComboBox* m_earlyMorning = nullptr;
    QComboBox* m_earlyAfternoon = nullptr;
    QRadioButton* m_placeAll = nullptr;
    QRadioButton* m_leaveOut = nullptr;
    std::array<QComboBox*, 4> m_unwanted{};
    QCheckBox* m_pairs = nullptr;
    QCheckBox* m_earlyFirst = nullptr;
    QCheckBox* m_strictWishes = nullptr;
    QSpinBox* m_searchSeconds = nullptr;
};

} // namespace tabwright::engine::ui
