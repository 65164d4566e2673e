/*
 * Shows the session's report buffer as an editable table, with sizing, replace, preview, print,
 * PDF, workbook, clipboard and help-video actions. The constructor lays out the buffer into
 * m_grid, overlays any readable remembered layout for the report kind, builds the side panel and
 * fills the QTableWidget from the grid. m_grid is the model. Typed cell edits flow back into it
 * through itemChanged, while fillTable and the width and height handlers copy grid values out to
 * the table. Printing, PDF, the workbook and copying all read m_grid. done sends every way of
 * closing through rememberLayout, which stores the grid's layout for the kind.
 */
#include "tabwright/reports/ui/report_editor.h"

#include "common/fields.h"
#include "common/file_io.h"
#include "common/ui/named_button.h"
#include "common/ui/qt_text.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/reports/ui/report_painter.h"
#include "tabwright/shell/help_files.h"
#include "tabwright/shell/session.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace tabwright::reports::ui {

using common::ui::namedButton;

using common::ui::qt;
using common::ui::utf8;

namespace {

// The engine's week is used when it has periods; otherwise the week is read from the document, and
// an empty Week is used when that read yields none.
document::Week weekOf(shell::Session& session) {
    if (session.engine().week.periodcount() > 0) {
        return session.engine().week;
    }
    const document::WeekRead read = document::readWeek(session.document());
    return read.week ? *read.week : document::Week{};
}

// The layout memory as stored: empty when the file does not exist yet; nothing when it exists
// but cannot be read (then it is neither applied nor overwritten).
std::optional<LayoutMemory> readLayoutMemory(const std::filesystem::path& file) {
    std::error_code ec;
    // A failed existence check (ec set) is not treated as a missing file. It falls through to the
    // read, so an unreadable location gives nothing rather than an empty memory that
    // rememberLayout would then write over the file.
    if (!std::filesystem::exists(file, ec) && !ec) {
        return LayoutMemory::parse({});
    }
    std::string error;
    const std::optional<std::string> bytes = common::readWholeFile(file, error);
    if (!bytes) {
        return std::nullopt;
    }
    return LayoutMemory::read(*bytes);
}

void setPageFor(QPagedPaintDevice& device, ReportKind kind) {
    // Preview, print and PDF all start from this page: A4 with 12 mm margins on every side,
    // landscape for the kinds landscapeFor picks.
    device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4),
                    landscapeFor(kind) ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
}

} // namespace

