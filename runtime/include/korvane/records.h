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
#ifndef KORVANE_RECORDS_H
#define KORVANE_RECORDS_H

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

/* Results of the record operations. */
#define DUPLICATE_KEY (-999)
#define MISSING_KEY (-7777)
#define DATA_FILE_FULL (-7778)
/* do_Create: the next key field waits for its index file name. */
#define NEXT_INDEX_NAME 8888
/* do_Open and do_Create: a form without key fields of its own has no
 * referential form number; the program asks for it. */
#define NO_REFERENCE (-10)
/* do_Create: the referential form number is 0, above 16 or the form's own. */
#define BAD_REFERENCE (-3)
/* do_Create: the referenced form has no index files. */
#define REFERENCE_WITHOUT_INDEX (-4)

/* do_Open refuses files that do not belong together; open_problem_file()
 * names the file (kv::records, form_tools.h). */
#define OPEN_INDEX_TWICE (-7781) /* the set file names one index file twice */
#define OPEN_KEY_WIDTH (-7782)   /* an index holds keys of another width than its key field */
#define OPEN_RECORD_SIZE (-7783) /* the data file's records are not the form's */
#define OPEN_DATA_SIZE (-7784)   /* the data file's size disagrees with its header */
#define OPEN_TOO_LARGE (-7785)   /* a file is larger than a 32-bit program addresses */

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
/* Rewrites record recno from the form, key fields excepted. */
int do_Update(long recno);
/* Removes the shown record from every index of the form. */
int do_Delete(HWND hwnd, int row, int column);

KV_EXTERN_C_END

#endif
