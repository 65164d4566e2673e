/*
 * Builds the two-step walking-class import window and keeps its grids in step with the session's
 * document. Each paste button reads the clipboard as UTF-8, takes append or replace from its tab's
 * radio button and hands both to importStudentList or importStudentGroups; only when that call
 * succeeds does refill rebuild the student grid and both group grids from the document, and
 * clearing the list takes the same path through clearStudentList. A click on a step-2 group row
 * asks groupMemberTexts for that row's members. Buttons and grids get object names so they can be
 * found with findChild.
 */
#include "tabwright/conditions/ui/walking_class_dialog.h"

#include "common/ui/qt_text.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <array>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

// The template as a small sheet: spreadsheet column letters above the rows to copy.
QTableWidget* templateSheet(const std::vector<QStringList>& rows, const QString& name,
                            QWidget* parent) {
    // The sheet is as wide as its longest row, and shorter rows leave their trailing cells without
    // items; the step-2 template has six cells a row, so its columns are headed A to F.
    int columns = 0;
    for (const QStringList& row : rows) {
        columns = std::max(columns, static_cast<int>(row.size()));
    }
    auto* sheet = new QTableWidget(static_cast<int>(rows.size()), columns, parent);
    sheet->setObjectName(name);
    QStringList letters;
    for (int c = 0; c < columns; ++c) {
        letters << QString(QChar(static_cast<char16_t>(u'A' + c)));
    }
    sheet->setHorizontalHeaderLabels(letters);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const QStringList& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < row.size(); ++c) {
            sheet->setItem(r, c, new QTableWidgetItem(row[c]));
        }
    }
    sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sheet->setSelectionMode(QAbstractItemView::NoSelection);
    sheet->setFocusPolicy(Qt::NoFocus);
    sheet->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Header height plus the height of every row plus the frame on both sides, with 2 pixels
    // spare, so all template rows show without a scroll bar.
    sheet->setFixedHeight(sheet->horizontalHeader()->sizeHint().height() +
                          sheet->verticalHeader()->length() + 2 * sheet->frameWidth() + 2);
    return sheet;
}

