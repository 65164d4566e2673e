#pragma once

// The window "课程互换设置": the eight switches that govern moving and exchanging lessons by
// hand, shown from the document (or their defaults) and written back as the one line of the
// "exchangeset" section.

#include "tabwright/document/condition_document.h"
#include "tabwright/document/sections/exchange_record.h"

#include <QDialog>

#include <array>

class QCheckBox;

namespace tabwright::engine::ui {

class ExchangeSettingsDialog final : public QDialog {
public:
    ExchangeSettingsDialog(document::ConditionDocument& document, QWidget* parent);

    // True once "确定" wrote the line: the caller then marks the document modified.
    bool changed() const { return m_changed; }

private:
    void store();

    document::ConditionDocument& m_document;
    bool m_changed = false;
    // Indexed by switch number - 1.
    std::array<QCheckBox*, document::ExchangeRecord::FieldCount> m_switches{};
};

} // namespace tabwright::engine::ui
