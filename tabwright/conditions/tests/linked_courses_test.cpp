#include "tabwright/conditions/linked_courses.h"

#include <gtest/gtest.h>