// Starts with no rows or columns; fillGrid gives it both each time the document is read.
QTableWidget* dataGrid(const QString& name, QWidget* parent) {
    auto* grid = new QTableWidget(0, 0, parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// N ties the number of titles and the width of each row together at compile time.
template <std::size_t N>
void fillGrid(QTableWidget* grid, const std::array<std::string_view, N>& titles,
              const std::vector<std::array<std::string, N>>& rows) {
    // clear() drops the items and header labels but keeps the row and column counts, so both are
    // set again below; every call rebuilds the grid from scratch.
    grid->clear();
    grid->setColumnCount(static_cast<int>(N));
    QStringList headers;
    for (std::string_view title : titles) {
        headers << qt(title);
    }
    grid->setHorizontalHeaderLabels(headers);
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(N); ++c) {
            grid->setItem(r, c,
                          new QTableWidgetItem(
                              qt(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
        }
    }
}

// "数据粘贴选项" with its two choices, append checked.
QGroupBox* pasteOptions(QRadioButton*& append, const QString& prefix, QWidget* parent) {
    // Hands the append button back through the reference so the caller can read the mode later;
    // replace needs no pointer, since the two buttons share a parent box and exclude each other.
    // Names are prefix plus Append or Replace, as in groupsReplace.
    auto* box = new QGroupBox(QStringLiteral("数据粘贴选项"), parent);
    append = new QRadioButton(QStringLiteral("追加到原有数据后面"), box);
    append->setObjectName(prefix + QStringLiteral("Append"));
    append->setChecked(true);
    auto* replace = new QRadioButton(QStringLiteral("清除原有数据重新导入"), box);
    replace->setObjectName(prefix + QStringLiteral("Replace"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(append);
    layout->addWidget(replace);
    return box;
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Without this, push buttons in a QDialog can become the default and Enter would start a
    // paste.
    b->setAutoDefault(false);
    return b;
}

QVBoxLayout* notes(std::initializer_list<const char*> lines) {
    auto* layout = new QVBoxLayout;
    for (const char* line : lines) {
        layout->addWidget(new QLabel(QString::fromUtf8(line)));
    }
    // The stretch keeps the labels packed at the top.
    layout->addStretch();
    return layout;
}

// The import functions take std::string, so the clipboard's text is converted here.
std::string clipboardText() { return utf8(QGuiApplication::clipboard()->text()); }

} // namespace

WalkingClassDialog::WalkingClassDialog(shell::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session) {
    setWindowTitle(qt(kWalkingClassCaption));
    resize(900, 640);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(buildListTab(), QStringLiteral("第1步：学生名单导入"));
    m_tabs->addTab(buildGroupTab(), QStringLiteral("第2步：学生分组信息"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // refill needs the three grids and the members box, so it runs only after both tabs have been
    // built, and shows what the document already holds when the window opens.
    refill();
}

void WalkingClassDialog::open(shell::Session& session, QWidget* parent) {
    // Lives on the stack and is gone when exec returns; whatever the paste or clear calls wrote is
    // already in the session.
    WalkingClassDialog dialog(session, parent);
    dialog.exec();
}

QWidget* WalkingClassDialog::buildListTab() {
    auto* tab = new QWidget(this);
    auto* sheet = templateSheet(
        {{QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("物理组"),
          QStringLiteral("化学组")},
         {QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("1"), QString()},
         {QStringLiteral("002"), QStringLiteral("李四"), QString(), QStringLiteral("1")}},
        QStringLiteral("listTemplate"), tab);

    auto* paste = button(QStringLiteral("开始粘贴数据到表格"), QStringLiteral("pasteList"), tab);
    auto* clear = button(QStringLiteral("清除学生名单"), QStringLiteral("clearList"), tab);
    // The lambdas capture this; the buttons are children of the tab and so are destroyed with the
    // dialog.
    connect(paste, &QPushButton::clicked, this, [this] { pasteStudentList(); });
    connect(clear, &QPushButton::clicked, this, [this] { clearStudents(); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(paste);
    buttons->addWidget(clear);
    buttons->addStretch();

    auto* controls = new QHBoxLayout;
    controls->addLayout(notes({"导入模板注意事项：", "1、学号必须唯一不能重复；",
                               "2、第A列必须是学号，第B列必须是姓名"}),
                        1);
    controls->addWidget(pasteOptions(m_listAppend, QStringLiteral("list"), tab));
    controls->addLayout(buttons);

    m_students = dataGrid(QStringLiteral("students"), tab);
    m_listGroups = dataGrid(QStringLiteral("listGroups"), tab);
    auto* grids = new QHBoxLayout;
    grids->addWidget(m_students, 1);
    grids->addWidget(m_listGroups, 1);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(sheet);
    layout->addLayout(controls);
    layout->addLayout(grids, 1);
    return tab;
}

QWidget* WalkingClassDialog::buildGroupTab() {
    auto* tab = new QWidget(this);
    auto* sheet = templateSheet(
        {{QStringLiteral("学生分组名称"), QStringLiteral("任课教师"), QStringLiteral("周课时数"),
          QStringLiteral("学号"), QStringLiteral("学号"), QStringLiteral("……")},
         {QStringLiteral("物理A"), QStringLiteral("赵老师"), QStringLiteral("5"),
          QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("……")}},
        QStringLiteral("groupTemplate"), tab);

    auto* paste = button(QStringLiteral("开始粘贴数据"), QStringLiteral("pasteGroups"), tab);
    connect(paste, &QPushButton::clicked, this, [this] { pasteStudentGroups(); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(paste);
    buttons->addStretch();

    auto* controls = new QHBoxLayout;
    controls->addLayout(notes({"学生分组导入模板要求如下（见上图）：",
                               "1、从A2单元格开始，A列必须为学生分组名称，且名称唯一",
                               "2、从B2单元格开始，B列必须为教师姓名",
                               "3、从C2单元格开始，C列必须为该组学生每周课时数",
                               "4、从第2行，第D列开始，后面为相应学生组学号"}),
                        1);
    controls->addWidget(pasteOptions(m_groupAppend, QStringLiteral("groups"), tab));
    controls->addLayout(buttons);

    m_groups = dataGrid(QStringLiteral("groups"), tab);
    // The column is ignored: any cell of a row shows that row's members.
    connect(m_groups, &QTableWidget::cellClicked, this, [this](int row, int) { showMembers(row); });
    m_members = new QPlainTextEdit(tab);
    m_members->setObjectName(QStringLiteral("members"));
    m_members->setReadOnly(true);
    auto* grids = new QHBoxLayout;
    grids->addWidget(m_groups, 3);
    grids->addWidget(m_members, 1);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(sheet);
    layout->addLayout(controls);
    layout->addLayout(grids, 1);
    return tab;
}

void WalkingClassDialog::refill() {
    const document::ConditionDocument& document = m_session.document();
    fillGrid(m_students, studentColumnTitles(), studentRows(document));
    // Read once and shown in both group grids, so step 1 and step 2 list the same groups in the
    // same order.
    const std::vector<StudentGroupRow> groups = studentGroupRows(document);
    fillGrid(m_listGroups, studentGroupColumnTitles(), groups);
    fillGrid(m_groups, studentGroupColumnTitles(), groups);
    // Cleared because the members shown may belong to a row whose index has moved.
    m_members->clear();
}

void WalkingClassDialog::pasteStudentList() {
    const PasteMode mode = m_listAppend->isChecked() ? PasteMode::Append : PasteMode::Replace;
    // On a refused import nothing is refilled, so the grids keep showing what they showed.
    if (importStudentList(m_session, clipboardText(), mode)) {
        refill();
    }
}

void WalkingClassDialog::pasteStudentGroups() {
    const PasteMode mode = m_groupAppend->isChecked() ? PasteMode::Append : PasteMode::Replace;
    if (importStudentGroups(m_session, clipboardText(), mode)) {
        refill();
    }
}

void WalkingClassDialog::clearStudents() {
    if (clearStudentList(m_session)) {
        refill();
    }
}

void WalkingClassDialog::showMembers(int row) {
    QStringList lines;
    // The grid row goes to groupMemberTexts unchanged, so it relies on m_groups listing the groups
    // in the order refill got them from studentGroupRows.
    for (const std::string& text : groupMemberTexts(m_session.document(), row)) {
        lines << qt(text);
    }
    // One member per line, as in 001 张三 followed by 003 王五.
    m_members->setPlainText(lines.join(QLatin1Char('\n')));
}

} // namespace tabwright::conditions::ui
