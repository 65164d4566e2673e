#pragma once

// What the item chooser does, without its window: the orders of the list (as entered, pinyin,
// keywords, teaching groups), the search by pinyin initials that filters a single-choice list or
// marks matches in a multiple-choice one, and the result.

#include "common/user_dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace common {

enum class ChooserOrder { AsEntered, Pinyin, Keyword, TeachingGroup };

class ChooserModel {
public:
    // Shows a list; the order chosen at the last use stays.
    void show(const ChoiceRequest& request);

    // Changes the order (the search is cleared). Teaching-group order without teaching groups
    // falls back to the as-entered order and returns the message to show.
    std::optional<std::string> setOrder(ChooserOrder order);
    ChooserOrder order() const { return m_order; }
    bool teacherMode() const { return m_teacherMode; }

    // The texts the list shows: items, keywords or teaching-group names.
    const std::vector<std::string>& list() const { return m_list; }
    // True while the list shows keywords or teaching groups instead of items.
    bool showsHeadings() const { return m_headings; }
    // A click on a keyword or a group lists its items (once); a click on an item does nothing.
    void click(std::size_t index);

    // The search by initials: letters only.
    void typeLetter(char letter);
    void backspace();
    const std::string& searchText() const { return m_search; }
    // Multiple choice: which listed items match the search (painted red).
    const std::vector<bool>& marks() const { return m_marks; }
    // Selecting an item in a multiple-choice list ends the search.
    void selectionChanged();
    // Enter in a single-choice list with exactly one item listed chooses it.
    std::optional<std::string> enter() const;

    // OK: the selected rows in list order. Cancel: nothing.
    std::vector<std::string> accept(std::vector<std::size_t> selectedRows);
    std::vector<std::string> cancel();
    const std::vector<std::string>& result() const { return m_result; }
    bool multiple() const { return m_multiple; }

private:
    void applyOrder();
    void search();

    std::vector<std::string> m_entered;
    std::vector<TeachingGroup> m_groups;
    std::vector<std::string> m_list;
    std::vector<std::string> m_searchBase;
    std::vector<bool> m_marks;
    std::vector<std::string> m_result;
    std::string m_search;
    ChooserOrder m_order = ChooserOrder::AsEntered;
    bool m_multiple = false;
    bool m_teacherMode = false;
    bool m_headings = false;
};

} // namespace common
