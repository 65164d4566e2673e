/*
 * Holds what the CLI commands share: the usage text and its per-command slices, and the parser
 * that splits words into positional values, flags and valued options. It also holds the failure
 * printer and the opener that turns a .tz path into read content, a condition document and an
 * engine loaded from them. runCli parses the arguments and passes them to a command, which usually
 * calls openSchool and reports refusals through fail. The value fail returns becomes the exit
 * code.
 */
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "common/non_interactive_dialogs.h"
#include "tabwright/document/password.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/school_file.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

namespace tabwright::cli {

// Each command's entry starts with exactly two spaces and "tabwright-cli COMMAND ", and its
// continuation lines are indented further; commandUsage depends on this layout, so a new command
// must follow it.
const char* const kUsageText =
    "用法:\n"
    "  tabwright-cli info FILE.tz [--json] [--password TEXT]\n"
    "      显示课表文件的概况和排课条件检查结果\n"
    "  tabwright-cli resave IN.tz OUT.tz [--json] [--password TEXT]\n"
    "      读入并按标准格式重新保存\n"
    "  tabwright-cli explain FILE.tz CLASS COURSE [--chain slot|move] [--json] [--password TEXT]\n"
    "      逐个位置说明该班这门课能否排在那里，不能时给出原因\n"
    "  tabwright-cli schedule FILE.tz -o OUT.tz [--command N22|N23|...] [--seed S] [--runs N]\n"
    "      [--classes A,B] [--teachers A,B] [--courses A,B] [--yes|--no] [--json] [--password "
    "TEXT]\n"
    "      [--pairs] [--early-first] [--no-completion] [--no-search] [--time-limit S]\n"
    "      [--strict-wishes]\n"
    "      自动排课并保存结果（--pairs：连堂课程只排1、2 或 3、4节；--early-first：早自习和第1节\n"
    "      正课尽量连上；--no-completion：不做最后的补排；--no-search：补排后不再搜索；\n"
    "      --time-limit：搜索最多几秒，默认 60；--strict-wishes：严格遵守所有'尽量'条件）\n"
    "  tabwright-cli check FILE.tz --report 1..9 [--x N] [--part morning|afternoon]\n"
    "      [--period P] [--json] [--password TEXT]\n"
    "      课表检查报告\n"
    "  tabwright-cli check FILE.tz --item 1..13 [--period N] [--x X] [--password TEXT]\n"
    "      “课表检查”窗口的检查项目（按窗口中的次序），输出窗口显示的整体情况\n"
    "      （--period：节次项目的第几节；--x：不均匀、节次过多的阈值或上午/下午超过的节数）\n"
    "  tabwright-cli free-teachers FILE.tz --at DAY.PART.FROM-TO[,...] [--grades 7,8] [--strict]\n"
    "      [--password TEXT]\n"
    "      同时符合这些时间条件的空课教师（PART：early、morning、afternoon、evening；\n"
    "      如 1.morning.3-4 为星期一上午第3至4节；--grades：所属年级，--strict：严格的年级条件）\n"
    "  tabwright-cli teaching-load FILE.tz --mode NAME --classes A,B --from D.P --to D.P [--json]\n"
    "      [--password TEXT]\n"
    "      教师课时、教案份数统计（NAME：按年级科目分类、按科目分类统计、统计明细课时表、\n"
    "      仅统计总课时数、统计教案份数；节次包括早晚自习，从每天第1节数起）\n"
    "  tabwright-cli view FILE.tz (--class|--teacher|--venue) NAME [--hide ITEMS] [--groups]\n"
    "      [--json] [--password TEXT]\n"
    "      一个班级的课程表、一位教师的任课表或一个场地的使用详情，及其未排课程\n"
    "      "
    "（--hide：不显示的项目，逗号分隔：course、venue、teacher、class；--groups：显示学生分组）\n"
    "  tabwright-cli plans FILE.tz [--json] [--password TEXT]\n"
    "      全校教师任课计划：每位教师的任教班级、课程和课时数，及其每项任课\n"
    "  tabwright-cli report FILE.tz --command NAME [--classes|--teachers|--venues A,B]\n"
    "      [--course X] [--items LIST] [--empty-row] [--against OLD.tz] (--xlsx OUT.xlsx | --tsv)\n"
    "      [--password TEXT]\n"
    "      打印课表的报表：按打印命令生成并排好表格，保存为Excel工作簿或输出制表符分隔的文字\n"
    "      （NAME：vertical-school、vertical-classes、vertical-teachers、venues、\n"
    "      "
    "vertical-teachers-by-course、horizontal-school、horizontal-classes、horizontal-teachers、\n"
    "      horizontal-venues、horizontal-teachers-by-course、adjustments，或菜单上的名称；\n"
    "      --classes、--teachers、--venues：要打印的名称，逗号分隔，省略时打印全部；\n"
    "      --course：按科目打印的课程；\n"
    "      --items：打印的项目，逗号分隔：course、teacher、venue、class，其余不打印；\n"
    "      --against：调课记录与这个文件的课表比较）\n"
    "  tabwright-cli export-basic FILE.tz --classes A,B -o OUT.xlsx [--password TEXT]\n"
    "      将这些班级的排课基本数据（各班教师任课计划、各课程上下午周课时）导出到Excel工作簿\n"
    "  tabwright-cli import-conditions FILE.tz (SHEET.xlsx|SHEET.xls|--tsv TABLE.tsv) [--venues]\n"
    "      [--school-type primary|junior|senior|vocational] -o OUT.tz [--password TEXT]\n"
    "      "
    "从Excel表格（或制表符分隔的文字）导入课程、班级、教师和教学计划；--venues：导入教学场地\n"
    "  tabwright-cli template FILE.tz -o T.xlsx [--password TEXT]\n"
    "      生成课程表导入模板\n"
    "  tabwright-cli import-timetable FILE.tz T.xlsx -o OUT.tz [--force] [--import-blanks]\n"
    "      [--no-clear] [--clear-empty] [--password TEXT]\n"
    "      从填好的导入模板导入课程表（--force：冲突课程也导入；--import-blanks：空白位置也导入，\n"
    "      即清空该位置；--no-clear：导入前不清空该班课程表；--clear-empty：模板中整列空白的班级\n"
    "      也清空，否则保持原样）；输出导入提示\n"
    "  tabwright-cli invigilate FILE.tz -o OUT.tz [--seed S] [--options A,B] [--json]\n"
    "      [--password TEXT]\n"
    "      按保存的考室、考试和监考教师自动排设监考表，写入 "
    "OUT.tz，输出各教师监考次数和未排满的考室\n"
    "      （--options：subject-first、subject-avoid、grade-first、grade-avoid、same-room、\n"
    "      avoid-same-room、unexamined-grades-off、avoid-lessons，逗号分隔）\n"
    "  tabwright-cli import-fet SCHOOL.fet -o SCHOOL.tz [--morning N] [--json]\n"
    "      从FET文件（开源排课软件的格式）导入学校，生成新的课表文件；列出未能导入的约束\n"
    "      和改过的名称（--morning：每天上午的节数，默认按文件中的休息时间或上下午各半）\n";

const char* const kVersion = TW_VERSION;

std::string commandUsage(const std::string& command) {
    // The usage text lists each command as "  tabwright-cli COMMAND ..." followed by its indented
    // lines.
    const std::string text = kUsageText;
    // The trailing space makes the match whole-word, so a command whose name is a prefix of
    // another's cannot pick up the longer one's lines.
    const std::string head = "  tabwright-cli " + command + " ";
    const std::size_t start = text.find(head);
    if (start == std::string::npos) {
        return {};
    }
    // A command may have several forms, one after the other.
    std::size_t end = start;
    // Each pass takes one form up to the start of the next "  tabwright-cli " line and keeps going
    // while that line names the same command. For "check", the first pass ends where the second
    // check form begins, which still matches; the second pass ends at the free-teachers line,
    // which does not, so both forms are returned.
    while (end < text.size() && text.compare(end, head.size(), head) == 0) {
        end = text.find("\n  tabwright-cli ", end + head.size());
        // Adding 1 skips the newline, so end lands on the two spaces where the loop condition
        // expects the head; the last entry runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 1;
    }
    return "用法:\n" + text.substr(start, end - start);
}

namespace {

const std::set<std::string> kFlags = {
    "--json",        "--yes",           "--no",        "--pairs",
    "--early-first", "--no-completion", "--no-search", "--strict-wishes",
    "--groups",      "--tsv",           "--empty-row", "--strict",
    "--force",       "--import-blanks", "--no-clear",  "--clear-empty"};
const std::set<std::string> kOptions = {
    "--password", "--chain", "--command",     "--seed",   "--runs", "--classes", "--teachers",
    "--courses",  "-o",      "--report",      "--x",      "--part", "--period",  "--time-limit",
    "--morning",  "--class", "--teacher",     "--venue",  "--hide", "--venues",  "--course",
    "--items",    "--xlsx",  "--against",     "--item",   "--at",   "--grades",  "--mode",
    "--from",     "--to",    "--school-type", "--options"};
// Flags of one command whose names other commands take as options.
const std::map<std::string, std::set<std::string>> kCommandFlags = {
    {"import-conditions", {"--venues"}}};

} // namespace

// Returns a copy of the value, or nullopt when the option was never given; an option given an
// empty string still counts as present.
std::optional<std::string> Arguments::option(const std::string& name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::nullopt : std::optional<std::string>(found->second);
}

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The command's own flags are checked before the general option list, so for
        // import-conditions "--venues" is a lone flag, while for report it takes a value.
        const auto commandFlags = kCommandFlags.find(args[0]);
        if (kFlags.contains(arg) ||
            (commandFlags != kCommandFlags.end() && commandFlags->second.contains(arg))) {
            parsed.flags.insert(arg);
        } else if (kOptions.contains(arg)) {
            // An option as the last word has no value; parsing stops here, and the error makes
            // runCli print usage.
            if (i + 1 == args.size()) {
                parsed.error = arg + " 后面缺少参数";
                break;
            }
            // A repeated option keeps its last value, e.g. "--seed 1 --seed 2" leaves "2".
            parsed.options[arg] = args[++i];
        } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
            parsed.error = "未知选项 " + arg;
            break;
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

int fail(std::ostream& err, const std::string& message, int code) {
    err << "tabwright-cli: " << message << "\n";
    return code;
}

std::optional<OpenSchool> openSchool(const std::string& path, const Arguments& a, std::ostream& err,
                                     int& code, const std::optional<std::string>& fallback) {
    bool passwordMissing = false;
    engine::SchoolRead read =
        engine::readSchool(path, [&](const document::ConditionDocument& incoming) {
            const std::optional<std::string> password = a.option("--password");
            passwordMissing = !password;
            return password && document::checkPassword(incoming, *password);
        });
    // On either refusal, code is set and nullopt returned; on success, code keeps whatever value
    // the caller gave it.
    if (read.refusal == engine::ReadRefusal::Unreadable) {
        code = fail(err, path + "：" + read.error, kUsage);
        return std::nullopt;
    }
    if (read.refusal == engine::ReadRefusal::Password) {
        code = fail(err,
                    path + (passwordMissing ? "：课表文件设有密码，请用 --password 给出密码。"
                                            : "：密码不正确。"),
                    kPassword);
        return std::nullopt;
    }
    // Past both refusals the content is present and is moved into the result; the condition
    // document is built from it first because loadSchool needs both the document and the timetable
    // lines.
    OpenSchool school{std::move(*read.content), {}, {}, {}};
    school.document = document::ConditionDocument(school.content.conditionLines);
    common::NonInteractiveDialogs dialogs;
    school.init =
        engine::loadSchool(school.engine, school.document, school.content.timetableLines, dialogs);
    // Without a fallback, a failed initialisation is still returned and the caller must check
    // init.ok itself; with one, an empty init message is replaced by the fallback text.
    if (!school.init.ok && fallback) {
        code = fail(err, school.init.message.empty() ? *fallback : school.init.message, kFailed);
        return std::nullopt;
    }
    return school;
}

std::string oneLine(std::string text) {
    // Only '\r' is replaced, each by a single space; '\n' is kept.
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::vector<std::string> nameList(const std::string& text) {
    // The appended comma ends the last name like the others. After trimming, every empty piece,
    // whether from doubled, leading or trailing commas or from blank names, is removed. So " A,
    // ,B," gives A and B, and an empty text gives no names.
    std::vector<std::string> names = common::split(text + ",", ',');
    for (std::string& name : names) {
        name = common::trim(name);
    }
    std::erase(names, std::string());
    return names;
}

} // namespace tabwright::cli
