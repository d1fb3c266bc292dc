/* Placeholder until the window layer lands. */
#ifndef KV_OS2GPI_H
#define KV_OS2GPI_H
#include "os2def.h"
#endif
