#pragma once

// "编辑课表": the report buffer laid out on the report grid, with the remembered layout of its
// kind; widths and heights typed in characters, replace all, preview with page settings,
// printing, PDF, a workbook and the clipboard. Closing remembers the layout of the kind.

#include "common/user_dialogs.h"
#include "tabwright/reports/report_grid.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QTableWidget;

namespace tabwright::shell {
class Session;
}

namespace tabwright::reports::ui {

class ReportEditor final : public QDialog {
public:
    // Lays out session.reportBuffer(); layoutFile is the layout memory ("printparameter.dll").
    ReportEditor(shell::Session& session, common::UserDialogs& dialogs,
                 std::filesystem::path layoutFile, QWidget* parent);

    // Opens the editor modally on the session's report buffer, with the layout memory beside
    // path.ini (beside the program, or in the user's configuration folder when that folder is not
    // writable).
    static void open(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent);
    static std::filesystem::path layoutFileOf(const shell::Session& session);

    const ReportGrid& grid() const { return m_grid; }
    QTableWidget* table() const { return m_table; }
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* heightField() const { return m_height; }
    QLineEdit* findField() const { return m_find; }
    QLineEdit* replaceField() const { return m_replace; }

    // Enter in the width or height field.
    void applyWidth();
    void applyHeight();
    // "全部替换"
    void replaceAll();
    // "预览及设置": the preview window with its page settings.
    void preview();
    // "打            印"
    void print();
    // "导出PDF": asks for the file; false when cancelled or failed (then said).
    bool exportPdf();
    // Writes the pages to a PDF file through the verified write; the error, or nothing.
    std::optional<std::string> writePdf(const std::filesystem::path& file) const;
    // "保存到Excel"
    bool saveToExcel();
    // "复制选中数据", "复制整张表格": the text put on the clipboard.
    std::string copySelected();
    std::string copyAll();
    void playVideo();
    // "关            闭" and every other way out: the layout is remembered, then the window closes.
    void done(int result) override;

    void setDataFolder(std::filesystem::path folder) { m_dataFolder = std::move(folder); }
    void setOpenFile(std::function<bool(const std::filesystem::path&)> open) {
        m_openFile = std::move(open);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTable();
    std::vector<int> selectedColumns() const;
    std::vector<int> selectedRows() const;
    std::optional<GridRange> selectedRange() const;
    void rememberLayout();

    shell::Session& m_session;
    common::UserDialogs& m_dialogs;
    std::filesystem::path m_layoutFile;
    ReportKind m_kind = ReportKind::None;
    ReportGrid m_grid;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    bool m_filling = false;
    bool m_remembered = false;
    std::filesystem::path m_dataFolder;
    std::function<bool(const std::filesystem::path&)> m_openFile;
};

} // namespace tabwright::reports::ui
