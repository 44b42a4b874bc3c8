#include "frame/NumEdit.h"

#include <gtest/gtest.h>
