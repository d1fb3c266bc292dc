// The arrow back up that closes the cycle.
#pragma once

#include "upper/top.h"
