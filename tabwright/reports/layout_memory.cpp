/*
 * Keeps a text file of per-report grid layouts, with column widths, row heights and cell fonts in
 * blocks opened by "N@begin" and closed by "N@end", and writes it back with only the remembered
 * blocks replaced. parse or read loads the lines, keeping each line's GB18030 bytes beside its
 * UTF-8 text, and fromLines collects the entries of each known kind. apply pushes a kind's entries
 * onto a ReportGrid, and remember takes them back from one. written, lines and fileBytes rebuild
 * the file: every other line keeps its original bytes, undecodable ones included, so a save
 * rewrites only the blocks of remembered kinds.
 */
#include "tabwright/reports/report_grid.h"

#include "common/codepage.h"
#include "common/fields.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>

namespace tabwright::reports {

namespace {

// The block kinds that are read and remembered; a begin of any other number makes fromLines skip
// its whole block, and remember ignores it.
constexpr std::array<int, 8> kKinds = {1, 2, 3, 4, 6, 7, 8, 10};
// Font sizes read or remembered are clamped into 4..96, so a stored size of 2 applies as 4.
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 96;

bool knownKind(int kind) { return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end(); }

// A whole text of an optional "-" and digits; long runs saturate, so "huge" reads as huge.
std::optional<long long> number(std::string_view text) {
    // Only one leading '-' is taken off, so "--5" then fails the digit check and reads as nothing.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    // The 40-character cap bounds the loop; a blank field, a lone "-" or any non-digit reads as
    // nothing.
    if (text.empty() || text.size() > 40 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        // Capping at INT_MAX before each step keeps value * 10 far below the long long limit:
        // "99999999999" reads as 2147483647 and "-99999999999" as -2147483647.
        value = std::min(value * 10 + (c - '0'), static_cast<long long>(INT_MAX));
    }
    return negative ? -value : value;
}

// The clamp comes before the cast, so the int cast cannot overflow; a width saturated at INT_MAX
// becomes high.
int clamped(long long value, int low, int high) {
    return static_cast<int>(
        std::clamp(value, static_cast<long long>(low), static_cast<long long>(high)));
}

// "12@begin" → 12 for a marker with the suffix; nothing otherwise.
std::optional<int> marker(std::string_view line, std::string_view suffix) {
    // The line must be longer than the suffix, so a bare "@begin" is no marker; the text before
    // the suffix must pass common::strictInteger.
    if (line.size() <= suffix.size() || line.substr(line.size() - suffix.size()) != suffix) {
        return std::nullopt;
    }
    return common::strictInteger(line.substr(0, line.size() - suffix.size()));
}

// The block markers of a line, with the trailing carriage returns and blanks ignored.
std::string_view trimmed(const std::string& raw) {
    std::string_view line = raw;
    // Only trailing carriage returns and spaces are cut, so a marker with a leading blank or a
    // trailing tab is not recognised.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

// Lines given as UTF-8: each keeps its text and gets GB18030 bytes for fileBytes, with the text
// itself used as the bytes when it does not convert.
LayoutMemory LayoutMemory::parse(const std::vector<std::string>& lines) {
    std::vector<Line> read;
    for (const std::string& line : lines) {
        const common::Conversion bytes = common::utf8ToGb18030(line);
        read.push_back({bytes.ok ? bytes.text : line, line});
    }
    return fromLines(std::move(read));
}

// Splits on '\n' and strips one '\r' per line; a last line without '\n' is kept, and a final "\n"
// adds no empty line. A line that does not decode from GB18030 keeps its bytes but has no text, so
// fromLines passes over it and fileBytes writes it back unchanged.
LayoutMemory LayoutMemory::read(std::string_view fileBytes) {
    std::vector<Line> read;
    std::size_t start = 0;
    while (start < fileBytes.size()) {
        std::size_t end = fileBytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = fileBytes.size();
        }
        std::string bytes(fileBytes.substr(start, end - start));
        if (!bytes.empty() && bytes.back() == '\r') {
            bytes.pop_back();
        }
        common::Conversion text = common::gb18030ToUtf8(bytes);
        read.push_back({std::move(bytes),
                        text.ok ? std::optional<std::string>(std::move(text.text)) : std::nullopt});
        start = end + 1;
    }
    return fromLines(std::move(read));
}

// Two blocks of the same kind feed one entry list, with the later entries appended after the
// earlier ones; apply then lets the later ones win.
LayoutMemory LayoutMemory::fromLines(std::vector<Line> lines) {
    LayoutMemory memory;
    memory.m_lines = std::move(lines);
    std::vector<Entry>* open = nullptr; // the block being read; nullptr between blocks
    int openKind = 0;
    bool skipping = false; // inside a block of an unknown kind
    for (const Line& raw : memory.m_lines) {
        if (!raw.text) {
            continue;
        }
        const std::string_view line = trimmed(*raw.text);
        // A begin always closes the open block, even one without its end, so a lost "@end" never
        // merges two blocks.
        if (const std::optional<int> kind = marker(line, "@begin")) {
            open = nullptr;
            skipping = !knownKind(*kind);
            if (!skipping) {
                auto block = std::find_if(memory.m_blocks.begin(), memory.m_blocks.end(),
                                          [&](const auto& b) { return b.first == *kind; });
                if (block == memory.m_blocks.end()) {
                    memory.m_blocks.emplace_back(*kind, std::vector<Entry>{});
                    block = memory.m_blocks.end() - 1;
                }
                open = &block->second;
                openKind = *kind;
            }
            continue;
        }
        if (const std::optional<int> kind = marker(line, "@end")) {
            // Inside a known block, an end of another kind is ignored and reading goes on; inside
            // an unknown block, any end closes it; between blocks, an end does nothing.
            if ((open && *kind == openKind) || skipping) {
                open = nullptr;
                skipping = false;
            }
            continue;
        }
        // Lines between blocks and lines in skipped blocks stay only in m_lines, for written to
        // copy.
        if (!open) {
            continue;
        }
        const std::vector<std::string> fields = common::split(line, '|');
        // An entry is column|row|width|height|font size|font name; a line with any other field
        // count is dropped.
        if (fields.size() != 6) {
            continue;
        }
        std::array<std::optional<long long>, 5> values;
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = number(fields[i]);
        }
        // Column and row must be at least 1 and below the grid limits, or the line is dropped.
        // Width, height and size out of range are clamped instead, so "3|2|0|20|200|" keeps width
        // 1, height 20, size 96 and kDefaultFont.
        if (std::any_of(values.begin(), values.end(), [](const auto& v) { return !v; }) ||
            *values[0] < 1 || *values[1] < 1 || *values[0] >= kMaxGridColumns ||
            *values[1] >= kMaxGridRows) {
            continue;
        }
        Entry entry;
        entry.column = static_cast<int>(*values[0]);
        entry.row = static_cast<int>(*values[1]);
        entry.width = clamped(*values[2], 1, kMaxCellPixels);
        entry.height = clamped(*values[3], 1, kMaxCellPixels);
        entry.fontSize = clamped(*values[4], kMinFontSize, kMaxFontSize);
        entry.fontName = common::trim(fields[5]);
        if (entry.fontName.empty()) {
            entry.fontName = kDefaultFont;
        }
        open->push_back(std::move(entry));
    }
    return memory;
}

// Rebuilds the file from every line of m_lines in order, except that each old block of a
// remembered kind is replaced by that kind's current entries. The first old block of such a kind
// receives the new block and later blocks of that kind are dropped. Remembered kinds that had no
// block are appended last, in the order remember first saw them.
std::vector<LayoutMemory::Line> LayoutMemory::written() const {
    const auto blockLines = [](int kind, const std::vector<Entry>& entries) {
        std::vector<Line> out;
        const auto add = [&](const std::string& text) {
            const common::Conversion bytes = common::utf8ToGb18030(text);
            // Generated lines carry UTF-8 text and GB18030 bytes, or the text itself as bytes when
            // it does not convert, as in parse.
            out.push_back({bytes.ok ? bytes.text : text, text});
        };
        add(std::to_string(kind) + "@begin");
        for (const Entry& e : entries) {
            add(common::join({std::to_string(e.column), std::to_string(e.row),
                              std::to_string(e.width), std::to_string(e.height),
                              std::to_string(e.fontSize), e.fontName},
                             '|'));
        }
        add(std::to_string(kind) + "@end");
        return out;
    };
    // Only remembered kinds are passed here, and remember always puts a kind into m_blocks before
    // m_remembered, so the search finds it.
    const auto entriesOf = [this](int kind) -> const std::vector<Entry>& {
        return std::find_if(m_blocks.begin(), m_blocks.end(),
                            [&](const auto& b) { return b.first == kind; })
            ->second;
    };
    const auto remembered = [this](int kind) {
        return std::find(m_remembered.begin(), m_remembered.end(), kind) != m_remembered.end();
    };

    std::vector<Line> out;
    std::vector<int> placed;
    int dropping = 0; // the remembered kind whose old block is being left out
    for (const Line& line : m_lines) {
        // Lines without text never count as markers; outside a dropped block they are copied as
        // they stand.
        const std::string_view text = line.text ? trimmed(*line.text) : std::string_view();
        const std::optional<int> begin = line.text ? marker(text, "@begin") : std::nullopt;
        if (dropping != 0) {
            if (begin) {
                dropping = 0; // a begin ends a block that lacks its end
            } else {
                // Inside the old block, lines without text are dropped as well.
                if (line.text && marker(text, "@end") == dropping) {
                    dropping = 0;
                }
                continue;
            }
        }
        // Example: with remembered kind 3 and two old "3@begin" blocks, the first begin emits the
        // new block, and both old blocks are skipped through their "3@end".
        if (begin && remembered(*begin)) {
            dropping = *begin;
            if (std::find(placed.begin(), placed.end(), *begin) == placed.end()) {
                placed.push_back(*begin);
                const std::vector<Line> block = blockLines(*begin, entriesOf(*begin));
                out.insert(out.end(), block.begin(), block.end());
            }
            continue;
        }
        out.push_back(line);
    }
    for (const int kind : m_remembered) {
        if (std::find(placed.begin(), placed.end(), kind) == placed.end()) {
            const std::vector<Line> block = blockLines(kind, entriesOf(kind));
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    return out;
}

// The text of the rebuilt file; lines without text are left out, so this need not match fileBytes
// line for line.
std::vector<std::string> LayoutMemory::lines() const {
    std::vector<std::string> out;
    for (const Line& line : written()) {
        if (line.text) {
            out.push_back(*line.text);
        }
    }
    return out;
}

// Every line, the last one included, ends in "\r\n", and undecodable lines get their original
// bytes back.
std::string LayoutMemory::fileBytes() const {
    std::string out;
    for (const Line& line : written()) {
        out += line.bytes + "\r\n";
    }
    return out;
}

// True for blocks read from the file as well as remembered ones, even when their entry list is
// empty.
bool LayoutMemory::has(int kind) const {
    return std::any_of(m_blocks.begin(), m_blocks.end(),
                       [&](const auto& b) { return b.first == kind; });
}

// Entries outside the grid are skipped one dimension at a time: an entry whose column is inside
// the grid but whose row is beyond it still sets the column width, but not the cell font. Later
// entries for the same column or row overwrite earlier ones.
void LayoutMemory::apply(int kind, ReportGrid& grid) const {
    const auto block = std::find_if(m_blocks.begin(), m_blocks.end(),
                                    [&](const auto& b) { return b.first == kind; });
    if (block == m_blocks.end()) {
        return;
    }
    for (const Entry& e : block->second) {
        const bool column = e.column < grid.columnCount();
        const bool row = e.row < grid.rowCount();
        if (column) {
            grid.setColumnWidth(e.column, e.width);
        }
        if (row) {
            grid.setRowHeight(e.row, e.height);
        }
        if (column && row) {
            GridCell& cell = grid.cellAt(e.row, e.column);
            cell.fontSize = e.fontSize;
            cell.fontName = e.fontName;
        }
    }
}

// Captures every cell from column 1 and row 1, column by column, and each entry repeats its column
// width and row height; column 0 and row 0 are not stored.
void LayoutMemory::remember(int kind, const ReportGrid& grid) {
    if (!knownKind(kind)) {
        return;
    }
    std::vector<Entry> entries;
    for (int c = 1; c < grid.columnCount(); ++c) {
        for (int r = 1; r < grid.rowCount(); ++r) {
            const GridCell& cell = grid.cell(r, c);
            Entry e;
            e.column = c;
            e.row = r;
            e.width = std::clamp(grid.columnWidth(c), 1, kMaxCellPixels);
            e.height = std::clamp(grid.rowHeight(r), 1, kMaxCellPixels);
            e.fontSize = std::clamp(cell.fontSize, kMinFontSize, kMaxFontSize);
            e.fontName = cell.fontName.empty() ? std::string(kDefaultFont) : cell.fontName;
            entries.push_back(std::move(e));
        }
    }
    const auto block = std::find_if(m_blocks.begin(), m_blocks.end(),
                                    [&](const auto& b) { return b.first == kind; });
    if (block == m_blocks.end()) {
        m_blocks.emplace_back(kind, std::move(entries));
    } else {
        block->second = std::move(entries);
    }
    // Marking the kind makes written replace its block on the next save; a repeat call only
    // refreshes the entries.
    if (std::find(m_remembered.begin(), m_remembered.end(), kind) == m_remembered.end()) {
        m_remembered.push_back(kind);
    }
}

} // namespace tabwright::reports
