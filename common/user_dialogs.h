#pragma once

// The only way logic speaks to the person at the keyboard. The desktop programs answer with
// message boxes and choosers, tests with a scripted fake, the command-line tool from its flags.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace common {

enum class MessageKind { Error, Warning, Information, Question };

// YesNoDefaultNo: Yes and No where Enter answers No, for questions whose Yes loses work.
enum class Buttons { YesNo, YesNoCancel, YesNoDefaultNo };

enum class Answer { Yes, No, Cancel };

struct TeachingGroup {
    std::string name;
    std::vector<std::string> members;
};

struct ChoiceRequest {
    std::string title;
    std::vector<std::string> items;
    bool multiple = false;
    // For teacher lists: the teaching groups, which turn on the chooser's teaching-group order.
    std::vector<TeachingGroup> teachingGroups;
    // A teacher list offers the teaching-group order even without groups (which then says so).
    bool teachers = false;
};

struct TextRequest {
    std::string title;
    std::string prompt;
    bool masked = false;
    std::size_t maxLength = 0; // 0: no limit
    std::string initial;
};

enum class FileMode { Open, Save };

struct FileRequest {
    FileMode mode = FileMode::Open;
    std::string title;
    std::string filter; // "课表特征文件(*.tz)|*.tz"
    std::string defaultExtension;
    std::string folder; // where the dialog starts; empty for the default
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    virtual void message(MessageKind kind, const std::string& text) = 0;
    virtual Answer ask(const std::string& text, Buttons buttons,
                       MessageKind kind = MessageKind::Question) = 0;
    // The chosen items in list order; empty when the person chose nothing or cancelled.
    virtual std::vector<std::string> choose(const ChoiceRequest& request) = 0;
    // Nothing when cancelled.
    virtual std::optional<std::string> inputText(const TextRequest& request) = 0;
    virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
};

// Passes everything on to another UserDialogs and keeps the text of every message shown, so a
// long piece of work can report what it said.
class MessageLog final : public UserDialogs {
public:
    explicit MessageLog(UserDialogs& inner) : m_inner(inner) {}

    void message(MessageKind kind, const std::string& text) override {
        m_messages.push_back(text);
        m_inner.message(kind, text);
    }
    Answer ask(const std::string& text, Buttons buttons, MessageKind kind) override {
        return m_inner.ask(text, buttons, kind);
    }
    std::vector<std::string> choose(const ChoiceRequest& request) override {
        return m_inner.choose(request);
    }
    std::optional<std::string> inputText(const TextRequest& request) override {
        return m_inner.inputText(request);
    }
    std::optional<std::string> chooseFile(const FileRequest& request) override {
        return m_inner.chooseFile(request);
    }

    const std::vector<std::string>& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    UserDialogs& m_inner;
    std::vector<std::string> m_messages;
};

} // namespace common