ReportEditor::ReportEditor(shell::Session& session, common::UserDialogs& dialogs,
                           std::filesystem::path layoutFile, QWidget* parent)
    : QDialog(parent), m_session(session), m_dialogs(dialogs), m_layoutFile(std::move(layoutFile)),
      m_kind(session.reportBuffer().kind),
      m_dataFolder(utf8(QCoreApplication::applicationDirPath())),
      m_openFile([](const std::filesystem::path& file) {
          return QDesktopServices::openUrl(
              QUrl::fromLocalFile(qt(std::filesystem::absolute(file).generic_string())));
      }) {
    setWindowTitle(QStringLiteral("编辑课表"));
    resize(1100, 700);

    // The week and the empty-row setting are read only here, so changing print settings later does
    // not re-lay out an open editor.
    m_grid = layoutReport(session.reportBuffer(),
                          {weekOf(session), session.printSettings().emptyRowAfterTimetables},
                          QtTextMetrics{});
    // The remembered layout is applied only when the file could be read; the report kind, as an
    // int, selects the entry.
    if (const std::optional<LayoutMemory> memory = readLayoutMemory(m_layoutFile)) {
        memory->apply(static_cast<int>(m_kind), m_grid);
    }

    auto* panel = new QVBoxLayout;
    auto* sizes = new QGroupBox(QStringLiteral("指定宽高"), this);
    auto* sizesLayout = new QGridLayout(sizes);
    m_width = new QLineEdit(sizes);
    m_width->setObjectName(QStringLiteral("width"));
    m_width->setPlaceholderText(QStringLiteral("请输入表格宽度然后回车"));
    m_width->setToolTip(m_width->placeholderText());
    m_height = new QLineEdit(sizes);
    m_height->setObjectName(QStringLiteral("height"));
    m_height->setPlaceholderText(QStringLiteral("请输入表格高度然后回车"));
    m_height->setToolTip(m_height->placeholderText());
    // The dialog's eventFilter sees every key typed into the two size fields. It turns Enter into
    // applyWidth or applyHeight and drops characters that are not accepted.
    m_width->installEventFilter(this);
    m_height->installEventFilter(this);
    sizesLayout->addWidget(new QLabel(QStringLiteral("宽："), sizes), 0, 0);
    sizesLayout->addWidget(m_width, 0, 1);
    sizesLayout->addWidget(new QLabel(QStringLiteral("个字"), sizes), 0, 2);
    sizesLayout->addWidget(new QLabel(QStringLiteral("高："), sizes), 1, 0);
    sizesLayout->addWidget(m_height, 1, 1);
    sizesLayout->addWidget(new QLabel(QStringLiteral("个字"), sizes), 1, 2);
    int noteRow = 2;
    for (const char* note :
         {"选择要改变的行列", "输入具体数值，", "然后按回车即可！", "注：可输小数"}) {
        // The four note lines go in rows 2 to 5, each spanning all three columns.
        sizesLayout->addWidget(new QLabel(qt(note), sizes), noteRow++, 0, 1, 3);
    }
    panel->addWidget(sizes);

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("find"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("replace"));
    panel->addWidget(new QLabel(QStringLiteral("查找内容："), this));
    panel->addWidget(m_find);
    panel->addWidget(new QLabel(QStringLiteral("替换为："), this));
    panel->addWidget(m_replace);
    auto* replaceButton = namedButton("全部替换", "replaceAll", this);
    panel->addWidget(replaceButton);
    panel->addSpacing(12);

    auto* previewButton = namedButton("预览及设置", "preview", this);
    auto* printButton = namedButton("打            印", "print", this);
    auto* pdfButton = namedButton("导出PDF", "pdf", this);
    auto* excelButton = namedButton("保存到Excel", "excel", this);
    auto* copySelectedButton = namedButton("复制选中数据", "copySelected", this);
    auto* copyAllButton = namedButton("复制整张表格", "copyAll", this);
    auto* videoButton = namedButton("视频演示", "video", this);
    auto* closeButton = namedButton("关            闭", "close", this);
    for (QPushButton* b : {previewButton, printButton, pdfButton, excelButton, copySelectedButton,
                           copyAllButton, videoButton, closeButton}) {
        panel->addWidget(b);
    }
    panel->addStretch();
    connect(replaceButton, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { preview(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(excelButton, &QPushButton::clicked, this, [this] { saveToExcel(); });
    connect(copySelectedButton, &QPushButton::clicked, this, [this] { copySelected(); });
    connect(copyAllButton, &QPushButton::clicked, this, [this] { copyAll(); });
    connect(videoButton, &QPushButton::clicked, this, [this] { playVideo(); });
    // Close goes through accept, and accept goes through the overridden done, so the layout is
    // remembered here too.
    connect(closeButton, &QPushButton::clicked, this, [this] { accept(); });

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("grid"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(true);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only user edits should write to the grid. The m_filling guard skips any change raised while
    // fillTable is rebuilding the items from the grid.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling) {
            m_grid.setText(item->row(), item->column(), utf8(item->text()));
        }
    });

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(panel);
    layout->addWidget(m_table, 1);
    fillTable();
}

std::filesystem::path ReportEditor::layoutFileOf(const shell::Session& session) {
    // The layout memory always sits in the same folder as the session's settings file.
    return session.settingsFile().parent_path() / "printparameter.dll";
}

void ReportEditor::open(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent) {
    // The editor is a stack object and exec blocks; its layout is stored through done before it is
    // destroyed.
    ReportEditor editor(session, dialogs, layoutFileOf(session), parent);
    editor.exec();
}

void ReportEditor::fillTable() {
    // The flag stays set for the whole rebuild and is cleared only at the end.
    m_filling = true;
    m_table->clear();
    // Old spans are dropped before resizing, so merges from a previous fill do not survive a
    // refill after replace all.
    m_table->clearSpans();
    m_table->setRowCount(m_grid.rowCount());
    m_table->setColumnCount(m_grid.columnCount());
    for (int row = 0; row < m_grid.rowCount(); ++row) {
        m_table->setRowHeight(row, m_grid.rowHeight(row));
        for (int column = 0; column < m_grid.columnCount(); ++column) {
            const GridCell& cell = m_grid.cell(row, column);
            // Every item gets centred text and the cell's own font, converted from points by
            // gridFont.
            auto* item = new QTableWidgetItem(qt(cell.text));
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(gridFont(cell.fontName, cell.fontSize));
            m_table->setItem(row, column, item);
        }
    }
    for (int column = 0; column < m_grid.columnCount(); ++column) {
        m_table->setColumnWidth(column, m_grid.columnWidth(column));
    }
    for (const GridRange& merge : m_grid.merges()) {
        // Ranges are inclusive: a merge over rows 2 to 4 and columns 1 to 2 spans 3 rows and 2
        // columns.
        m_table->setSpan(merge.firstRow, merge.firstColumn, merge.lastRow - merge.firstRow + 1,
                         merge.lastColumn - merge.firstColumn + 1);
    }
    m_filling = false;
}

std::vector<int> ReportEditor::selectedColumns() const {
    // The set removes overlaps and sorts: ranges over columns 1–3 and 2–5 give 1, 2, 3, 4, 5.
    std::set<int> columns;
    for (const QTableWidgetSelectionRange& range : m_table->selectedRanges()) {
        for (int column = range.leftColumn(); column <= range.rightColumn(); ++column) {
            columns.insert(column);
        }
    }
    return {columns.begin(), columns.end()};
}

std::vector<int> ReportEditor::selectedRows() const {
    std::set<int> rows;
    for (const QTableWidgetSelectionRange& range : m_table->selectedRanges()) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            rows.insert(row);
        }
    }
    return {rows.begin(), rows.end()};
}

