#include "tabwright/conditions/linked_courses.h"
