/* Our OS/2 programming interface: the control-program calls (DOSCALLS),
 * the window calls (PMWIN) and the graphics calls (PMGPI) that Korvane,
 * its runtime library and the programs it generates use.
 * Compiles as C99 and as C++. */
#pragma once

#include "os2def.h"
#include "os2dos.h"
#include "os2win.h"
#include "os2gpi.h"
