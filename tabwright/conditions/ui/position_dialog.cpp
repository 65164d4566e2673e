#include "tabwright/conditions/ui/position_dialog.h"