std::optional<GridRange> ReportEditor::selectedRange() const {
    const std::vector<int> rows = selectedRows();
    const std::vector<int> columns = selectedColumns();
    if (rows.empty() || columns.empty()) {
        return std::nullopt;
    }
    // The bounding box of every selected row and column is used, so rows 1 and 5 alone give rows 1
    // to 5. The first row and column are raised to at least 1; for example, rows 0–2 and columns
    // 0–4 give rows 1–2 and columns 1–4.
    return GridRange{std::max(1, rows.front()), std::max(1, columns.front()), rows.back(),
                     columns.back()};
}

void ReportEditor::applyWidth() {
    const std::optional<double> number = fieldNumber(utf8(m_width->text()));
    // When fieldNumber yields nothing, or a value at or below zero, the key is simply consumed
    // with no message.
    if (!number || *number <= 0) {
        return;
    }
    const std::vector<int> columns = selectedColumns();
    if (columns.empty()) {
        m_dialogs.message(common::MessageKind::Information, "请选择要改变宽度的区域！");
        return;
    }
    // setWidthsInCharacters converts characters to grid pixels with Qt metrics. Only the selected
    // columns are copied to the table, and only when it reports a change.
    if (setWidthsInCharacters(m_grid, columns, *number, QtTextMetrics{})) {
        for (const int column : columns) {
            m_table->setColumnWidth(column, m_grid.columnWidth(column));
        }
    }
}

void ReportEditor::applyHeight() {
    const std::optional<double> number = fieldNumber(utf8(m_height->text()));
    if (!number || *number <= 0) {
        return;
    }
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        m_dialogs.message(common::MessageKind::Information, "请选择要改变高度的区域！");
        return;
    }
    if (setHeightsInCharacters(m_grid, rows, *number, QtTextMetrics{})) {
        for (const int row : rows) {
            m_table->setRowHeight(row, m_grid.rowHeight(row));
        }
    }
}

bool ReportEditor::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the two size fields are handled here; every other event goes to QDialog.
    if ((watched == m_width || watched == m_height) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Returning true keeps Enter away from the dialog's own Enter handling once the size
            // has been applied.
            watched == m_width ? applyWidth() : applyHeight();
            return true;
        }
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backtab) {
            // Backspace and focus moves pass through to the field unchanged.
            return false;
        }
        const QString text = key->text();
        // Only digits and the point are typed into the size fields.
        return !(text.size() == 1 && text.front().unicode() < 128 &&
                 acceptedFieldCharacter(static_cast<char>(text.front().unicode())));
    }
    return QDialog::eventFilter(watched, event);
}

void ReportEditor::replaceAll() {
    // nothing means the find text was empty; otherwise the count of changes made in m_grid.
    const std::optional<int> changed =
        reports::replaceAll(m_grid, utf8(m_find->text()), utf8(m_replace->text()));
    if (!changed) {
        m_dialogs.message(common::MessageKind::Information, "查找内容不能为空");
        return;
    }
    // reports::replaceAll edits the grid, not the table, so the table is rebuilt, but only when
    // something changed.
    if (*changed > 0) {
        fillTable();
    }
    // The count message is shown even when it is zero.
    m_dialogs.message(common::MessageKind::Information, replaceMessage(*changed));
}

void ReportEditor::preview() {
    // The page is set before the dialog opens, so the preview starts on the report's A4
    // orientation.
    QPrinter printer(QPrinter::HighResolution);
    setPageFor(printer, m_kind);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("预览及设置"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { paintReport(*target, m_grid, m_kind); });
    dialog.exec();
}

void ReportEditor::print() {
    QPrinter printer(QPrinter::HighResolution);
    setPageFor(printer, m_kind);
    QPrintDialog dialog(&printer, this);
    // A cancelled print dialog prints nothing and shows no message.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // paintReport returns false when the painter cannot begin on the printer, a new page cannot be
    // started, or the painter cannot end.
    if (!paintReport(printer, m_grid, m_kind)) {
        m_dialogs.message(common::MessageKind::Warning,
                          "打印失败：打印机没有接受这份课表，请检查打印机后再试。");
    }
}

