#pragma once

// Long work reports through this interface only. keepAlive() is where a desktop program lets
// pending window events through; logic never sleeps.

#include <string>

namespace common {

class Progress {
public:
    virtual ~Progress() = default;

    virtual void open(const std::string& caption) = 0;
    virtual void setValue(int percent, const std::string& label = {}) = 0;
    virtual void keepAlive() = 0;
    virtual void close() = 0;
};

// For callers that show nothing (command-line tool, batch work).
class SilentProgress final : public Progress {
public:
    void open(const std::string&) override {}
    void setValue(int, const std::string&) override {}
    void keepAlive() override {}
    void close() override {}
};

} // namespace common
