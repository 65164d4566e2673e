#include "spreadsheet/xlsx_writer.h"

#include <gtest/gtest.h>
