/*
 * Works out which students sets of an imported school become classes, and which classes each set
 * name stands for. splitYears first marks the years that must be split into their subgroups.
 * mapClasses then walks the years in order and gives each class an index when its name first
 * appears. It gathers, for every year, group and subgroup name, the set of class indexes that name
 * covers. The constraint and lesson code look those indexes up by name.
 */
#include "tabwright/document/fet/fet_classes.h"

#include <set>

namespace tabwright::document::fet {

namespace {

// Gives one flag per year, true when the year is split. A year is flagged at first when one of its
// subgroups is named by an active activity, or when a subgroup appears twice among its groups. The
// flag then spreads to every other year that shares a group or subgroup name with a flagged year.
std::vector<bool> splitYears(const FetSchool& school) {
    std::set<std::string> named;
    for (const FetActivity& a : school.activities) {
        if (a.active) {
            named.insert(a.students.begin(), a.students.end());
        }
    }
    const std::vector<FetYear>& years = school.years;
    std::vector<bool> split(years.size(), false);
    // Each group or subgroup name maps to the years it appears in. A name that appears twice
    // within one year is listed once per appearance, which does no harm because flags are only
    // ever set.
    std::map<std::string, std::vector<std::size_t>> yearsOf; // group and subgroup names
    for (std::size_t y = 0; y < years.size(); ++y) {
        std::set<std::string> seen;
        bool divide = false;
        for (const FetGroup& g : years[y].groups) {
            yearsOf[g.name].push_back(y);
            for (const std::string& s : g.subgroups) {
                yearsOf[s].push_back(y);
                // seen is reset for each year, so only a subgroup repeated inside the same year
                // counts as shared here. Sharing across years is handled by the loop below.
                divide = divide || named.contains(s) || !seen.insert(s).second;
            }
        }
        split[y] = divide;
    }
    // A set that belongs to two years must be one class or the same classes in both.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t y = 0; y < years.size(); ++y) {
            if (!split[y]) {
                continue;
            }
            for (const FetGroup& g : years[y].groups) {
                std::vector<std::string> names = g.subgroups;
                names.push_back(g.name);
                for (const std::string& name : names) {
                    for (std::size_t other : yearsOf[name]) {
                        if (!split[other]) {
                            split[other] = true;
                            changed = true;
                        }
                    }
                }
            }
        }
    }
    return split;
}

} // namespace

// The class indexes follow the order in which names are first met: years, then groups, then
// subgroups. A name met again keeps its first index.
ClassMap mapClasses(const FetSchool& school) {
    const std::vector<bool> split = splitYears(school);
    ClassMap map;
    std::map<std::string, int> indexOf;
    std::map<std::string, std::set<int>> covers;
    // Returns the existing index for a name, or appends the name as a new class. A subgroup shared
    // by two groups therefore becomes one class, covered by both groups.
    const auto classNamed = [&](const std::string& name) {
        const auto [found, added] = indexOf.emplace(name, static_cast<int>(map.classes.size()));
        if (added) {
            map.classes.push_back(name);
        }
        return found->second;
    };
    for (std::size_t y = 0; y < school.years.size(); ++y) {
        const FetYear& year = school.years[y];
        // A year with no groups is a class itself, covered only by its own name.
        if (year.groups.empty()) {
            covers[year.name].insert(classNamed(year.name));
            continue;
        }
        for (const FetGroup& g : year.groups) {
            // In a split year a group with subgroups yields one class per subgroup. Example: year
            // Y, group G with subgroups a and b gives classes a and b, with classesOf[G] = {a, b},
            // and classesOf[Y] including both.
            if (split[y] && !g.subgroups.empty()) {
                for (const std::string& s : g.subgroups) {
                    const int c = classNamed(s);
                    covers[s].insert(c);
                    covers[g.name].insert(c);
                    covers[year.name].insert(c);
                }
            } else {
                // A subgroup of a whole group is part of that class: its times are the class's.
                const int c = classNamed(g.name);
                covers[g.name].insert(c);
                covers[year.name].insert(c);
                for (const std::string& s : g.subgroups) {
                    covers[s].insert(c);
                }
            }
        }
    }
    // The std::set already holds the indexes ascending and without duplicates, so the vectors come
    // out sorted.
    for (const auto& [name, classes] : covers) {
        map.classesOf[name] = std::vector<int>(classes.begin(), classes.end());
    }
    return map;
}

} // namespace tabwright::document::fet
