// A folder tree whose two folders include each other: scripts/check-layers
// must fail on it.
#pragma once

#include "lower/bottom.h"
