#include "tabwright/conditions/walking_classes.h"

#include <gtest/gtest.h>
