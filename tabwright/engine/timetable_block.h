#pragma once

// The timetable block of a .tz file: for each class, "sheet@" + class + "_begin", one cell line
// per occupied cell, "sheet@" + class + "_end".

#include "tabwright/engine/engine.h"

#include <functional>
#include <string>
#include <vector>

namespace tabwright::engine {

// The block's lines (without the block markers) for every class of the engine, in class order.
// Every cell whose status is not empty is written, the staging row's too.
std::vector<std::string> timetableBlockLines(const Engine& engine);

// Loads each class's cells from the block. Lines naming a day or period outside the week, a
// status that is no cell status, or no readable position are skipped.
// Reports classes done of the total.
void loadTimetableBlock(Engine& engine, const std::vector<std::string>& blockLines,
                        const std::function<void(std::size_t, std::size_t)>& progress = {});

// Whether any class has an occupied cell.
bool hasLessons(const Engine& engine);

} // namespace tabwright::engine
