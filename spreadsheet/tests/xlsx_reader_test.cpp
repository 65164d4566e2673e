#include "spreadsheet/xlsx_reader.h"

#include <gtest/gtest.h>
