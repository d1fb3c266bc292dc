/* Our OS/2 interface for generated programs: everything of <os2.h> (it
 * declares all of its parts whatever INCL_ macros are defined), and the
 * compiler keyword that the generated declarations use. */
#pragma once
#include_next <os2.h>

/* _Packed asks for structures without padding. The structures declared with
 * it are never written to disk nor shared with the library, so their natural
 * layout serves. */
#ifndef _Packed
#define _Packed
#endif
