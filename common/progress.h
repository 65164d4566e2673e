#pragma once

// Long work reports through this interface only. keepAlive() is where a desktop program lets
// pending window events through; logic never sleeps.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace common {

class Progress {
public:
    virtual ~Progress() = default;

    virtual void open(const std::string& caption) = 0;
    virtual void setValue(int percent, const std::string& label = {}) = 0;
    virtual void keepAlive() = 0;
    virtual void close() = 0;
    // Whether the person asked long work to stop (a stop button); work that can end early with
    // a usable result asks between its steps.
    virtual bool stopRequested() { return false; }
};

// For callers that show nothing (command-line tool, batch work).
class SilentProgress final : public Progress {
public:
    void open(const std::string&) override {}
    void setValue(int, const std::string&) override {}
    void keepAlive() override {}
    void close() override {}
};

// Nested work on one progress window: the parent's 0..100 is split into steps by weight, each
// step reports 0..100 of its own, and the parent sees one percentage that never goes back.
// Opening and closing stay with the owner of the parent.
class ProgressSteps {
public:
    ProgressSteps(Progress& parent, std::initializer_list<int> weights) : m_parent(parent) {
        int total = 0;
        for (int weight : weights) {
            total += std::max(weight, 0);
        }
        int sum = 0;
        m_bounds.push_back(0);
        for (int weight : weights) {
            sum += std::max(weight, 0);
            m_bounds.push_back(total > 0 ? sum * 100 / total : 100);
        }
        for (std::size_t k = 0; k + 1 < m_bounds.size(); ++k) {
            m_steps.emplace_back(*this, m_bounds[k], m_bounds[k + 1]);
        }
    }
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;

    Progress& step(std::size_t k) { return m_steps.at(k); }
    // The parent at the end of step k.
    void finish(std::size_t k) { show(m_bounds.at(k + 1), {}); }

private:
    class Step final : public Progress {
    public:
        Step(ProgressSteps& owner, int from, int to) : m_owner(owner), m_from(from), m_to(to) {}
        void open(const std::string&) override {}
        void setValue(int percent, const std::string& label) override {
            const int within = std::clamp(percent, 0, 100);
            m_owner.show(m_from + (m_to - m_from) * within / 100, label);
        }
        void keepAlive() override { m_owner.m_parent.keepAlive(); }
        void close() override {}

    private:
        ProgressSteps& m_owner;
        int m_from;
        int m_to;
    };

    void show(int value, const std::string& label) {
        if (value > m_shown || (!label.empty() && value == m_shown)) {
            m_shown = value;
            m_parent.setValue(value, label);
        }
    }

    Progress& m_parent;
    std::vector<int> m_bounds;
    std::deque<Step> m_steps;
    int m_shown = -1;
};

} // namespace common
