/* Cell codes of a form: the values of the type bytes in wbuf and of the
 * End-of-data marker in wdbuf. They are part of the stored form format and of
 * the programs the generator writes, so every value here is fixed.
 *
 * A type byte is one of:
 *   0x00              NULL cell (no label, no field; ends a field run)
 *   0x09              label cell shown as a blank
 *   0x0B..0x14,
 *   0x16..0x1F        field cells, one code per field type
 *   0x61..0x70        field marks (a field code replaced during the
 *                     blank-marking and justification passes)
 *   anything else     a label character, shown as itself
 * 0x0F and 0x15 are not field codes; in wbuf they count as label bytes.
 * Compiles as C99 and as C++. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum kv_cell_code {
  CELL_NULL = 0x00,
  CELL_BLANK_LABEL = 0x09,

  FLD_ALPHA_R = 0x0B,   /* "Alpha (R)" */
  FLD_ALPNAME = 0x0C,   /* "AlpName"   */
  FLD_ALPHA_L = 0x0D,   /* "Alpha (L)" */
  FLD_NUM_L = 0x0E,     /* "Num (L)"   */
  FLD_NUM_R = 0x10,     /* "Num (R)"   */
  FLD_DOLLAR = 0x11,    /* "Dollar"    */
  FLD_CENT = 0x12,      /* "Cent"      */
  FLD_ALPNUM = 0x13,    /* "AlpNum"    */
  FLD_ASCII = 0x14,     /* "ASCII"     */
  FLD_MONTH = 0x16,     /* "Month"     */
  FLD_DAY = 0x17,       /* "Day"       */
  FLD_YEAR = 0x18,      /* "Year"      */
  FLD_ALPKY_L = 0x19,   /* "AlpKy (L)" */
  FLD_ALPKY_R = 0x1A,   /* "AlpKy (R)" */
  FLD_ALPNAMEKY = 0x1B, /* "AlpNameKy" */
  FLD_NUMKY_L = 0x1C,   /* "NumKy (L)" */
  FLD_NUMKY_R = 0x1D,   /* "NumKy (R)" */
  FLD_ALNMKY = 0x1E,    /* "AlNmKy"    */
  FLD_ASCIIKY = 0x1F,   /* "AsciiKy"   */

  /* The End-of-data marker: in wdbuf, the byte after the last field cell. */
  END_OF_DATA = 0x15,

  /* Field marks, in the order non-key type, then its key twin. */
  MARK_ALPHA_L = 0x61,
  MARK_ALPKY_L = 0x62,
  MARK_ALPHA_R = 0x63,
  MARK_ALPKY_R = 0x64,
  MARK_ALPNAME = 0x65,
  MARK_ALPNAMEKY = 0x66,
  MARK_NUM_L = 0x67,
  MARK_NUMKY_L = 0x68,
  MARK_NUM_R = 0x69,
  MARK_NUMKY_R = 0x6A,
  MARK_DOLLAR = 0x6B,
  MARK_CENT = 0x6C,
  MARK_ALPNUM = 0x6D,
  MARK_ALNMKY = 0x6E,
  MARK_ASCII = 0x6F,
  MARK_ASCIIKY = 0x70,
  MARK_FIRST = MARK_ALPHA_L,
  MARK_LAST = MARK_ASCIIKY,
  MARK_NONE = 0 /* mark_of() for codes without a mark */
};

/* How the entries of a field are aligned when a record is stored. */
enum kv_align { ALIGN_NONE = 0, ALIGN_LEFT = 1, ALIGN_RIGHT = 2 };

/* One row of the field-type table. */
struct kv_field_type {
  unsigned char code;  /* the type byte */
  const char *name;    /* label of the Field types dialog button */
  int button_id;       /* that button's id */
  int is_key;          /* 1 for the key types 25..31 */
  unsigned char twin;  /* the non-key type a key type behaves like (itself otherwise) */
  enum kv_align align; /* alignment of the entries */
  unsigned char mark;  /* field mark, MARK_NONE for the date codes */
  int layout_code;     /* code the layout check reports for a bad run of this
                          type (the first of a range for dates and money);
                          0 for Day, Year and Cent, which belong to another run */
};

/* 1 for the field codes 11..14, 16..20 and 22..31, else 0. */
static inline int is_field_code(unsigned char code) {
  return (code >= 0x0B && code <= 0x14 && code != 0x0F) || (code >= 0x16 && code <= 0x1F);
}

/* 1 for the key field codes 25..31, else 0. */
static inline int is_key_code(unsigned char code) { return code >= 0x19 && code <= 0x1F; }

/* 1 for the key types whose index holds each key once (NumKy (L) and
 * NumKy (R), 28 and 29), else 0. Their indexes are also browsed entry by
 * entry; the other key types allow equal keys. */
static inline int is_unique_key_code(unsigned char code) { return code == FLD_NUMKY_L || code == FLD_NUMKY_R; }

/* 1 for the field marks 97..112, else 0. */
static inline int is_field_mark(unsigned char code) { return code >= MARK_FIRST && code <= MARK_LAST; }

/* The table row of a field code, or a null pointer for any other byte. */
const struct kv_field_type *field_type_of(unsigned char code);

/* The field mark of a field code; MARK_NONE for the date codes and for
 * bytes that are not field codes. */
unsigned char mark_of(unsigned char code);

/* The field code a mark stands for; 0 when the byte is not a mark. */
unsigned char code_of_mark(unsigned char mark);

/* The field-type name of a code for messages ("Alpha (L)", ...);
 * "NULL" for 0x00, "End-of-data" for 0x15, "" for other bytes. */
const char *field_type_name(unsigned char code);

#ifdef __cplusplus
}
#endif
