/*
 * The condition-import window: a read-only sample table shows how the sheet is laid out, and its
 * buttons import plans and venues, either from a workbook the person picks or from table text on
 * the clipboard. Every import button first passes readyToImport, which can send the person to the
 * week window instead. The chosen table then goes to runConditionImport or runVenueImport. The
 * clipboard reader, data folder and file opener are stored as replaceable members, so the setters
 * can swap them out and no real clipboard or desktop is needed.
 */
#include "tabwright/reports/ui/condition_import_dialog.h"

#include "common/ui/named_button.h"
#include "common/ui/qt_text.h"
#include "tabwright/reports/condition_import.h"
#include "tabwright/shell/help_files.h"
#include "tabwright/shell/session.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace tabwright::reports::ui {

using common::ui::namedButton;

using common::ui::qt;
using common::ui::utf8;

namespace {

// The sample table: how the sheet is laid out, in place of a picture.
QTableWidget* sampleTable(QWidget* parent) {
    // The first row holds the column headings and each later row one class. The table's size is
    // taken from rows.size() and rows.front().size(), and the loop below indexes every row by that
    // column count, so each row must be as long as the first.
    const std::vector<std::vector<const char*>> rows = {
        {"", "语文", "s+语文", "z+语文", "数学", "s+数学", "w+数学", "英语", "s+英语"},
        {"初一1班", "张三", "5", "1", "李四", "5", "1", "王五", "4"},
        {"初一2班", "张三", "5", "1", "李四&赵六", "5", "1", "王五", "4.5"},
        {"初一3班", "孙七", "5", "1", "李四", "5", "1", "周八", "4"},
    };
    // With the rows above this gives 4 rows by 9 columns.
    auto* table = new QTableWidget(static_cast<int>(rows.size()),
                                   static_cast<int>(rows.front().size()), parent);
    table->setObjectName(QStringLiteral("sample"));
    QStringList columns;
    for (int c = 0; c < table->columnCount(); ++c) {
        // Headings are letters counted from 'A', like a spreadsheet's, so 9 columns show A to I;
        // this only holds up to 26 columns.
        columns << QString(QChar('A' + c));
    }
    table->setHorizontalHeaderLabels(columns);
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(
                qt(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
            item->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, c, item);
        }
    }
    // Without edit triggers or selection the table acts as a picture, and the person cannot change
    // the sample.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->resizeColumnsToContents();
    table->setMinimumHeight(150);
    return table;
}

} // namespace

