#pragma once

// What an import cannot express, counted per kind in the order first met: "kind: count".

#include <string>
#include <utility>
#include <vector>

namespace tabwright::document::fet {

class Unsupported {
public:
    void add(const std::string& kind, int n = 1) {
        if (n <= 0) {
            return;
        }
        for (auto& [name, count] : m_kinds) {
            if (name == kind) {
                count += n;
                return;
            }
        }
        m_kinds.emplace_back(kind, n);
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const auto& [name, count] : m_kinds) {
            out.push_back(name + ": " + std::to_string(count));
        }
        return out;
    }

private:
    std::vector<std::pair<std::string, int>> m_kinds;
};

} // namespace tabwright::document::fet
