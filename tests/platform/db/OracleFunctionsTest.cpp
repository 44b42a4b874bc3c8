#include "platform/db/sqlite/OracleFunctions.h"

#include <gtest/gtest.h>
