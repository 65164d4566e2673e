/*
 * Converts between the one stored settings line of a condition document and the SettingsForm the
 * dialog edits. Loading reads the first line of the settings section and falls back to defaults
 * for fields a shorter line does not reach. Storing checks the unwanted ranges, fills empty early
 * boxes and writes the section back as one '|'-joined line. Field numbers are 1-based: field f
 * sits at index f - 1 of the stored vector, and fieldCount() >= f means the line reaches it.
 */
#include "tabwright/engine/scheduler/settings_form.h"

#include "common/fields.h"
#include "tabwright/document/sections/settings_record.h"
#include "tabwright/document/sections/values.h"

namespace tabwright::engine {

using document::SettingsRecord;
namespace values = document::values;

namespace {

// Form slot i maps to stored field kImportanceFields[i], and both load and store walk this table,
// so its order must match the order of SettingsForm::importance.
constexpr SettingsRecord::Field kImportanceFields[12] = {
    SettingsRecord::WeeklySplit,      SettingsRecord::EarlyLate,
    SettingsRecord::CoursePriority,   SettingsRecord::MixDifficulty,
    SettingsRecord::MixScience,       SettingsRecord::EvenSpread,
    SettingsRecord::TeacherDaySpread, SettingsRecord::TeacherPriority,
    SettingsRecord::VenuePriority,    SettingsRecord::TeacherWeekSpread,
    SettingsRecord::CrossGrade,       SettingsRecord::CrossSubject};

const document::Marker& settingsMarker() {
    static const document::Marker marker = document::singletonSection(document::section::settings);
    return marker;
}

} // namespace

SettingsForm defaultSettingsForm() {
    SettingsForm form;
    form.importance.fill(values::importanceShown().defaultValue());
    form.earlyMorning = "3";
    form.earlyAfternoon = "0";
    form.placeAll = true;
    form.unwanted.fill("0");
    return form;
}

SettingsForm loadSettingsForm(const document::ConditionDocument& document) {
    const std::vector<std::string> lines = document.sectionLines(settingsMarker());
    if (lines.empty()) {
        return defaultSettingsForm();
    }
    const SettingsRecord record = SettingsRecord::parse(lines.front());
    SettingsForm form;
    for (std::size_t i = 0; i < form.importance.size(); ++i) {
        const SettingsRecord::Field field = kImportanceFields[i];
        // A field the line does not reach: 周课时分布 shows "重要", the others "正常".
        const std::string& text = record.text(field);
        // The stored word's index picks the shown word at the same index, so the stored and shown
        // value lists must line up one to one.
        std::size_t level = values::importanceStored().indexOf(text);
        if (record.fieldCount() < field) {
            level = field == SettingsRecord::TeacherWeekSpread ? 1 : 0;
        }
        form.importance[i] = values::importanceShown().values[level];
    }
    // A field the line does not reach takes "3" or "1", the same values storeSettingsForm gives
    // empty boxes. A field that is reached but empty loads as empty text.
    form.earlyMorning = record.fieldCount() >= SettingsRecord::EarlyMorning
                            ? record.text(SettingsRecord::EarlyMorning)
                            : "3";
    form.earlyAfternoon = record.fieldCount() >= SettingsRecord::EarlyAfternoon
                              ? record.text(SettingsRecord::EarlyAfternoon)
                              : "1";
    // This field has no length check: any text but the exact on value loads as false.
    form.placeAll = record.text(SettingsRecord::PlaceAll) == values::on;
    for (std::size_t i = 0; i < form.unwanted.size(); ++i) {
        const int field = SettingsRecord::UnwantedMorningFrom + static_cast<int>(i);
        form.unwanted[i] = record.fieldCount() >= field ? record.text(field) : "0";
    }
    return form;
}

std::optional<std::string> storeSettingsForm(document::ConditionDocument& document,
                                             SettingsForm form) {
    // Each entry is read by its first number, with negatives clamped to 0: from "5" to "3" is
    // refused, while from "-2" to "0" passes.
    auto number = [](const std::string& text) { return std::max(common::firstnumber(text), 0); };
    if (number(form.unwanted[0]) > number(form.unwanted[1]) ||
        number(form.unwanted[2]) > number(form.unwanted[3])) {
        return std::string("在“教师都不愿意上的节次栏内”：起始节次不能大于终止节次！");
    }
    // The check runs before anything is written, so a refusal leaves the document unchanged. The
    // boxes are filled only on this copy, since form is taken by value.
    if (form.earlyMorning.empty()) {
        form.earlyMorning = "3";
    }
    if (form.earlyAfternoon.empty()) {
        form.earlyAfternoon = "1";
    }
    // Sized to the full field count, so any index this function does not write is stored as an
    // empty field between the separators.
    std::vector<std::string> fields(SettingsRecord::FieldCount);
    for (std::size_t i = 0; i < form.importance.size(); ++i) {
        fields[static_cast<std::size_t>(kImportanceFields[i] - 1)] =
            values::importanceStored()
                .values[values::importanceShown().indexOf(form.importance[i])];
    }
    fields[SettingsRecord::EarlyMorning - 1] = form.earlyMorning;
    fields[SettingsRecord::EarlyAfternoon - 1] = form.earlyAfternoon;
    fields[SettingsRecord::PlaceAll - 1] = std::string(form.placeAll ? values::on : values::off);
    for (std::size_t i = 0; i < form.unwanted.size(); ++i) {
        fields[static_cast<std::size_t>(SettingsRecord::UnwantedMorningFrom - 1) + i] =
            form.unwanted[i];
    }
    document.replaceSection(settingsMarker(), {common::join(fields, '|')});
    return std::nullopt;
}

} // namespace tabwright::engine
