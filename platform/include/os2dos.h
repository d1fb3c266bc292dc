/* Control-program calls: files, byte-range locks, directories, drives,
 * memory and sleeping.
 *
 * Paths are OS/2 paths: an optional drive letter and colon, backslashes as
 * separators (forward slashes are accepted too). Each drive letter maps to a
 * host directory; names resolve case-insensitively and are created with the
 * case given. The device name "PRN" opens the printer. */
#pragma once

#include "os2def.h"

KV_EXTERN_C_BEGIN

/* Return codes (APIRET). */
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DRIVE 15
#define ERROR_CURRENT_DIRECTORY 16
#define ERROR_NOT_READY 21
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_LOCK_VIOLATION 33
#define ERROR_FILE_EXISTS 80
#define ERROR_CANNOT_MAKE 82
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_INVALID_NAME 123
#define ERROR_DIR_NOT_EMPTY 145
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_INVALID_ADDRESS 487
#define ERROR_TIMEOUT 640
/* Of this layer: the file is larger than a program whose LONG has 32 bits
 * can address (2 GB); DosOpen refuses it, DosSetFilePtr a position beyond. */
#define ERROR_FILE_TOO_LARGE 1001

/* Longest path, terminating NUL included. */
#define CCHMAXPATH 260

/* DosOpen: what to do when the file exists (low nibble) or is new (high nibble). */
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010
/* Short names of the same actions. */
#define FILE_OPEN OPEN_ACTION_OPEN_IF_EXISTS
#define FILE_TRUNCATE OPEN_ACTION_REPLACE_IF_EXISTS
#define FILE_CREATE OPEN_ACTION_CREATE_IF_NEW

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

/* File attributes for new files (accepted; only FILE_NORMAL has a meaning here). */
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_ARCHIVED 0x0020

/* Extended attributes are not supported; DosOpen ignores its peaop2. */
typedef struct _EAOP2 EAOP2;
typedef EAOP2 *PEAOP2;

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
/* A time-out that never runs out. */
#define SEM_INDEFINITE_WAIT ((ULONG)-1)

/* DosAllocMem flags. */
#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_COMMIT 0x0010
#define OBJ_TILE 0x0040

/* Opens a file, or the printer "PRN". fsOpenFlags: one OPEN_ACTION_*_IF_EXISTS
 * ored with one OPEN_ACTION_*_IF_NEW; cbFile is the size of a created or
 * replaced file. Every sharing mode is accepted and none is enforced (the
 * byte-range locks are the coordination). Handles keep their own position:
 * DosSetFilePtr makes no system call, DosRead and DosWrite one each. A read
 * past the end succeeds with the count of bytes there were. An existing file
 * with OPEN_ACTION_FAIL_IF_EXISTS gives ERROR_FILE_EXISTS, a missing one with
 * OPEN_ACTION_FAIL_IF_NEW ERROR_FILE_NOT_FOUND. */
APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                        ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
APIRET APIENTRY DosClose(HFILE hFile);
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET APIENTRY DosWrite(HFILE hFile, const void *pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET APIENTRY DosDelete(PCSZ pszFile);
/* Unlocks pflUnlock (if not null) and then locks pflLock (if not null); a
 * conflicting lock held through another handle, in this or another process,
 * is waited for up to ulTimeout milliseconds (SEM_INDEFINITE_WAIT: no limit),
 * then ERROR_LOCK_VIOLATION. Locks are exclusive unless LOCK_SHARED is given;
 * LOCK_ATOMIC with equal ranges switches a held lock between the two kinds in
 * one step. Ranges may lie beyond the end of the file. A handle's locks do not
 * nest: locking a range that overlaps one the same handle holds, or unlocking
 * a range other than one it locked, gives ERROR_LOCK_VIOLATION at once.
 * Closing the handle releases its locks. */
APIRET APIENTRY DosSetFileLocks(HFILE hFile, const FILELOCK *pflUnlock, const FILELOCK *pflLock, ULONG ulTimeout,
                                ULONG flags);

APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PVOID peaop2);
APIRET APIENTRY DosDeleteDir(PCSZ pszDir);
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);
/* Drive numbers: 1 is A:, 2 is B:, 3 is C: and so on. An unmapped drive can
 * be made the default; every access on it fails with ERROR_NOT_READY. Each
 * drive has its own current directory, which DosSetCurrentDir sets for the
 * drive its path names. */
APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);
APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
/* The current directory of a drive (0: the default drive), without drive
 * letter and without leading backslash, as OS/2 reports it. *pcbBuf is set to
 * the size needed (NUL included); a smaller buffer gets ERROR_BUFFER_OVERFLOW. */
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);

/* Memory is always committed and zero-filled; DosFreeMem refuses any address
 * DosAllocMem did not give (ERROR_INVALID_ADDRESS). */
APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET APIENTRY DosFreeMem(PVOID pb);
APIRET APIENTRY DosSleep(ULONG msec);

KV_EXTERN_C_END
