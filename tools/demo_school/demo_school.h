#pragma once

// The bundled demo: a small junior secondary school with three grades of four classes, built
// through the document API so that it always matches the section layouts.

#include "tabwright/document/condition_document.h"

namespace tabwright::tools {

document::ConditionDocument buildDemoSchool();

} // namespace tabwright::tools
