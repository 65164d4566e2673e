#include "tabwright/conditions/ui/walking_class_dialog.h"
