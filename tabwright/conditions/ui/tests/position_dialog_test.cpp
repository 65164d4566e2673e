#include "tabwright/conditions/ui/position_dialog.h"

#include <gtest/gtest.h>
