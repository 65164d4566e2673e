/*
 * Shows a PositionEditor's week as a grid of days over periods and forwards every click, mark,
 * navigation and copy to the editor, then refresh redraws the title, the lesson list and every
 * cell from it. Which side controls appear depends on the PositionCase: the restriction radios
 * appear for the four limit cases, the lesson list when the editor reports a fixed case, and the
 * partner box only for ClassFixed. Navigation is hidden for LinkedFixed, and copying for
 * LinkedFixed and TeacherFixed. "确        定" saves and accepts; any other close is decided by the
 * editor's cancel.
 */
#include "tabwright/conditions/ui/position_dialog.h"

#include "common/ui/part_line_delegate.h"
#include "common/ui/qt_text.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/shell/help_files.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QUrl>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

PositionDialog::PositionDialog(shell::Session& session, PositionCase kind, std::string entity,
                               QWidget* parent)
    : GuardedDialog(parent), m_session(session), m_editor(session, kind, std::move(entity)),
      m_dataFolder(utf8(QCoreApplication::applicationDirPath())),
      m_openFile([](const std::filesystem::path& file) {
          // The path goes into the URL as given, without being made absolute.
          return QDesktopServices::openUrl(QUrl::fromLocalFile(qt(file.generic_string())));
      }) {
    resize(900, 560);
    // Selection is off, so a click leaves no highlight; marked cells are shown by their background
    // in refresh instead.
    m_grid = new QTableWidget(m_editor.rows(), m_editor.columns(), this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setItemDelegate(new common::ui::PartLineDelegate(
        [this](int row) { return m_editor.week().endsPart(row + 1); }, m_grid));
    QStringList days;
    for (int d = 1; d <= m_editor.columns(); ++d) {
        // Day names are indexed from 0, so the editor's column count must not exceed the number of
        // entries in dayNames.
        days << qt(document::values::dayNames[static_cast<std::size_t>(d - 1)]);
    }
    m_grid->setHorizontalHeaderLabels(days);
    QStringList periods;
    for (int p = 1; p <= m_editor.rows(); ++p) {
        periods << qt(m_editor.week().periodLabel(p));
    }
    m_grid->setVerticalHeaderLabels(periods);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { clickCell(row, column); });
    // A right-click on a cell toggles its mark; a right-click outside the cells does nothing.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_grid->indexAt(at);
        if (index.isValid()) {
            markCell(index.row(), index.column());
        }
    });

    auto* side = new QVBoxLayout;
    auto* kindBox = new QGroupBox(QStringLiteral("限制事项"), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    const char* kinds[] = {"不排", "尽量不排", "最佳排课位置"};
    for (std::size_t i = 0; i < m_restrictions.size(); ++i) {
        m_restrictions[i] = new QRadioButton(QString::fromUtf8(kinds[i]), kindBox);
        kindLayout->addWidget(m_restrictions[i]);
        // The radio button's position is cast straight to PositionEditor::Restriction, so the
        // order of kinds must match the order of that enum.
        connect(m_restrictions[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                m_editor.setRestriction(static_cast<PositionEditor::Restriction>(i));
            }
        });
    }
    // The toggled connection already exists at this point, so checking the first button also sets
    // the editor's restriction to value 0.
    m_restrictions[0]->setChecked(true);
    kindBox->setVisible(kind == PositionCase::CourseLimits || kind == PositionCase::TeacherLimits ||
                        kind == PositionCase::VenueLimits || kind == PositionCase::GroupLimits);
    side->addWidget(kindBox);
    m_lessons = new QListWidget(this);
    m_lessons->setObjectName(QStringLiteral("lessons"));
    m_lessons->setVisible(m_editor.fixedCase());
    // refresh blocks this signal while it rebuilds the list and passes the restored row to the
    // editor itself.
    connect(m_lessons, &QListWidget::currentRowChanged, this,
            [this](int row) { m_editor.selectLesson(row); });
    side->addWidget(m_lessons, 1);
    m_partners = new QCheckBox(QStringLiteral("合班课预排多班"), this);
    m_partners->setObjectName(QStringLiteral("partners"));
    m_partners->setVisible(kind == PositionCase::ClassFixed);
    connect(m_partners, &QCheckBox::toggled, this,
            [this](bool on) { m_editor.setFixPartners(on); });
    side->addWidget(m_partners);

    // The navigation captions join a fixed prefix to the noun that the editor supplies for its
    // case.
    const QString noun = qt(m_editor.navigationNoun());
    auto* previous = button(QStringLiteral("上一") + noun, "previous", this);
    auto* next = button(QStringLiteral("下一") + noun, "next", this);
    auto* other = button(QStringLiteral("其它") + noun, "other", this);
    connect(previous, &QPushButton::clicked, this, [this] {
        m_editor.previous();
        refresh();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        m_editor.next();
        refresh();
    });
    connect(other, &QPushButton::clicked, this, [this] {
        m_editor.other();
        refresh();
    });
    auto* copyAll = button(QStringLiteral("复制全部单元格"), "copyAll", this);
    auto* copyMarked = button(QStringLiteral("复制指定位置特征"), "copyMarked", this);
    connect(copyAll, &QPushButton::clicked, this, [this] {
        m_editor.copyAll();
        refresh();
    });
    connect(copyMarked, &QPushButton::clicked, this, [this] {
        m_editor.copyMarked();
        refresh();
    });
    const bool linked = kind == PositionCase::LinkedFixed;
    for (QPushButton* b : {previous, next, other}) {
        b->setVisible(!linked);
        side->addWidget(b);
    }
    for (QPushButton* b : {copyAll, copyMarked}) {
        b->setVisible(!linked && kind != PositionCase::TeacherFixed);
        side->addWidget(b);
    }
    auto* ok = button(QStringLiteral("确        定"), "ok", this);
    auto* cancel = button(QStringLiteral("取        消"), "cancel", this);
    auto* video = button(QStringLiteral("视频演示"), "video", this);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(video, &QPushButton::clicked, this, [this] { playVideo(); });
    side->addWidget(ok);
    side->addWidget(cancel);
    side->addWidget(video);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(side);
    // The first refresh fills the title, the lesson list and every cell before the window is
    // shown.
    refresh();
}

