/* Control-program calls: files, byte-range locks, directories, drives,
 * memory and sleeping.
 *
 * Paths are OS/2 paths: an optional drive letter and colon, backslashes as
 * separators (forward slashes are accepted too). Each drive letter maps to a
 * host directory; names resolve case-insensitively and are created with the
 * case given. The device name "PRN" opens the printer. */
#ifndef KV_OS2DOS_H
#define KV_OS2DOS_H

#include "os2def.h"

KV_EXTERN_C_BEGIN

/* Return codes (APIRET). */
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DRIVE 15
#define ERROR_CURRENT_DIRECTORY 16
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_FILE_EXISTS 80
#define ERROR_CANNOT_MAKE 82
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_INVALID_NAME 123
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_TIMEOUT 640

/* DosOpen: what to do when the file exists (low nibble) or is new (high nibble). */
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

/* DosOpen: access and sharing mode. */
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000

/* DosOpen: what happened (*pulAction). */
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002
#define FILE_TRUNCATED 0x0003

/* File attribute for new files. */
#define FILE_NORMAL 0x0000

/* DosSetFilePtr methods. */
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _FILELOCK {
  LONG lOffset;
  LONG lRange;
} FILELOCK, *PFILELOCK;

/* DosSetFileLocks flags: shared lock instead of exclusive; atomic switch. */
#define LOCK_SHARED 0x0001
#define LOCK_ATOMIC 0x0002

/* DosAllocMem flags. */
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_COMMIT 0x0010

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
APIRET APIENTRY DosClose(HFILE hFile);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET APIENTRY DosWrite(HFILE hFile, const void *pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET APIENTRY DosDelete(PCSZ pszFile);
/* Unlocks pflUnlock (if not null) and then locks pflLock (if not null); a
 * conflicting lock held through another handle, in this or another process,
 * is waited for up to ulTimeout milliseconds. */
APIRET APIENTRY DosSetFileLocks(HFILE hFile, const FILELOCK *pflUnlock, const FILELOCK *pflLock,
                                ULONG ulTimeout, ULONG flags);

APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PVOID peaop2);
APIRET APIENTRY DosDeleteDir(PCSZ pszDir);
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);
/* Drive numbers: 1 is A:, 2 is B:, 3 is C: and so on. */
APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);
APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
/* The current directory of a drive (0: the default drive), without drive
 * letter and without leading backslash, as OS/2 reports it. */
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);

APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET APIENTRY DosFreeMem(PVOID pb);
APIRET APIENTRY DosSleep(ULONG msec);

KV_EXTERN_C_END

#endif
