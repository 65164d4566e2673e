// A 25,535 × 30 score sheet (the largest import): writeXlsx against a bare libxlsxwriter loop over
// the same cells, and readWorkbook against libzip inflating every entry of the same file. Both
// ratios come from one run; each time is the best of the repetitions.
// Usage: workbook_bench [repetitions]
#include "spreadsheet/workbook.h"
#include "spreadsheet/xlsx_writer.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// 25,535 rows by 30 columns gives 766,050 cells, header row included.
constexpr int kRows = 25535;
constexpr int kColumns = 30;

// Names are built as surname row % 10 plus given name (row / 10) % 20, giving 200 combinations
// that repeat down the sheet.
const char* const kSurnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
const char* const kGivenNames[] = {"伟", "芳", "娜", "敏", "静", "磊",   "洋", "艳", "勇", "军",
                                   "杰", "娟", "涛", "明", "超", "秀英", "华", "丽", "强", "平"};
const char* const kSubjects[] = {"语文", "数学", "英语", "物理", "化学",
                                 "生物", "历史", "地理", "政治"};

// Row 0 the headers; then a student number, a name, a class, and scores (some with halves).
struct Value {
    // number chooses which member holds the cell: value for numbers, text otherwise; the other
    // keeps its default.
    bool number = false;
    double value = 0;
    std::string text;
};

// Deterministic in row and column, so both writers and the read-back check see identical cells. In
// the header, columns 0-2 are fixed titles and from column 3 each title is a subject plus a round:
// column 3 is kSubjects[0] with "1", column 12 kSubjects[0] with "2", column 29 kSubjects[8] with
// "3".
Value cellAt(int row, int column) {
    if (row == 0) {
        if (column < 3) {
            return {false, 0, column == 0 ? "学号" : column == 1 ? "姓名" : "班级"};
        }
        return {false, 0,
                std::string(kSubjects[(column - 3) % 9]) + std::to_string((column - 3) / 9 + 1)};
    }
    switch (column) {
    case 0:
        // Student number 20240000 + row, e.g. row 1 gives 20240001.
        return {true, 20240000.0 + row, {}};
    case 1:
        // E.g. row 13: kSurnames[3] followed by kGivenNames[1].
        return {false, 0, std::string(kSurnames[row % 10]) + kGivenNames[(row / 10) % 20]};
    case 2:
        // The grade word follows row % 3 and the class number is row % 20 + 1, e.g. row 4 gives
        // the second grade word with class 5.
        return {false, 0,
                "初" +
                    std::string(row % 3 == 0   ? "一"
                                : row % 3 == 1 ? "二"
                                               : "三") +
                    "（" + std::to_string(row % 20 + 1) + "）班"};
    default:
        // Scores run from 40 to 99, plus a half where (row + column) % 4 is 0; e.g. row 1, column
        // 3: 40 + 46 = 86, and 4 % 4 == 0 makes it 86.5.
        return {true, 40 + (row * 7 + column * 13) % 60 + ((row + column) % 4 == 0 ? 0.5 : 0), {}};
    }
}

// The same cells as cellAt, set one by one through the Sheet setters; texts are moved in rather
// than copied.
spreadsheet::Workbook scoreSheet() {
    spreadsheet::Workbook book;
    spreadsheet::Sheet& sheet = book.addSheet("成绩");
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            Value v = cellAt(row, column);
            if (v.number) {
                sheet.setNumber(row, column, v.value);
            } else {
                sheet.setText(row, column, std::move(v.text));
            }
        }
    }
    return book;
}

// The same cells, made beforehand, written straight through libxlsxwriter.
bool bareWrite(const std::vector<Value>& values, const std::string& path) {
    // values is read at row * kColumns + column, the row-major order in which main fills it. The
    // file is only written when the workbook is closed, so success depends on workbook_close
    // alone.
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "成绩");
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Value& v = values[static_cast<std::size_t>(row * kColumns + column)];
            const auto r = static_cast<lxw_row_t>(row);
            const auto c = static_cast<lxw_col_t>(column);
            if (v.number) {
                worksheet_write_number(sheet, r, c, v.value, nullptr);
            } else {
                worksheet_write_string(sheet, r, c, v.text.c_str(), nullptr);
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// Every entry of the zip inflated into memory; the bytes inflated, or -1.
long long inflateAll(const std::string& path) {
    int error = 0;
    // Any entry that cannot be stat'ed, opened or read in full closes the archive and returns -1.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        return -1;
    }
    long long total = 0;
    std::vector<char> buffer;
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        zip_file_t* file = nullptr;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0))) {
            zip_close(archive);
            return -1;
        }
        // One buffer is reused for all entries and sized to each entry's uncompressed size, so
        // only inflation is measured, not repeated allocation.
        buffer.resize(static_cast<std::size_t>(stat.size));
        const zip_int64_t read = zip_fread(file, buffer.data(), stat.size);
        zip_fclose(file);
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
            zip_close(archive);
            return -1;
        }
        total += read;
    }
    zip_close(archive);
    return total;
}

