#include "tabwright/conditions/walking_classes.h"
