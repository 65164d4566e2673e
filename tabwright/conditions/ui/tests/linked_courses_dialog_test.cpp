#include "tabwright/conditions/ui/linked_courses_dialog.h"

#include <gtest/gtest.h>
