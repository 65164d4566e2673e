#include "tabwright/conditions/hour_allocation.h"

#include <gtest/gtest.h>
