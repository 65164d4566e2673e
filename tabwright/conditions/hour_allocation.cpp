#include "tabwright/conditions/hour_allocation.h"
