#include "tabwright/conditions/ui/hour_allocation_dialog.h"
