#include "frame/NumEdit.h"
