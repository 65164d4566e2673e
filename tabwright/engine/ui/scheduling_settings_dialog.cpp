/*
 * Dialog for the automatic-scheduling settings, which holds two kinds of data. The document's
 * SettingsForm (importance levels, early periods, precision, unwanted periods) is loaded into
 * list-only combo boxes by showForm and read back by collectForm. The caller's RunOptions (fixed
 * pairs, early-first, strict wishes, search seconds) live in four separate controls. The
 * constructor builds all widgets and then shows the stored form. "默认值" refills only the form
 * widgets. "确定" stores the form first and changes RunOptions only if the form was taken.
 */
#include "tabwright/engine/ui/scheduling_settings_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/document/sections/values.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <string>
#include <vector>

namespace tabwright::engine::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

// Inclusive at both ends: numbers(0, 6) gives the seven texts "0" to "6", and first > last gives
// an empty list.
QStringList numbers(int first, int last) {
    QStringList items;
    for (int n = first; n <= last; ++n) {
        items << QString::number(n);
    }
    return items;
}

// Choices only from the list: the stored values are fixed texts.
QComboBox* listBox(const QString& name, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    box->addItems(items);
    return box;
}

// A stored text outside the list leaves the box blank, as a list-only box cannot show it; the
// blank is collected as the empty text, which the form replaces where it has a rule for it.
void showText(QComboBox* box, const std::string& text) {
    // findText gives -1 for a text not in the list, and index -1 blanks the box.
    box->setCurrentIndex(box->findText(qt(text)));
}

std::string textOf(const QComboBox* box) {
    // A blank box (index -1) reads as the empty text, not as whatever text the box might display.
    return box->currentIndex() < 0 ? std::string() : utf8(box->currentText());
}

} // namespace