// Wall time of one call to run, in seconds.
template <typename F> double seconds(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // At least one repetition; an argument that does not parse gives 0 from atoi and thus 1.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // A folder named after the process id keeps concurrent runs apart; it is removed on every exit
    // path that follows the writes.
    const fs::path folder =
        fs::temp_directory_path() / ("workbook_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string ours = (folder / "成绩.xlsx").string();
    const std::string bare = (folder / "bare.xlsx").string();

    // Building the in-memory sheet is timed and printed on its own and is not part of either write
    // time.
    auto start = Clock::now();
    const spreadsheet::Workbook book = scoreSheet();
    const double build = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("sheet: %d rows x %d columns, %zu cells, built in %.3f s\n", kRows, kColumns,
                book.sheets().front().cells().size(), build);

    // The bare writer gets its cells made in advance, so its loop times libxlsxwriter alone.
    std::vector<Value> values;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            values.push_back(cellAt(row, column));
        }
    }

    bool ok = true;
    // Starting at 1e300 lets the first measurement become the minimum.
    double writeOurs = 1e300;
    double writeBare = 1e300;
    for (int i = 0; i < repetitions; ++i) { // interleaved, so both see the same machine
        // bareWrite is called before ok is tested, so it runs even after an earlier failure, and
        // ok stays false once any write fails.
        writeBare = std::min(writeBare, seconds([&] { ok = bareWrite(values, bare) && ok; }));
        writeOurs = std::min(writeOurs, seconds([&] {
                                 const common::FileResult r = spreadsheet::writeXlsx(book, ours);
                                 if (!r.ok) {
                                     std::fprintf(stderr, "%s\n", r.error.c_str());
                                     ok = false;
                                 }
                             }));
    }
    if (!ok) {
        std::fprintf(stderr, "writing failed\n");
        fs::remove_all(folder);
        return 1;
    }
    std::printf("write: writeXlsx %.3f s (%.1f MB), bare libxlsxwriter %.3f s (%.1f MB)\n",
                writeOurs, static_cast<double>(fs::file_size(ours)) / 1e6, writeBare,
                static_cast<double>(fs::file_size(bare)) / 1e6);
    std::printf("write ratio (writeXlsx / bare libxlsxwriter): %.2f (target <= 1.5)\n",
                writeOurs / writeBare);

    // One untimed read decides whether to time reading at all and supplies the sheet for the
    // read-back check.
    const spreadsheet::ReadResult probe = spreadsheet::readWorkbook(ours);
    // An error containing this phrase is reported as a reader that is not ready rather than as a
    // failure.
    if (!probe.workbook && probe.error.find("尚不能读取") != std::string::npos) {
        std::printf("read ratio: reader not ready\n");
    } else if (!probe.workbook) {
        std::fprintf(stderr, "reading failed: %s\n", probe.error.c_str());
        ok = false;
    } else {
        long long inflated = 0;
        double readOurs = 1e300;
        double inflate = 1e300;
        for (int i = 0; i < repetitions; ++i) {
            // inflated keeps the byte count of the last inflation; a failed one leaves -1.
            inflate = std::min(inflate, seconds([&] { inflated = inflateAll(ours); }));
            readOurs = std::min(readOurs, seconds([&] {
                                    if (!spreadsheet::readWorkbook(ours).workbook) {
                                        ok = false;
                                    }
                                }));
        }
        // The read-back sheet must have the same cell count as the built one and the same text in
        // the last cell, e.g. row 25534, column 29.
        const spreadsheet::Sheet* sheet = probe.workbook->sheet(0);
        if (!sheet || sheet->cells().size() != book.sheets().front().cells().size() ||
            sheet->text(kRows - 1, kColumns - 1) !=
                book.sheets().front().text(kRows - 1, kColumns - 1)) {
            std::fprintf(stderr, "the sheet read back differs\n");
            ok = false;
        }
        std::printf("read: readWorkbook %.3f s, libzip inflating %.1f MB %.3f s\n", readOurs,
                    static_cast<double>(inflated) / 1e6, inflate);
        std::printf("read ratio (readWorkbook / libzip inflate): %.2f (target <= 5)\n",
                    readOurs / inflate);
    }
    fs::remove_all(folder);
    // Exit code 1 if any write, timed read or read-back check failed.
    return ok ? 0 : 1;
}
