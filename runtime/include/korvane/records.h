/* The files of a form and its records: the set file that names a form's
 * index files and data file, the data file with its records, and the record
 * operations that keep the data file and every index of the form in step.
 *
 * Set file: the NUL-terminated names of the form's index files, one per key
 * field in grid order, then the data file's name and its NUL, then 0x15.
 *
 * Data file (all words 32-bit little-endian):
 *
 *   offset 0    dbf_type, 1 byte: 3
 *   offset 1    3 reserved bytes, zero
 *   offset 4    num_recs: number of records
 *   offset 8    hdr_size: 32, the offset of record 0
 *   offset 12   rec_size: bytes per record
 *   offset 16   16 reserved bytes, zero
 *   offset 32   record r at hdr_size + r * rec_size
 *
 * A record holds the data bytes of the form's data cells in scan order (rows
 * 0..23, positions 0..79 of each row, position 79 being column 0 of the next
 * row) up to the End-of-data cell: D bytes, then byte D (0x15 once the record
 * was updated, else 0) and byte D + 1 (0); rec_size = D + 2. Records are only
 * appended; a deleted record stays in the file, unreachable from the indexes.
 *
 * Concurrent insertions take their record number under an exclusive lock on
 * the reserved range RECNO_LOCK_OFFSET.. of the data file, held until the
 * header has been rewritten. A 32-bit program's records end below it; a
 * 64-bit program's may lie inside it (see operation_lock.h).
 *
 * Formats: docs/formats.md#set-file and #data-file; locks: #locks.
 *
 * Compiles as C99 and as C++; the names have C linkage because generated
 * programs call them. */
#pragma once

#include <os2.h>

#include "korvane/index.h"
#include "korvane/screen.h"

KV_EXTERN_C_BEGIN

#define DBF_TYPE 3
#define DBF_HEADER_BYTES 32
/* The data file may hold records numbered 0..2147483646. */
#define DBF_MAX_RECORDS 2147483647UL
/* Reserved range locked while a record number is taken (never transferred):
 * the operation lock of the data file (operation_lock.h), one byte for a
 * 32-bit program, a range far beyond every record for a 64-bit one. */
#define RECNO_LOCK_OFFSET KV_OPERATION_LOCK_OFFSET
#define RECNO_LOCK_BYTES KV_OPERATION_LOCK_BYTES
/* Records end at or below this offset: 0x7FFFFFF0 for a 32-bit program. */
#define DBF_FILE_LIMIT KV_FILE_LIMIT

/* Results of the record operations and of opening and creating a form's
 * files, by their older names (status_codes.h lists them all). */
#define DUPLICATE_KEY KV_DUPLICATE_KEY
#define MISSING_KEY KV_MISSING_KEY
#define DATA_FILE_FULL KV_DATA_FILE_FULL
#define NEXT_INDEX_NAME KV_NEXT_INDEX_NAME
#define NO_REFERENCE KV_NO_REFERENCE
#define BAD_REFERENCE KV_BAD_REFERENCE
#define REFERENCE_WITHOUT_INDEX KV_REFERENCE_WITHOUT_INDEX
/* do_EndBatch: the batch is final, but a lock could not be given back. */
#define BATCH_UNLOCK_FAILED KV_UNLOCK_FAILED
/* do_Open refuses files that do not belong together; open_problem_file() names
 * the file (kv::records, form_tools.h). */
#define OPEN_INDEX_TWICE KV_OPEN_INDEX_TWICE
#define OPEN_KEY_WIDTH KV_OPEN_KEY_WIDTH
#define OPEN_RECORD_SIZE KV_OPEN_RECORD_SIZE
#define OPEN_DATA_SIZE KV_OPEN_DATA_SIZE
#define OPEN_TOO_LARGE KV_OPEN_TOO_LARGE

struct DRec {
  HFILE File;                               /* handle for opened data file */
  unsigned char Flag;                       /* file status: '0' open, 'C' closed */
  unsigned char keyList[TREEPLUS][max_col]; /* index & data file names */
  unsigned char Fld_Type;                   /* field type */
  HFILE locked;                             /* file descriptor/locker */
};
typedef struct DRec *DPtr;
#define DSiz ((size_t)sizeof(struct DRec))

typedef struct {
  char name[12];
  char fld_type;
  char imu[4];
  char dec_pos;
  char reserved[14];
  int fld_len;
  unsigned int rec_pos;
  char val_fmt[8];
} fld_des;
typedef fld_des *fld_des_ptr;

struct dfile {
  HFILE handle, *dbt_handle;
  char read_write;
  char dbf_type;
  int error;
  unsigned long num_recs;
  unsigned long f_offset; /* end of the last record: hdr_size + num_recs * rec_size */
  unsigned int hdr_size;
  unsigned int rec_size;
  unsigned int num_flds; /* the form's number of fields */
  char *record;
  char *dbt_rec;
  char del_flag;
  char mlv_flag;
  char raw_hdr[32];
  fld_des *(*fields)[];
};
#define HSiz ((size_t)sizeof(struct dfile))

/* ---- Process-wide state ------------------------------------------------ */

extern struct DRec CurDat[MXFILS];
extern struct dfile CurDHdr[MXFILS];
/* The current form: index 0..16 into CurDat and CurDHdr (form number - 1). */
extern int cur_form;
/* The current index slot of RDBMS/Korvane, -1 before any search. */
extern int cur_index;
/* 1 when the current form's data can be searched; set by do_Read and do_Add. */
extern int records_flag;
/* Key fields of the form in wbuf, counted by do_Count. */
extern int key_count;
/* The path of the form's set file, derived from row 0 of the form. */
extern char set_name[max_col];
/* The file dialog's file-name buffer: the set file or index file name the
 * user chose (read by do_Setfile and do_Create). */
