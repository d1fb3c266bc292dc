/* The operation lock of index and data files, and how far a program may
 * address those files.
 *
 * Every insertion and deletion holds the operation lock of each file it
 * changes exclusively, every search shared, for the whole operation (the
 * index engine and the record operations; RECNO_LOCK_OFFSET and
 * kOperationLockOffset are this lock under their own names). The lock is
 * never transferred; it lies where no program of the same build keeps data.
 *
 * A program whose long has 32 bits (a generated program) locks the one byte
 * KV_OPERATION_LOCK_OFFSET, 0x7FFFFFF0, and its files end below it: an
 * index of at most 524287 nodes, a data file below 2 GB. It refuses a file
 * that is larger (ERROR_FILE_TOO_LARGE from the open, OPEN_TOO_LARGE
 * from do_Open).
 *
 * A 64-bit program locks one range, from that same byte through
 * KV_OPERATION_LOCK_LAST, 0x7FFFFFFFFFFFFFF0, in one call. The range holds
 * the 32-bit byte, so a 64-bit and a 32-bit program exclude each other
 * exactly as two programs of one kind do; and its last byte lies beyond
 * anything the formats can address (node numbers and record numbers are
 * signed 32-bit words: 2^31 nodes of 4096 bytes end below 2^43, 2^31 records
 * of at most 1922 bytes below 2^42), so the files may grow to the formats'
 * own limits.
 *
 * Data beyond 0x7FFFFFF0 lies inside the 64-bit range. While a program
 * holds the range of a file (through any of its handles) it does not lock the
 * part of a node or record transfer that lies inside it
 * (kv::files::transfer_lock_bytes): the operation lock already guards those
 * bytes against every program that can reach them, locks taken and released
 * through the same open file description would merge with the range and cut
 * holes into it, and one through another handle would wait for the program
 * itself. A transfer made without the operation lock locks its bytes in
 * full, and so waits for the operations of other programs there.
 * Every file's lock ranges and their order: docs/formats.md#locks. */
#pragma once

#include <limits.h>

#define KV_OPERATION_LOCK_OFFSET 0x7FFFFFF0L
#if LONG_MAX > 0x7FFFFFFFL
#define KV_OPERATION_LOCK_LAST 0x7FFFFFFFFFFFFFF0L
/* Files end at or below this offset. */
#define KV_FILE_LIMIT KV_OPERATION_LOCK_LAST
#else
#define KV_OPERATION_LOCK_LAST KV_OPERATION_LOCK_OFFSET
#define KV_FILE_LIMIT KV_OPERATION_LOCK_OFFSET
#endif
#define KV_OPERATION_LOCK_BYTES (KV_OPERATION_LOCK_LAST - KV_OPERATION_LOCK_OFFSET + 1L)

/* A record insertion locks the whole of its data file, an index insertion
 * or deletion the whole of its index, in one call: from byte 0 through the
 * last byte of the operation lock. That holds the operation lock with it,
 * its transfers of the file lock nothing more, and no other program writes
 * or cuts the file meanwhile (its writes within the file go through the
 * file's mapping: kv/file_views.h, set_sole_writer). */
#define KV_WHOLE_FILE_LOCK_BYTES (KV_OPERATION_LOCK_LAST + 1L)

/* Node numbers are signed 32-bit words. */
#define KV_MAX_NODE_NUMBER 0x7FFFFFFFL

/* The range does not wrap (a C99 static assertion). */
typedef char kv_operation_lock_in_range[KV_OPERATION_LOCK_BYTES >= 1L ? 1 : -1];
