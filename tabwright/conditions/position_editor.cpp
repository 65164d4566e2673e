#include "tabwright/conditions/position_editor.h"