extern char dlg_file_name[80];
/* Referential form number of each form slot as read with the form list; 32
 * where none is known. */
extern int related_forms[MXFILS];
/* Plain storage for generated programs' listings and file openers. */
extern int k_cnt, last_ln, TARGET;
extern long slot, savenodeads, savecurnoads, savenoads;

/* ---- Set file, index files, data file (open, create, count) ------------ */

/* Allocates the engine's buffers and computes rec_size of the current form;
 * then do_Count. 0, -2 (the form has no files), -7, or do_Count's result. */
int initTree(void);
/* Counts fields and key fields of the form in wbuf and loads the index names
 * from its set file into keyList: 0, -1, -2, -8, -9. */
int do_Count(void);
/* Opens the current form's index files and data file and reads their
 * headers: 0, -1, -2, -8, -9, -10. */
int do_Open(HWND hwnd);
/* Creates the current form's files, one index per call: 8888 (name the next
 * index in dlg_file_name, then call again), 0, -1, -2, -3, -4, -10. */
int do_Create(HWND hwnd);
/* Gives a form without files the set file named in dlg_file_name. */
int do_Setfile(HWND hwnd);
/* Closes the 20 index handles and the current form's data file. */
void do_Close(void);

/* ---- Data file headers and records ----------------------------------- */

int opnDBFfl(void);
int opnIDXfl(void);
/* Reopens the data file and reads its header: 0, -1, -2, -8, -9. */
int rdDBFhd(void);
/* Reloads the names, opens index cur_index and reads its header. */
int rdIDXhd(void);
/* Reads record RDBMS[cur_index].SaveKey into the form and shows it. */
int do_Read(HWND hwnd);
/* do_Read without showing: the form's buffers as do_Read leaves them, the
 * same codes and errfunc, nothing drawn (printing, exporting). */
int do_Fetch(void);

/* ---- Record operations ------------------------------------------------ */

/* Inserts the form's data as a new record (resuming at the key field at
 * (row, column) after -7777 or -999): 0, -999, -7777, -7778, -7 or an I/O
 * code. */
int do_Add(HWND hwnd, int row, int column);
/* Forgets an insertion that do_Add left pending (after -7777, -999 or an
 * I/O failure), so that the next do_Add starts a new one. For callers whose
 * step made it void: another form taken into use, or the form's data file
 * or indexes changed by other means (the index repair). */
void reset_insertion(void);
/* Batches: many insertions as one operation of the rollback journal, for
 * bulk loads. do_BeginBatch locks the current form's data file (do_Open
 * opened it) and begins the operation; every do_Add of that form until
 * do_EndBatch joins it, taking each index's lock the first time it reaches
 * it and keeping every lock and every saved original to the end, instead
 * of locking, journaling and unlocking once per record. do_EndBatch makes
 * the batch's records final and gives the locks back; a program killed
 * before then leaves the files as they were before the batch (the next
 * program that opens the form puts them back), never part of it.
 *
 * A do_Add refused inside a batch (-999, -7777, -7778, an I/O code) puts
 * back the whole batch and ends it before it returns: the records added
 * since do_BeginBatch are gone with it. A caller that wants the records
 * before the refused one checks each record first, and on a refusal adds
 * the batch's records again one by one outside a batch (kvtool load does).
 *
 * Other programs wait for the batch's locks: readers see the files as they
 * were before it until it ends, then all of its records at once, and
 * writers wait their turn. Keep a batch to a few thousand records, so that
 * nobody waits long enough for a lock to time out. While a batch is under
 * way the program inserts records of the batch's form only (no update,
 * deletion or insertion into another form's files); do_Close ends a batch
 * still under way as do_EndBatch does.
 *
 * do_BeginBatch: 0, -1 (no form open, or a batch under way already), -2 (the
 * data file is damaged), -8 (a lock not granted in time). do_EndBatch: 0;
 * BATCH_UNLOCK_FAILED when the batch is final but the data file's lock could
 * not be given back; any other code when it could not be made final and was
 * put back.
 * do_InBatch: 1 while one is under way.
 *
 * do_BulkBatch, once the batch has begun: its records' keys go into
 * their indexes at do_EndBatch, each index's sorted (equal keys in the order
 * of their records, so that they stand as one at a time puts them), instead
 * of with each do_Add; a key that falls into the leaf of the one before it
 * joins it there, and the leaf is written once. A unique key already in its
 * index, or twice in the batch, is then found by do_EndBatch, which puts
 * back the whole batch and returns DUPLICATE_KEY: for callers that add the
 * records again one by one on a refusal. The records of a bulk batch are
 * written at do_EndBatch too, in one write, and do_Add draws nothing for
 * them (no status line, no cursor home): do_EndBatch homes the cursor once,
 * as the last do_Add would have. 0, or -1 without a batch. */
int do_BeginBatch(void);
int do_EndBatch(void);
void do_CancelBatch(void);
int do_InBatch(void);
int do_BulkBatch(void);
/* Rewrites record recno from the form, key fields excepted. */
int do_Update(long recno);
/* Removes the shown record from every index of the form. */
int do_Delete(HWND hwnd, int row, int column);

KV_EXTERN_C_END