// m_clipboard reads the clipboard each time it is called, not once here, so text copied while the
// window is open is what gets imported. The data folder is the executable's directory. The opener
// makes the path absolute before building a file URL, so the URL does not depend on the working
// directory.
ConditionImportDialog::ConditionImportDialog(shell::Session& session, QWidget* parent)
    : QDialog(parent), m_session(session),
      m_clipboard([] { return utf8(QGuiApplication::clipboard()->text()); }),
      m_dataFolder(utf8(QCoreApplication::applicationDirPath())),
      m_openFile([](const std::filesystem::path& file) {
          return QDesktopServices::openUrl(
              QUrl::fromLocalFile(qt(std::filesystem::absolute(file).generic_string())));
      }) {
    setWindowTitle(qt(kConditionImportTitle));

    auto* sample = new QGroupBox(QStringLiteral("excel数据样表图例"), this);
    auto* sampleLayout = new QVBoxLayout(sample);
    sampleLayout->addWidget(sampleTable(sample));

    auto* ways = new QGridLayout;
    ways->addWidget(new QLabel(QStringLiteral("您可以选择以下任一种方式导入教学计划等："), this), 0,
                    0, 1, 2);
    auto* workbookButton = namedButton("请选择excel数据表导入操作", "importWorkbook", this);
    auto* clipboardButton = namedButton("从表格粘贴数据", "importClipboard", this);
    ways->addWidget(new QLabel(QStringLiteral("方式一："), this), 1, 0);
    ways->addWidget(workbookButton, 1, 1);
    ways->addWidget(new QLabel(QStringLiteral("方式二（推荐）："), this), 2, 0);
    ways->addWidget(clipboardButton, 2, 1);
    int row = 3;
    for (const char* note :
         {"注：从第二种方式导入时，请先在excel", "或 wps 中选中相应的数据点击复制后，",
          "再点击<从表格粘贴数据>按钮。"}) {
        ways->addWidget(new QLabel(qt(note), this), row++, 0, 1, 2);
    }

    auto* hintsButton = namedButton("数据导入提示", "hints", this);
    auto* videoButton = namedButton("视频演示", "video", this);
    auto* closeButton = namedButton("关　     闭", "close", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hintsButton);
    buttons->addWidget(videoButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto* venues = new QGroupBox(QStringLiteral("教学场地导入"), this);
    auto* venueLayout = new QGridLayout(venues);
    auto* venueWorkbookButton = namedButton("请选择数据文件导入", "importVenueWorkbook", venues);
    auto* venueClipboardButton = namedButton("从表格粘贴数据", "importVenueClipboard", venues);
    venueLayout->addWidget(
        new QLabel(QStringLiteral("注：导入上图所示数据后方可导入教学场地"), venues), 0, 0, 1, 2);
    venueLayout->addWidget(
        new QLabel(QStringLiteral("您可以选择以下任一种方式导入教学场地："), venues), 1, 0, 1, 2);
    venueLayout->addWidget(new QLabel(QStringLiteral("方式一："), venues), 2, 0);
    venueLayout->addWidget(venueWorkbookButton, 2, 1);
    venueLayout->addWidget(new QLabel(QStringLiteral("方式二（推荐）："), venues), 3, 0);
    venueLayout->addWidget(venueClipboardButton, 3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sample);
    layout->addLayout(ways);
    layout->addLayout(buttons);
    layout->addWidget(venues);

    // Each lambda captures this and uses the dialog as its connection context, so Qt drops the
    // connections when the dialog is destroyed.
    connect(workbookButton, &QPushButton::clicked, this, [this] { importWorkbook(); });
    connect(clipboardButton, &QPushButton::clicked, this, [this] { importClipboard(); });
    connect(venueWorkbookButton, &QPushButton::clicked, this, [this] { importVenueWorkbook(); });
    connect(venueClipboardButton, &QPushButton::clicked, this, [this] { importVenueClipboard(); });
    connect(hintsButton, &QPushButton::clicked, this, [this] { showHints(); });
    connect(videoButton, &QPushButton::clicked, this, [this] { playVideo(); });
    // accept() ends the exec() loop started in open().
    connect(closeButton, &QPushButton::clicked, this, [this] { accept(); });
}

// The dialog lives on the stack and exec() blocks until it closes. The week window is set before
// exec() so that readyToImport can call it from any button.
void ConditionImportDialog::open(shell::Session& session, WeekWindow weekWindow, QWidget* parent) {
    ConditionImportDialog dialog(session, parent);
    dialog.setWeekWindow(std::move(weekWindow));
    dialog.exec();
}

// Returns false whenever the session wants the week window first, whether that window opened or
// only the message was shown. The import is then not run even after the week window closes, so the
// person presses the button again.
bool ConditionImportDialog::readyToImport() {
    if (!wantsWeekWindowFirst(m_session)) {
        return true;
    }
    if (m_weekWindow) {
        m_weekWindow(this);
    } else {
        m_session.dialogs().message(
            common::MessageKind::Information,
            "请进入“排课条件”->“第1步：周课时节数设置与修改”设置学校类型！");
    }
    return false;
}

void ConditionImportDialog::importWorkbook() {
    if (!readyToImport()) {
        return;
    }
    // When the choice is cancelled nothing is read and nothing is imported.
    if (const std::optional<std::string> file = chooseConditionWorkbook(m_session)) {
        runConditionImport(m_session, readTableFile(*file));
    }
}

void ConditionImportDialog::importClipboard() {
    if (readyToImport()) {
        // TableUse::Conditions here and TableUse::Venues in importVenueClipboard pick how the same
        // clipboard text is parsed for each importer.
        runConditionImport(m_session, tableFromText(m_clipboard(), TableUse::Conditions));
    }
}

void ConditionImportDialog::importVenueWorkbook() {
    if (!readyToImport()) {
        return;
    }
    if (const std::optional<std::string> file = chooseConditionWorkbook(m_session)) {
        runVenueImport(m_session, readTableFile(*file));
    }
}

void ConditionImportDialog::importVenueClipboard() {
    if (readyToImport()) {
        runVenueImport(m_session, tableFromText(m_clipboard(), TableUse::Venues));
    }
}

void ConditionImportDialog::showHints() {
    m_session.dialogs().message(common::MessageKind::Information,
                                std::string(kConditionImportHints));
}

// The video's file name is resolved against m_dataFolder. Opening goes through m_openFile, so a
// replaced opener also applies here.
void ConditionImportDialog::playVideo() {
    shell::playHelpVideo("print-excel.webm", m_dataFolder, m_session.dialogs(), m_openFile);
}

} // namespace tabwright::reports::ui