void PositionDialog::refresh() {
    setWindowTitle(qt(m_editor.title()));
    // The row is read before the list is cleared. It is restored only when the new list is long
    // enough; for example, with row 2 selected and only two lessons left, no lesson is current and
    // the editor is not told.
    const int selected = m_lessons->currentRow();
    m_lessons->blockSignals(true);
    m_lessons->clear();
    for (const std::string& lesson : m_editor.lessons()) {
        m_lessons->addItem(qt(lesson));
    }
    if (selected >= 0 && selected < m_lessons->count()) {
        m_lessons->setCurrentRow(selected);
        m_editor.selectLesson(selected);
    }
    m_lessons->blockSignals(false);
    for (int r = 0; r < m_editor.rows(); ++r) {
        for (int c = 0; c < m_editor.columns(); ++c) {
            // Every cell gets a fresh item on each refresh, so a mark that was removed also loses
            // its background.
            auto* item = new QTableWidgetItem(qt(m_editor.text(r, c)));
            item->setTextAlignment(Qt::AlignCenter);
            if (m_editor.marked(r, c)) {
                item->setBackground(QColor(0xFF, 0xE0, 0x80));
            }
            m_grid->setItem(r, c, item);
        }
    }
}

void PositionDialog::clickCell(int row, int column) {
    m_editor.click(row, column);
    refresh();
}

void PositionDialog::markCell(int row, int column) {
    m_editor.toggleMark(row, column);
    refresh();
}

void PositionDialog::confirm() {
    m_editor.save();
    accept();
}

// Closing without "确        定" is allowed or refused by the editor's cancel.
bool PositionDialog::mayClose() { return m_editor.cancel(); }

void PositionDialog::playVideo() {
    // The video goes through the session's dialogs and m_openFile, so a replaced opener also
    // serves it.
    shell::playHelpVideo("positions.webm", m_dataFolder, m_session.dialogs(), m_openFile);
}

} // namespace tabwright::conditions::ui
