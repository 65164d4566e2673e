#include "spreadsheet/xls_reader.h"

#include <gtest/gtest.h>
