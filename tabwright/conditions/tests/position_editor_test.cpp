#include "tabwright/conditions/position_editor.h"

#include <gtest/gtest.h>
