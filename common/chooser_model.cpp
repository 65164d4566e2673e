/*
 * Holds a chooser's state without its window: show stores the entered items and teaching groups,
 * and applyOrder derives the shown list from them by the current order, which carries over to the
 * next show. A click on a keyword or group heading replaces the list with its items. Typed letters
 * search by pinyin initials, filtering a snapshot of the list in single choice or only setting
 * marks in multiple choice. accept and cancel produce the result and end teacher mode. Every step
 * that rebuilds the list resets the marks to its length.
 */
#include "common/chooser_model.h"

#include "common/pinyin.h"

#include <algorithm>

namespace common {

namespace {

// Message returned by setOrder when teaching-group order is asked for but no groups exist.
const std::string kNoGroups = "    "
                              "您没有设置教研组，不能按教研组方式显示。若您觉得\r有必要设置教研组，"
                              "请进入排课条件第3步进行设置!";

} // namespace

void ChooserModel::show(const ChoiceRequest& request) {
    m_entered = request.items;
    m_groups = request.teachingGroups;
    m_multiple = request.multiple;
    // Callers listing teachers hand over the teaching groups.
    m_teacherMode = request.teachers || !request.teachingGroups.empty();
    m_search.clear();
    m_marks.clear();
    m_result.clear();
    m_searchBase.clear();
    // A teaching-group order kept from the last use survives only if this request is in teacher
    // mode.
    if (m_order == ChooserOrder::TeachingGroup && !m_teacherMode) {
        m_order = ChooserOrder::AsEntered;
    }
    applyOrder();
}

void ChooserModel::applyOrder() {
    m_headings = false;
    switch (m_order) {
    case ChooserOrder::AsEntered:
        m_list = m_entered;
        break;
    case ChooserOrder::Pinyin:
        m_list = sortedByPinyin(m_entered);
        break;
    case ChooserOrder::Keyword:
        m_list.clear();
        // Distinct keywords in first-seen order; the linear find makes this quadratic in the
        // number of items.
        for (const std::string& item : m_entered) {
            const std::string keyword = keywordOf(item);
            if (std::find(m_list.begin(), m_list.end(), keyword) == m_list.end()) {
                m_list.push_back(keyword);
            }
        }
        m_headings = true;
        break;
    case ChooserOrder::TeachingGroup:
        m_list.clear();
        for (const TeachingGroup& group : m_groups) {
            m_list.push_back(group.name);
        }
        m_headings = true;
        break;
    }
    m_marks.assign(m_list.size(), false);
}

std::optional<std::string> ChooserModel::setOrder(ChooserOrder order) {
    m_search.clear();
    m_searchBase.clear();
    // Even on fallback the list is rebuilt, so it matches the order reported by order().
    if (order == ChooserOrder::TeachingGroup && m_groups.empty()) {
        m_order = ChooserOrder::AsEntered;
        applyOrder();
        return kNoGroups;
    }
    m_order = order;
    applyOrder();
    return std::nullopt;
}

void ChooserModel::click(std::size_t index) {
    // Only heading lists react; afterwards m_headings is false, so a second click does nothing.
    if (!m_headings || index >= m_list.size()) {
        return;
    }
    const std::string heading = m_list[index];
    std::vector<std::string> items;
    if (m_order == ChooserOrder::Keyword) {
        for (const std::string& item : m_entered) {
            if (keywordOf(item) == heading) {
                items.push_back(item);
            }
        }
    } else {
        // With duplicate group names the first group wins; an unknown heading leaves an empty
        // list.
        for (const TeachingGroup& group : m_groups) {
            if (group.name == heading) {
                items = group.members;
                break;
            }
        }
    }
    m_list = items;
    m_headings = false;
    m_marks.assign(m_list.size(), false);
}

void ChooserModel::typeLetter(char letter) {
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))) {
        return;
    }
    // The list is saved at the first letter; a backspace down to an empty search restores it.
    if (m_search.empty()) {
        m_searchBase = m_list;
    }
    // Lower-case letters are stored upper-case, so "zs" and "ZS" search alike.
    m_search += static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
    search();
}

void ChooserModel::backspace() {
    if (m_search.empty()) {
        return;
    }
    m_search.pop_back();
    search();
}

void ChooserModel::search() {
    auto matches = [this](const std::string& item) {
        // A prefix match on the initials: the search "ZS" matches any item whose initials start
        // with ZS.
        return pinyinInitials(item).compare(0, m_search.size(), m_search) == 0;
    };
    // In multiple choice the list is never filtered; an empty search leaves every mark false.
    if (m_multiple) {
        m_marks.assign(m_list.size(), false);
        for (std::size_t i = 0; i < m_list.size() && !m_search.empty(); ++i) {
            m_marks[i] = matches(m_list[i]);
        }
        return;
    }
    if (m_search.empty()) {
        m_list = m_searchBase;
    } else {
        m_list.clear();
        std::copy_if(m_searchBase.begin(), m_searchBase.end(), std::back_inserter(m_list), matches);
    }
    m_marks.assign(m_list.size(), false);
}

void ChooserModel::selectionChanged() {
    // The saved search base is left as is; the next letter takes a fresh snapshot because the
    // search is empty.
    if (m_multiple && !m_search.empty()) {
        m_search.clear();
        m_marks.assign(m_list.size(), false);
    }
}

std::optional<std::string> ChooserModel::enter() const {
    // Only a single-choice list of items, not headings, showing exactly one entry.
    if (!m_multiple && !m_headings && m_list.size() == 1) {
        return m_list.front();
    }
    return std::nullopt;
}

std::vector<std::string> ChooserModel::accept(std::vector<std::size_t> rows) {
    // Rows are sorted so the result follows list order; rows past the end are ignored, single
    // choice keeps only the lowest valid row, and a heading list yields an empty result.
    std::sort(rows.begin(), rows.end());
    m_result.clear();
    if (!m_headings) {
        for (std::size_t row : rows) {
            if (row < m_list.size() && (m_multiple || m_result.empty())) {
                m_result.push_back(m_list[row]);
            }
        }
    }
    // Both accept and cancel end teacher mode, so it lasts only until the next result.
    m_teacherMode = false;
    return m_result;
}

std::vector<std::string> ChooserModel::cancel() {
    m_result.clear();
    m_teacherMode = false;
    return m_result;
}

} // namespace common