SchedulingSettingsDialog::SchedulingSettingsDialog(document::ConditionDocument& document,
                                                   RunOptions& options, QWidget* parent)
    : QDialog(parent), m_document(document), m_options(options) {
    setWindowTitle(QStringLiteral("自动排课设置"));

    QStringList levels;
    for (const std::string& level : document::values::importanceShown().values) {
        levels << qt(level);
    }
    // The rows of each importance group, by their index in SettingsForm::importance.
    struct Row {
        const char* caption;
        std::size_t index;
    };
    // Each box is named importance<index> and kept at m_importance[index], so the index, not the
    // order of the rows, ties a box to its form field.
    auto importanceGroup = [&](const QString& title, const std::vector<Row>& rows) {
        auto* group = new QGroupBox(title, this);
        auto* form = new QFormLayout(group);
        for (const Row& row : rows) {
            QComboBox* box = listBox(QStringLiteral("importance%1").arg(row.index), levels, group);
            m_importance[row.index] = box;
            form->addRow(qt(row.caption), box);
        }
        return group;
    };
    auto* left = new QVBoxLayout;
    left->addWidget(importanceGroup(QStringLiteral("课程特征重要程度"), {{"周课时分配", 0},
                                                                         {"课程早晚", 1},
                                                                         {"课程优先", 2},
                                                                         {"难易兼排", 3},
                                                                         {"文理兼排", 4},
                                                                         {"均匀分布", 5}}));
    // Index 8 is left out here because it belongs to the venue group below; the three groups
    // together cover 0 to 11. showForm and collectForm visit every m_importance slot, so each slot
    // must be filled by one of these rows.
    left->addWidget(importanceGroup(QStringLiteral("教师特征重要程度"), {{"日课时分布", 6},
                                                                         {"教师优先", 7},
                                                                         {"周课时分布", 9},
                                                                         {"跨年级课程", 10},
                                                                         {"不同科目课", 11}}));
    left->addWidget(importanceGroup(QStringLiteral("教学场地特征重要程度"), {{"场地优先", 8}}));
    left->addStretch();

    auto* early = new QGroupBox(QStringLiteral("尽量早些的节次是"), this);
    auto* earlyLayout = new QGridLayout(early);
    // Morning choices run 1 to 7 and afternoon choices 0 to 6, so a stored morning "0" shows
    // blank.
    m_earlyMorning = listBox(QStringLiteral("earlyMorning"), numbers(1, 7), early);
    m_earlyAfternoon = listBox(QStringLiteral("earlyAfternoon"), numbers(0, 6), early);
    earlyLayout->addWidget(new QLabel(QStringLiteral("上午前"), early), 0, 0);
    earlyLayout->addWidget(m_earlyMorning, 0, 1);
    earlyLayout->addWidget(new QLabel(QStringLiteral("节课"), early), 0, 2);
    earlyLayout->addWidget(new QLabel(QStringLiteral("不含早自习！"), early), 0, 3);
    earlyLayout->addWidget(new QLabel(QStringLiteral("下午前"), early), 1, 0);
    earlyLayout->addWidget(m_earlyAfternoon, 1, 1);
    earlyLayout->addWidget(new QLabel(QStringLiteral("节课"), early), 1, 2);
    earlyLayout->addWidget(new QLabel(QStringLiteral("不含晚自习！"), early), 1, 3);

    auto* precision = new QGroupBox(QStringLiteral("排课精度"), this);
    auto* precisionLayout = new QVBoxLayout(precision);
    m_placeAll = new QRadioButton(QStringLiteral("只要不冲突均可排"), precision);
    m_placeAll->setObjectName(QStringLiteral("placeAll"));
    m_leaveOut = new QRadioButton(QStringLiteral("影响排课质量的课不排"), precision);
    m_leaveOut->setObjectName(QStringLiteral("leaveOut"));
    precisionLayout->addWidget(m_placeAll);
    precisionLayout->addWidget(m_leaveOut);

    // Morning periods run up to seven (as the early morning choice), afternoon ones up to six.
    auto* unwanted = new QGroupBox(QStringLiteral("教师都不愿意上的节次是"), this);
    auto* unwantedLayout = new QGridLayout(unwanted);
    // Boxes 0 and 1 are the morning from/to periods and boxes 2 and 3 the afternoon ones; the loop
    // below places them at 2 * row and 2 * row + 1.
    const QStringList ranges[4] = {numbers(0, 7), numbers(0, 7), numbers(0, 6), numbers(0, 6)};
    for (int i = 0; i < 4; ++i) {
        m_unwanted[static_cast<std::size_t>(i)] =
            listBox(QStringLiteral("unwanted%1").arg(i), ranges[i], unwanted);
    }
    const QString halves[2] = {QStringLiteral("上午第"), QStringLiteral("下午第")};
    for (int row = 0; row < 2; ++row) {
        unwantedLayout->addWidget(new QLabel(halves[row], unwanted), row, 0);
        unwantedLayout->addWidget(m_unwanted[static_cast<std::size_t>(2 * row)], row, 1);
        unwantedLayout->addWidget(new QLabel(QStringLiteral("节至第"), unwanted), row, 2);
        unwantedLayout->addWidget(m_unwanted[static_cast<std::size_t>(2 * row + 1)], row, 3);
        unwantedLayout->addWidget(new QLabel(QStringLiteral("节"), unwanted), row, 4);
    }

    m_pairs = new QCheckBox(QStringLiteral("连堂课程只排1、2 或 3、4节"), this);
    m_pairs->setObjectName(QStringLiteral("pairs"));
    // These four controls read and write RunOptions, not the document. showForm never touches
    // them, so "默认值" leaves them as they are.
    m_pairs->setChecked(m_options.doublesInFixedPairs);
    m_earlyFirst = new QCheckBox(QStringLiteral("早自习和第1节正课尽量连上"), this);
    m_earlyFirst->setObjectName(QStringLiteral("earlyFirst"));
    m_earlyFirst->setChecked(m_options.earlyNextToFirstPeriod);
    m_strictWishes = new QCheckBox(QStringLiteral("严格遵守所有'尽量'条件"), this);
    m_strictWishes->setObjectName(QStringLiteral("strictWishes"));
    m_strictWishes->setChecked(m_options.strictWishes);
    auto* searchRow = new QHBoxLayout;
    m_searchSeconds = new QSpinBox(this);
    m_searchSeconds->setObjectName(QStringLiteral("searchSeconds"));
    // A searchSeconds value outside 1 to 3600 is clamped by the spin box, and it is the clamped
    // value that store() writes back.
    m_searchSeconds->setRange(1, 3600);
    m_searchSeconds->setValue(static_cast<int>(m_options.searchSeconds));
    searchRow->addWidget(new QLabel(QStringLiteral("未排课程最多再搜索"), this));
    searchRow->addWidget(m_searchSeconds);
    searchRow->addWidget(new QLabel(QStringLiteral("秒"), this));
    searchRow->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(early);
    right->addWidget(precision);
    right->addWidget(unwanted);
    right->addWidget(m_pairs);
    right->addWidget(m_earlyFirst);
    right->addWidget(m_strictWishes);
    right->addLayout(searchRow);
    right->addStretch();

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* defaults = new QPushButton(QStringLiteral("默认值"), this);
    defaults->setObjectName(QStringLiteral("defaults"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(defaults);
    buttons->addWidget(cancel);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { store(); });
    // Defaults only refill the form widgets; nothing is written until "确定".
    connect(defaults, &QPushButton::clicked, this, [this] { showForm(defaultSettingsForm()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Called last, once every box it fills exists.
    showForm(loadSettingsForm(m_document));
}

void SchedulingSettingsDialog::showForm(const SettingsForm& form) {
    for (std::size_t i = 0; i < m_importance.size(); ++i) {
        showText(m_importance[i], form.importance[i]);
    }
    showText(m_earlyMorning, form.earlyMorning);
    showText(m_earlyAfternoon, form.earlyAfternoon);
    // Both buttons are set explicitly, so exactly one of them shows as chosen whatever was checked
    // before, for example after "默认值".
    m_placeAll->setChecked(form.placeAll);
    m_leaveOut->setChecked(!form.placeAll);
    for (std::size_t i = 0; i < m_unwanted.size(); ++i) {
        showText(m_unwanted[i], form.unwanted[i]);
    }
}

SettingsForm SchedulingSettingsDialog::collectForm() const {
    SettingsForm form;
    for (std::size_t i = 0; i < m_importance.size(); ++i) {
        form.importance[i] = textOf(m_importance[i]);
    }
    form.earlyMorning = textOf(m_earlyMorning);
    form.earlyAfternoon = textOf(m_earlyAfternoon);
    form.placeAll = m_placeAll->isChecked();
    for (std::size_t i = 0; i < m_unwanted.size(); ++i) {
        form.unwanted[i] = textOf(m_unwanted[i]);
    }
    return form;
}

void SchedulingSettingsDialog::store() {
    // A returned refusal text is shown, and the dialog stays open with RunOptions unchanged and
    // m_changed not set.
    if (const auto refusal = storeSettingsForm(m_document, collectForm())) {
        QMessageBox::information(this, windowTitle(), qt(*refusal));
        return;
    }
    // Reached only after the form was accepted, so RunOptions never change alongside a refused
    // form.
    m_options.doublesInFixedPairs = m_pairs->isChecked();
    m_options.earlyNextToFirstPeriod = m_earlyFirst->isChecked();
    m_options.strictWishes = m_strictWishes->isChecked();
    m_options.searchSeconds = m_searchSeconds->value();
    m_changed = true;
    accept();
}

} // namespace tabwright::engine::ui
