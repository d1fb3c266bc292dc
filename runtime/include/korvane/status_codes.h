/* Every status code of the library and the programs, once: its name, its
 * value, what it means and the message a program shows for it.
 *
 * A routine returns 0 (or a result of at least 0) on success and a negative
 * code on failure, and leaves the code in errcde. The numbers are fixed by
 * the files and programs that exchange them (generated programs compare
 * them as written), so one number may stand for different things in
 * different groups of routines: -1 is a failed seek in the index engine, a
 * form file that cannot be opened for form_rd and an invalid month for
 * gregor_date. Each of those meanings has a name of its own below, in its
 * group; within a group, where one routine can return each of them, the
 * numbers differ (status_codes.cpp checks that at compile time).
 *
 * The older names of the area headers (DUPLICATE_KEY, ENTRY_ALPHA,
 * TBL_NOT_OPENED, ...) stay as aliases of these.
 *
 * KV_STATUS_CODES(X) calls X(group, name, value, meaning, message) for each
 * code; "message" is the text of the message box, or "" where nothing is
 * shown or the caller composes it. Compiles as C99 and as C++. */
#pragma once

/* clang-format off */
#define KV_STATUS_CODES(X) \
  X(any, KV_OK, 0, "success", "") \
  \
  /* The index engine and the record files' transfers: errcde after a failed \
   * routine, shown as "Disk I/O error." titled with errfunc and the code. */ \
  X(io, KV_SEEK_FAILED, -1, "setting the file position failed", "Disk I/O error.") \
  X(io, KV_READ_FAILED, -2, "a read failed, or the file read is damaged", "Disk I/O error.") \
  X(io, KV_WRITE_FAILED, -3, "a write failed", "Disk I/O error.") \
  X(io, KV_NO_MEMORY, -7, "a 4096-byte work buffer could not be allocated", "Disk I/O error.") \
  X(io, KV_LOCK_FAILED, -8, "lock failed (another program holds the range)", "Disk I/O error.") \
  X(io, KV_UNLOCK_FAILED, -9, "unlock failed", "Disk I/O error.") \
  \
  /* What an index or record routine returns once errcde holds one of the \
   * codes above; the results of locate_index and to_next. */ \
  X(result, KV_FAILED, -1, "failed: errcde and errfunc tell why", "Disk I/O error.") \
  X(result, KV_KEY_NOT_FOUND, -2, "locate_index: the index holds no equal key", "Key record could not be found.") \
  X(result, KV_NO_NEXT_KEY, -2, "to_next: no entry follows the last one", "") \
  \
  /* Opening and creating a form's files (initTree, do_Count, do_Open, \
   * do_Create, do_Setfile). */ \
  X(files, KV_OPEN_FAILED, -1, "a file cannot be opened or positioned", "Disk I/O error.") \
  X(files, KV_NO_FILES, -2, "the form has no files yet, or its set file cannot be opened", "Primary index system does not exist. Create it ?") \
  X(files, KV_CREATE_FAILED, -2, "do_Create: a file cannot be created or written", "Disk I/O error.") \
  X(files, KV_BAD_REFERENCE, -3, "do_Create: the referential form number is 0, above 16 or the form's own", "Reference no. > 16 or zero.") \
  X(files, KV_REFERENCE_WITHOUT_INDEX, -4, "do_Create: the referenced form has no index files", "No index file in referential form.") \
  X(files, KV_NO_REFERENCE, -10, "a form without key fields has no referential form number", "Enter the referential form number.") \
  X(files, KV_NO_SET_FILE, -100, "the set file does not exist or cannot be opened (inside do_Count)", "") \
  X(files, KV_OPEN_INDEX_TWICE, -7781, "do_Open: the set file names one index file twice", "") \
  X(files, KV_OPEN_KEY_WIDTH, -7782, "do_Open: an index holds keys of another width than its key field", "") \
  X(files, KV_OPEN_RECORD_SIZE, -7783, "do_Open: the data file's records are not the form's", "") \
  X(files, KV_OPEN_DATA_SIZE, -7784, "do_Open: the data file's size disagrees with its header", "") \
  X(files, KV_OPEN_TOO_LARGE, -7785, "do_Open: a file is larger than a 32-bit program addresses", "") \
  X(files, KV_NEXT_INDEX_NAME, 8888, "do_Create: the next key field waits for its index file name", "") \
  \
  /* The record operations (do_Add, do_Delete, do_Update) beside the io codes. */ \
  X(records, KV_DUPLICATE_KEY, -999, "a unique key is already in its index", "Duplicate key values are not allowed.") \
  X(records, KV_MISSING_KEY, -7777, "a key field is empty", "Please enter your key.") \
  X(records, KV_DATA_FILE_FULL, -7778, "the data file holds as many records as it can", "No insertion performed.") \
  \
  /* The index repair (korvane's F9 mode) beside the io and entry codes. */ \
  X(repair, KV_REPAIR_NOTHING_FOUND, -999, "no key has been looked up yet", "Find any key record first.") \
  X(repair, KV_REPAIR_KEY_NOT_FOUND, -99, "the typed key is not in the index", "Key record could not be found.") \
  X(repair, KV_REPAIR_DUPLICATE_KEY, -990, "inserting the key met an equal unique key", "Duplicate key values are not allowed.") \
  \
  /* check_entries: a field's data does not fit its type. */ \
  X(entry, KV_ENTRY_ALPHA, -1000, "an Alpha field holds a character that is not a letter", "Entry must be alphabetic types.") \
  X(entry, KV_ENTRY_NAME, -2000, "an AlpName field holds a character that is not a letter", "Entry must be alphabetic types.") \
  X(entry, KV_ENTRY_NUMBER, -3000, "a numeric field holds a character that is not a digit", "Entry must be numeric type.") \
  X(entry, KV_ENTRY_ALPNUM, -4000, "an AlpNum field holds a character outside its set", "Entry must be alphanumeric,'-', '.', ',', '#', or '/'.") \
  X(entry, KV_ENTRY_ASCII, -5000, "an ASCII field holds a character outside space to '~'", "Entry must be ASCII from space to '~'") \
  X(entry, KV_ENTRY_YEAR, -6000, "a date's year is not valid", "Invalid year.") \
  X(entry, KV_ENTRY_MONTH, -7000, "a date's month is not valid", "Invalid month.") \
  X(entry, KV_ENTRY_DAY, -8000, "a date's day is not valid", "Invalid day.") \
  \
  /* form_chk: the layout of a form being built. */ \
  X(layout, KV_LAYOUT_ALPHA_L, -2, "a bad Alpha (L) run", "Point-and-click Form-Field-Alpha (L) or NULL.") \
  X(layout, KV_LAYOUT_ALPHA_R, -3, "a bad Alpha (R) run", "Point-and-click Form-Field-Alpha (R) or NULL.") \
  X(layout, KV_LAYOUT_ALPNAME, -4, "a bad AlpName run", "Point-and-click Form-Field-AlpName or NULL or ',' in Text.") \
  X(layout, KV_LAYOUT_NUM_L, -5, "a bad Num (L) run", "Point-and-click Form-Field-Num (L) or NULL.") \
  X(layout, KV_LAYOUT_NUM_R, -6, "a bad Num (R) run", "Point-and-click Form-Field-Num (R) or NULL.") \
  X(layout, KV_LAYOUT_MONEY_CENT, -7, "money: a Cent cell before the \".\"", "Point-and-click Text and type '.'") \
  X(layout, KV_LAYOUT_MONEY_POINT, -8, "money: another cell before the \".\"", "Point-and-click Text and type '.'") \
  X(layout, KV_LAYOUT_MONEY_AFTER, -9, "money: the \".\" is not followed by two Cent cells", "Point-and-click Form-Field-Cent") \
  X(layout, KV_LAYOUT_ALPNUM, -10, "a bad AlpNum run", "Point-and-click Form-Field-AlpNum") \
  X(layout, KV_LAYOUT_ASCII, -11, "a bad ASCII run", "Point-and-click Form-Field-ASCII") \
  X(layout, KV_LAYOUT_MONTH, -12, "date: the second Month cell is missing", "Point-and-click Form-Field-Month") \
  X(layout, KV_LAYOUT_SEPARATOR, -13, "date: a separator is not '/' or '-'", "Point-and-click Form-Field-Text and type '/' or '-'") \
  X(layout, KV_LAYOUT_DAY, -14, "date: a Day cell is missing", "Point-and-click Form-Field-Day") \
  X(layout, KV_LAYOUT_YEAR, -15, "date: a Year cell is missing", "Point-and-click Form-Field-Year") \
  X(layout, KV_LAYOUT_ALPKY_L, -16, "a bad AlpKy (L) run", "Point-and-click Form-Field-AlpKy (L) or NULL") \
  X(layout, KV_LAYOUT_ALPKY_R, -17, "a bad AlpKy (R) run", "Point-and-click Form-Field-AlpKy (R) or NULL") \
  X(layout, KV_LAYOUT_ALPNAMEKY, -18, "a bad AlpNameKy run", "Point-and-click Form-Field-AlpNameKy or NULL") \
  X(layout, KV_LAYOUT_NUMKY_L, -19, "a bad NumKy (L) run", "Point-and-click Form-Field-NumKy (L) or NULL") \
  X(layout, KV_LAYOUT_NUMKY_R, -20, "a bad NumKy (R) run", "Point-and-click Form-Field-NumKy (R) or NULL") \
  X(layout, KV_LAYOUT_ALNMKY, -21, "a bad AlNmKy run", "Point-and-click Form-Field-AlNmKy or NULL") \
  X(layout, KV_LAYOUT_ASCIIKY, -22, "a bad AsciiKy run", "Point-and-click Form-Field-ASCII or NULL") \
  X(layout, KV_LAYOUT_KEY_TOO_WIDE, -23, "a key field wider than the 77 characters a key holds", "A key field holds at most 77 cells. Point-and-click Form-Field-NULL to shorten it.") \
  X(layout, KV_LAYOUT_TOO_MANY_KEYS, -88, "a 21st key field (the engine holds 20 indexes); do_Add refuses such a form too", "Point-and-click Form-Field-Text to delete fews.") \
  X(layout, KV_LAYOUT_NO_REFERENCE, -99, "the referential form number is missing or not 1 to 16", "Enter the referential form number.") \
  \
  /* form_rd and form_wr; the same numbers for the file openers that part \
   * writes into generated programs (-5: their header read failed). */ \
  X(form_file, KV_FORM_OPEN_FAILED, -1, "the form file cannot be opened", "Disk I/O error.") \
  X(form_file, KV_FORM_SEEK_FAILED, -2, "the file pointer cannot be set", "Disk I/O error.") \
  X(form_file, KV_FORM_LOCK_FAILED, -3, "the lock fails", "Disk I/O error.") \
  X(form_file, KV_FORM_UNLOCK_FAILED, -4, "the unlock fails", "Disk I/O error.") \
  X(form_file, KV_FORM_TRANSFER_FAILED, -5, "the read or write itself failed or was short", "Disk I/O error.") \
  \
  /* korvane's File-New: the empty form file written in one locked transfer. */ \
  X(form_new, KV_NEW_OPEN_FAILED, -1, "the form file cannot be opened or created", "Error: open failed on...") \
  X(form_new, KV_NEW_SEEK_FAILED, -2, "the file pointer cannot be set", "Error: seek error.") \
  X(form_new, KV_NEW_LOCK_FAILED, -3, "the lock or the unlock fails", "Error: lock or unlock failed on...") \
  X(form_new, KV_NEW_WRITE_FAILED, -4, "a write fails", "Error writing to...") \
  \
  /* korvane's form list of a form file (File-Open, Form-Option). */ \
  X(form_list, KV_LIST_NO_MEMORY, -1, "no memory for the list", "") \
  X(form_list, KV_LIST_OPEN_FAILED, -2, "the form file cannot be opened", "") \
  X(form_list, KV_LIST_SEEK_FAILED, -3, "the file pointer cannot be set", "") \
  X(form_list, KV_LIST_LOCK_FAILED, -4, "the lock fails", "") \
  X(form_list, KV_LIST_READ_FAILED, -5, "the read fails", "") \
  X(form_list, KV_LIST_UNLOCK_FAILED, -6, "the unlock fails", "") \
  \
  /* gregor_date: the date field at a cell. */ \
  X(date, KV_DATE_BAD_MONTH, -1, "invalid month", "Invalid month.") \
  X(date, KV_DATE_BAD_DAY, -2, "invalid day", "Invalid day.") \
  X(date, KV_DATE_BAD_YEAR, -3, "invalid year", "Invalid year.") \
  \
  /* tbl_load and tbl_alloc: the step program's table. */ \
  X(table, KV_TABLE_IO_ERROR, -1, "tbl_load: the header cannot be read", "") \
  X(table, KV_TABLE_ALLOC_NO_MEMORY, -2, "tbl_alloc: out of memory", "Insufficent memory.") \
  X(table, KV_TABLE_NO_MEMORY, -9, "tbl_load: out of memory", "Insufficent memory.") \
  X(table, KV_TABLE_NOT_OPENED, -99, "tbl_load: the table file cannot be opened", "Point-and-click menu: Table-Alloc.") \
  \
  /* korvane's step programs. */ \
  X(steps, KV_STEP_REFUSED, -1, "a listed statement broke a rule, or a run ended on an error", "") \
  \
  /* part: the generator's output file. */ \
  X(part, KV_OUTPUT_OPEN_FAILED, -88, "the output file cannot be opened", "Error: Open failed on...")
/* clang-format on */

/* Plain int constants: errcde and every routine's result are ints. */
#ifdef __cplusplus
#define KV_STATUS_CONSTANT(group, name, value, meaning, message) inline constexpr int name = (value);
KV_STATUS_CODES(KV_STATUS_CONSTANT)
#else
#define KV_STATUS_CONSTANT(group, name, value, meaning, message) name = (value),
enum kv_status_code { KV_STATUS_CODES(KV_STATUS_CONSTANT) };
#endif
#undef KV_STATUS_CONSTANT
