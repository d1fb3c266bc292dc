/* Placeholder until the window layer lands. */
#ifndef KV_OS2WIN_H
#define KV_OS2WIN_H
#include "os2def.h"
#endif