std::optional<std::string> ReportEditor::writePdf(const std::filesystem::path& file) const {
    // The pages are painted into memory first. A failed paint therefore returns before anything is
    // written, and the file receives only complete bytes.
    QByteArray bytes;
    {
        // The inner scope destroys the writer and the buffer before the bytes are handed to the
        // verified write.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 300 dpi, paintReport maps one grid pixel to 300 / 96 = 3.125 device units.
        writer.setResolution(300);
        writer.setTitle(windowTitle());
        writer.setCreator(QStringLiteral("tabwright"));
        setPageFor(writer, m_kind);
        if (!paintReport(writer, m_grid, m_kind)) {
            return file.generic_string() + "：无法生成PDF";
        }
    }
    const common::FileResult written = common::writeFileVerified(
        file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!written.ok) {
        return written.error;
    }
    return std::nullopt;
}

bool ReportEditor::exportPdf() {
    const std::optional<std::string> file =
        m_dialogs.chooseFile({common::FileMode::Save, "导出PDF", "PDF 文件(*.pdf)|*.pdf", "pdf",
                              m_session.startFolder().generic_string()});
    if (!file) {
        return false;
    }
    std::filesystem::path path = *file;
    // The extension check is exact: "report" becomes "report.pdf", while "report.pdf" and
    // "report.PDF" are kept as chosen.
    if (path.extension() != ".pdf" && path.extension() != ".PDF") {
        path += ".pdf";
    }
    if (const auto error = writePdf(path)) {
        m_dialogs.message(common::MessageKind::Warning, "PDF文件没有保存：" + *error);
        return false;
    }
    return true;
}

bool ReportEditor::saveToExcel() {
    const std::optional<std::string> file =
        m_dialogs.chooseFile({common::FileMode::Save, "保存到Excel", "Excel 文件(*.xlsx)|*.xlsx",
                              "xlsx", m_session.startFolder().generic_string()});
    if (!file) {
        return false;
    }
    std::filesystem::path path = *file;
    if (path.extension() != ".xlsx" && path.extension() != ".XLSX") {
        path += ".xlsx"; // never workbook content under another name
    }
    // The grid is written as a workbook whose one sheet is named "课表".
    const common::FileResult written = spreadsheet::writeXlsx(toWorkbook(m_grid, "课表"), path);
    if (!written.ok) {
        m_dialogs.message(common::MessageKind::Warning, "Excel文件没有保存：" + written.error);
        return false;
    }
    return true;
}

std::string ReportEditor::copySelected() {
    const std::optional<GridRange> range = selectedRange();
    // With nothing selected, nothing is copied, the clipboard is left as it was, and the result is
    // empty.
    if (!range) {
        return {};
    }
    // copyText receives the clamped bounding box from selectedRange; copyAll passes nothing to
    // mean the whole grid.
    const std::string text = copyText(m_grid, range);
    QApplication::clipboard()->setText(qt(text));
    return text;
}

std::string ReportEditor::copyAll() {
    const std::string text = copyText(m_grid, std::nullopt);
    QApplication::clipboard()->setText(qt(text));
    return text;
}

void ReportEditor::playVideo() {
    shell::playHelpVideo("print-excel.webm", m_dataFolder, m_dialogs, m_openFile);
}

void ReportEditor::rememberLayout() {
    // The layout is stored at most once per editor, and never for ReportKind::None.
    if (m_remembered || m_kind == ReportKind::None) {
        return;
    }
    m_remembered = true;
    // The file is read again at close rather than reusing the copy read at construction, so
    // remember updates this kind on top of the file's current content.
    std::optional<LayoutMemory> memory = readLayoutMemory(m_layoutFile);
    // When the file exists but cannot be read, a warning is shown and the file is left untouched.
    if (!memory) {
        m_dialogs.message(common::MessageKind::Warning,
                          "表格的宽高没有记住：" + m_layoutFile.generic_string() + " 无法读取");
        return;
    }
    memory->remember(static_cast<int>(m_kind), m_grid);
    std::error_code ec;
    // Errors in creating the folder are not reported on their own; a write that then fails reports
    // through written.error.
    std::filesystem::create_directories(m_layoutFile.parent_path(), ec);
    const common::FileResult written = common::writeFileVerified(m_layoutFile, memory->fileBytes());
    if (!written.ok) {
        m_dialogs.message(common::MessageKind::Warning, "表格的宽高没有记住：" + written.error);
    }
}

void ReportEditor::done(int result) {
    // done covers accept, reject and the title-bar close. The layout is stored before
    // QDialog::done, so any warning appears while the editor is still shown.
    rememberLayout();
    QDialog::done(result);
}

} // namespace tabwright::reports::ui
