/* Basic types and macros shared by every part of the OS/2 interface. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
/* Gives the declarations C linkage, so C and C++ callers link to the same unmangled names; a C
   compiler gets empty macros instead. */
#define KV_EXTERN_C_BEGIN extern "C" {
#define KV_EXTERN_C_END }
#else
#define KV_EXTERN_C_BEGIN
#define KV_EXTERN_C_END
#endif

#define APIENTRY
#define EXPENTRY

/* As wide as the host's long: 64 bits on an LP64 system, where a ULONG or LONG field takes 8 bytes
   rather than 4. */
typedef unsigned long ULONG;
typedef ULONG *PULONG;
typedef long LONG;
typedef LONG *PLONG;
typedef unsigned short USHORT;
typedef USHORT *PUSHORT;
typedef short SHORT;
typedef SHORT *PSHORT;
typedef unsigned char UCHAR;
typedef UCHAR *PUCHAR;
typedef unsigned char BYTE;
typedef BYTE *PBYTE;
typedef char CHAR;
typedef CHAR *PCHAR;
typedef CHAR *PCH;
typedef CHAR *PSZ;
typedef const CHAR *PCSZ;
typedef int INT;
typedef INT *PINT;
typedef unsigned int UINT;
/* An integer, not C++ bool: test it for nonzero, since a true value need not equal TRUE. */
typedef unsigned long BOOL;
typedef BOOL *PBOOL;
typedef void VOID;
typedef void *PVOID;
typedef PVOID *PPVOID;

typedef ULONG APIRET;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE ((LHANDLE)0)

typedef ULONG LHANDLE;
typedef LHANDLE HFILE;
typedef HFILE *PHFILE;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef HWND *PHWND;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HMODULE;
typedef LHANDLE HPOINTER;
typedef LHANDLE HACCEL;

/* A pointer type that also carries plain integers, so it may be dereferenced only when it was made
   from a real pointer. */
typedef PVOID MPARAM;
typedef MPARAM *PMPARAM;
typedef PVOID MRESULT;
typedef MRESULT *PMRESULT;

typedef MRESULT(EXPENTRY FNWP)(HWND, ULONG, MPARAM, MPARAM);
typedef FNWP *PFNWP;

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

/* Packing and unpacking of message parameters. */
#define MPVOID ((MPARAM)0L)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(ULONG)(h))
#define MPFROMCHAR(ch) ((MPARAM)(ULONG)(USHORT)(ch))
/* The USHORT cast stops sign extension from filling the upper half: -1 travels as 0xFFFF.
   SHORT1FROMMP then gives 65535, and the receiver must cast to SHORT to get -1 back. */
#define MPFROMSHORT(s) ((MPARAM)(ULONG)(USHORT)(s))
/* The first value takes the low 16 bits: (2, 3) packs to 0x00030002, which SHORT1FROMMP reads as 2
   and SHORT2FROMMP as 3. */
#define MPFROM2SHORT(s1, s2) ((MPARAM)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
/* For (0x1234, 0x56, 0x78) the result is 0x78561234; CHAR3FROMMP gives 0x56 and CHAR4FROMMP 0x78. */
#define MPFROMSH2CH(s, uch1, uch2) \
  ((MPARAM)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(uch1)) << 16) | (((ULONG)(UCHAR)(uch2)) << 24)))
#define MPFROMLONG(l) ((MPARAM)(ULONG)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)((ULONG)(mp)))
#define CHAR2FROMMP(mp) ((UCHAR)((ULONG)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((ULONG)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((ULONG)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(ULONG)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((ULONG)(mp) >> 16))
#define LONGFROMMP(mp) ((ULONG)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(ULONG)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)MPFROM2SHORT(s1, s2))
#define MRFROMLONG(l) ((MRESULT)(ULONG)(l))
#define SHORT1FROMMR(mr) ((USHORT)((ULONG)(mr)))
#define SHORT2FROMMR(mr) ((USHORT)((ULONG)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(mr))

#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))
/* The shift binds tighter than the or, so only h moves up: (0x5678, 0x1234) gives 0x12345678. */
#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
