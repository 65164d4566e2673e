// Writes a synthetic school:
// schoolgen OUT.tz [--level primary|junior|senior] [--grades N] [--classes-per-grade N] [--seed S]
#include "tools/schoolgen/school_generator.h"

#include "tabwright/document/tz_file.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Printed after the specific problem on every argument error, so each rejected call shows the full
// syntax.
constexpr std::string_view kUsage = "usage: schoolgen OUT.tz [--level primary|junior|senior] "
                                    "[--grades N] [--classes-per-grade N] [--seed S]\n";

// Accepts only text that from_chars consumes completely. "12x" leaves characters unread and is
// refused, and a value out of T's range returns an error code. For the unsigned seed, a leading
// minus sign also fails the parse.
template <typename T> std::optional<T> number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Exit code 2 marks bad input, the same code main returns when the generator rejects the spec; a
// failed write returns 1 instead.
int usage(const std::string& problem) {
    std::cerr << "schoolgen: " << problem << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using tabwright::tools::SchoolSpec;
    std::optional<std::string> out;
    SchoolSpec::Level level = SchoolSpec::Level::Junior;
    std::optional<int> grades;
    int classesPerGrade = 4;
    std::uint64_t seed = 1;
    // Options may come in any order; the level's defaults apply first, then the counts given.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option given as the last argument has no value, falls through to the final branch and
        // is reported as unexpected.
        const bool hasValue = i + 1 < argc;
        if (arg == "--level" && hasValue) {
            const auto parsed = tabwright::tools::parseLevel(argv[++i]);
            if (!parsed) {
                return usage("unknown level " + std::string(argv[i]));
            }
            level = *parsed;
        } else if (arg == "--grades" && hasValue) {
            grades = number<int>(argv[++i]);
            if (!grades) {
                return usage("--grades needs a whole number");
            }
        } else if (arg == "--classes-per-grade" && hasValue) {
            const auto parsed = number<int>(argv[++i]);
            if (!parsed) {
                return usage("--classes-per-grade needs a whole number");
            }
            classesPerGrade = *parsed;
        } else if (arg == "--seed" && hasValue) {
            const auto parsed = number<std::uint64_t>(argv[++i]);
            if (!parsed) {
                return usage("--seed needs a whole number");
            }
            seed = *parsed;
        } else if (!arg.starts_with("--") && !out) {
            out = std::string(arg);
        } else {
            return usage("unexpected argument " + std::string(arg));
        }
    }
    if (!out) {
        return usage("no output file");
    }
    // The level's defaults are built only after all options are read, and --grades is applied
    // last, so the option order cannot let the level reset an explicit grade count.
    SchoolSpec params = SchoolSpec::forLevel(level, classesPerGrade, seed);
    if (grades) {
        params.grades = *grades;
    }
    tabwright::document::ConditionDocument school;
    // Counts outside the generator's ranges come back as invalid_argument and are reported like
    // argument errors.
    try {
        school = tabwright::tools::generateSchool(params);
    } catch (const std::invalid_argument& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    const common::FileResult written =
        tabwright::document::writeTzFile(*out, {school.lines(), std::nullopt});
    if (!written.ok) {
        std::cerr << written.error << "\n";
        return 1;
    }
    return 0;
}
