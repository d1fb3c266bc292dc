// A program written by hand in the form part generates: the header, one form with a unique key, its lookup and the program body.

#ifndef EXTERN
#define EXTERN
#endif
#define INCL_PM
#define INCL_BASE
#define INCL_DOSFILEMGR  // file system values


#include <os2.h>
#include <errno.h>
#include <stddef.h>
#include <stdio.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <memory.h>
#include <direct.h>
#include <ctype.h>
#include <limits.h>
#include <time.h>
#include <share.h>


#if !defined (CURSES_RCH)
#define CURSES_RCH


#define ID_WINDOWINTERNAL_WIN                1
#define IDM_WINDOWINTERNAL_WIN_FILE          20000
#define IDM_WINDOWINTERNAL_WIN_FILE_NEW      20001
#define IDM_WINDOWINTERNAL_WIN_FILE_OPEN     20002
#define IDM_WINDOWINTERNAL_WIN_FILE_SAVE     20003
#define IDM_WINDOWINTERNAL_WIN_FILE_SAVE_AS  20004
#define IDM_WINDOWINTERNAL_WIN_FILE_EXIT     20005
#define ID_PANELPATHFILE                     2


// String Table #define

#define IDS_APP_NAME                         1
#define IDS_APP_EXE_NAME                     2
#define IDS_ERR_WINDOW_POS                   3
#define IDS_ERR_WINDOW_CREATE_FORMAT         4
#define IDS_ERR_PROGRAM_LAUNCH               5
#define IDS_ERR_MEMORY_ALLOC                 6
#define IDS_THREAD_ERR_FORMAT                7
#define IDS_WINDOWINTERNAL_WIN_TITLE         8


#endif // CURSES_RCH
#if !defined (CURSES_H)
#define CURSES_H


// Data Object Table types and function prototypes.

#if !defined (DATAOBJECTTABLE_TYPE)
#define DATAOBJECTTABLE_TYPE


// Packed, so the pointer follows directly after the 64 name bytes with no padding. Code that
// shares this table has to be built with the same packing.
typedef _Packed struct
{
CHAR StructName[64];
PVOID pDataObject;
} DATATABLEELEMENT, *PDATAOBJECTTABLE;
#endif


// DLL Initialization structure

#if !defined (DLLINIT_TYPE)
#define DLLINIT_TYPE


typedef _Packed struct
{
HAB              hAB;
PHWND            phWndMain;
INT              cArgcMain;
CHAR**           pArgvMain;
PDATAOBJECTTABLE pDataObjectTable;
} DLLINITTYPE, *PDLLINITTYPE;


typedef MRESULT  (*INITPROC)(PDLLINITTYPE);
#endif


APIRET kwAllocateCURSESDataObjects(PDLLINITTYPE pDllInit);
// Standard Dialog control data structure

#if !defined (DIALOGCONTROLDATA_TYPE)
#define DIALOGCONTROLDATA_TYPE


typedef _Packed struct
{
USHORT cb;
PVOID pData;
} DIALOGDATA;


#endif


#if !defined (PANELPATHFILE_TYPE)
#define PANELPATHFILE_TYPE


typedef _Packed struct
{
BOOL fTransferBuffer;
HWND hWndCaller;
BOOL sfValidate;
} PANELPATHFILETYPE, *PPANELPATHFILETYPE;


#endif


#if !defined (WINDOWINTERNAL_WIN_TYPE)
#define WINDOWINTERNAL_WIN_TYPE


typedef _Packed struct
{
// Read in WM_DESTROY: while this is FALSE the window procedure frees the block itself with
// kwFreeMemory, otherwise it leaves the block alone.
BOOL fTransferBuffer;
HWND hWndCaller;
} WINDOWINTERNAL_WINTYPE, *PWINDOWINTERNAL_WINTYPE;
#endif


#endif // CURSES_H


#if !defined (CURSES_HH)
#define CURSES_HH


#define FILENAME_SIZE  256


// Maximum number of elements for pDataObjectTable.

#define MAX_TABLE_ELEMENTS    1000
// Private messages are numbered upward from WM_USER, so they stay clear of the system's own.
// KW_NOTEBOOK_CLOSE is a second name for KW_CLOSE, and one switch cannot hold a case for both.
#define KW_CLOSE              (WM_USER + 0)
#define KW_NOTEBOOK_CLOSE     (KW_CLOSE)
#define KW_NEXT_STEP          (WM_USER + 1)
#define KW_CANCEL_PROCESS     (WM_USER + 2)
#define KW_SET_CONTROLS       (WM_USER + 3)
#define KW_SET_DEFAULTS       (WM_USER + 4)
#define KW_SAVE_DATA          (WM_USER + 5)
#define KW_RESTORE_DATA       (WM_USER + 6)
#define KW_QUERY_CONTROLS     (WM_USER + 7)
#define KW_LOAD_CAT           (WM_USER + 8)
#define KW_REQUIRED_CONTROLS  (WM_USER + 9)
#define KW_VALIDATE_CONTROLS  (WM_USER + 10)


// Fonts header

#define FONTFACE_SYSTEM   0
#define FONTFACE_MONO     1
#define FONTFACE_COUR     2
#define FONTFACE_HELV     3
#define FONTFACE_TIMES    4


#define FONTSIZE_8        0
#define FONTSIZE_10       1
#define FONTSIZE_12       2
#define FONTSIZE_14       3
#define FONTSIZE_18       4
#define FONTSIZE_24       5


// Local font id that WM_CREATE uses while it measures a character cell. It is deleted again before
// that message ends.
#define LCID_FIXEDFONT   1L


#define ID_RESOURCE       1
// Base for the background choice: the colour table is indexed with iCurrentBackground - IDM_WHITE,
// so 30 selects entry 0 and 31 would select entry 1.
#define IDM_WHITE        30


CHAR szClientClass[] = "Project";


// Standard window control data structure

#if !defined (WINDOWCONTROLDATA_TYPE)
#define WINDOWCONTROLDATA_TYPE


// Standard window control data structure

typedef _Packed struct
{
USHORT cb;
PVOID pData;
} WINDOWDATA;


#endif
// Standard Dialog control data structure

#if !defined (DIALOGCONTROLDATA_TYPE)
#define DIALOGCONTROLDATA_TYPE


// The same structure is declared earlier under this guard, so the preprocessor skips this copy. A
// change to the structure has to be made in the earlier one to take effect.
typedef _Packed struct
{
USHORT cb;
PVOID pData;
} DIALOGDATA;


#endif


// EXTERN is empty unless it was defined before this point, in which case this line would take that
// definition. Left empty, it makes the line define the handle here.
EXTERN HWND hWndWindowINTERNAL_WIN; // Handle to the Window Frame
MRESULT EXPENTRY PanelPATHFILEDlgProc(HWND,ULONG,MPARAM,MPARAM);
MRESULT EXPENTRY WindowINTERNAL_WINWndProc(HWND,ULONG,MPARAM,MPARAM);
APIRET kwInitCURSES(HWND hwnd,int argc,CHAR *argv[]);
APIRET kwRegisterClasses(VOID);
HWND kwCreateWindow(HWND,HWND,PVOID,
                    PSZ,PSZ,
                    ULONG,ULONG,
                    INT,INT,
                    INT,INT,
                    USHORT,USHORT);
BOOL kwCenter(HWND hwnd,HWND hWndParent);
APIRET kwAllocMemory(PPVOID pBaseAddress,ULONG ulSize);
APIRET kwFreeMemory(PVOID pBaseAddress);
VOID kwDisplayMemoryAllocationError(PSZ pStructName);
APIRET kwFreeCURSESDataObjects(PDATAOBJECTTABLE pDataObjectTable);
PVOID kwSearchDataObjectTable(PSZ pStructureName);


#endif // CURSES_HH


HAB     hAB         = NULLHANDLE; // Anchor Block
HMQ     hMQ         = NULLHANDLE; // Message Queue
HMODULE hModCURSES  = NULLHANDLE; // Module Handle
HWND    hWndDeskTop = NULLHANDLE; // Desktop Handle
PHWND   phWndMain   = NULL;       // Main Window Handle
INT     cArgcMain;                // Arguments from main
CHAR**  pArgvMain;                // Arguments from main
CHAR    szAppName[20];            // Application class name
CHAR    szWorkBuf[80];            // Working storage character buffer
USHORT  nWorkValue;
PDLLINITTYPE pDllInit             = NULL; // Pointer to the Dll init struct
PDATAOBJECTTABLE pDataObjectTable = NULL; // Pointer to the Data Object table


#define max_row 24    // maximum rows of screen
#define max_col 79    // maximum columns of screen


extern char *pBuffer; // screen buffer
extern char *wbuf;    // screen type buffer
extern char *wdbuf;   // screen data buffer
extern char *temp_buffer;
extern INT xMax;


// Here the first argument is the position along a line and the second is the line, the reverse of
// what the parameter names suggest. The stride is xMax, so the addresses depend on the current
// window size.
#define GAUSS(row,col)  *(pBuffer + col * xMax + row)
// Cells lie row by row with a stride of 79, so buf(5,18) is byte 5 * 79 + 18 = 413. The arguments
// are not parenthesised in the macro: a row written as r+1 would multiply just the 1 by 79, so
// wrap any expression in its own parentheses.
#define buf(row,col)    *(wbuf + row * max_col + col)
#define dbuf(row,col)   *(wdbuf + row * max_col + col)
#define spare(row,col)  *(temp_buffer + row * max_col + col)


#define MXFILS  17    // maximum files that can be handle
#define _NFILE  20    // number of files that can be handle
// Gives 21 when it stands alone, as in an array bound. Inside a product it would expand without
// parentheses, so that TREEPLUS*2 becomes 20+1*2, which is 22.
#define TREEPLUS  _NFILE+1
#define LSIZE  ((size_t)sizeof(long int))


// The AVL_tree node structure

typedef struct AVL_NODE {
unsigned int Leaf;  // 0 if leaf, 1 if non-leaf
long Parent;        // parent node
long LChild;        // left sibling node
long RChild;        // right sibling node
unsigned int Used;  // number of keys
long Offset;        // node # of keys < 1st key this node
// Takes whatever the six 4-byte head fields leave of one BUFSIZ block: 4096 - 24 = 4072 bytes. A
// new head field has to be subtracted here too, or the node stops being exactly one block.
unsigned char buffer[BUFSIZ-((sizeof(unsigned int)*2)+(LSIZE*4))];
} AVL_TREE;


// The structure of the Btree header node

typedef struct treehdr {
// Holds the live file handle that lock and unlock are given. It also fills the first four bytes of
// the header on disk, which open_custno reads into a scratch variable, so a stored value never
// replaces the real handle.
HFILE locked;         // file descriptor/locker
long Root;            // root node number
unsigned int Key_Len;
unsigned int Max_Obj; // max. key/nodes
long Nxt_Node;        // next released node
long End_Node;        // next unassigned node
long L_Justified;     // left-justified node
long R_Justified;     // right-justified node
} INDEX;
// Eight 4-byte fields, 32 bytes. open_custno locks exactly this span while it reads the header.
#define Tree_Head  ((size_t)sizeof(struct treehdr))


struct ISAM {
HFILE Handle;         // handle for opened index file
// Result of locate_index. A value from 0 up is the record's position in the data file, counted
// from zero, because the record is read at hdr_size + SaveKey * rec_size. Select_custno treats -1
// and -2 as failures.
long SaveKey;         // key # of data file
long Curr_Node;       // node number of current key
unsigned int Curr_No; // key number of current key
unsigned int fndfg;   // key found flag
unsigned int begfg;   // 1st record flag
unsigned int endfg;   // last record flag
unsigned char sign;   // field type
unsigned char Trash;  // data trash flag
};
typedef struct ISAM *IPtr;
#define ISiz  ((size_t)sizeof(struct ISAM))


struct DRec {
HFILE File;           // handle for opened data file
unsigned char Flag;   // file status
unsigned char keyList[TREEPLUS][max_col]; // index & data file names
unsigned char Fld_Type; // field type
HFILE locked;         // file descriptor/locker
};
typedef struct DRec *DPtr;
#define DSiz  ((size_t)sizeof(struct DRec))


typedef struct {
// The character members add up to 32 bytes (12 + 1 + 4 + 1 + 14), so fld_len starts at offset 32
// without padding and the whole descriptor takes 48 bytes with 4-byte integers.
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
HFILE handle,*dbt_handle;
char read_write;
char dbf_type;
int error;
unsigned long num_recs;
unsigned long f_offset;
unsigned int hdr_size;
unsigned int rec_size;
unsigned int num_flds;
char *record;
char *dbt_rec;
char del_flag;
char mlv_flag;
char raw_hdr[32];
// A pointer to an array of pointers to descriptors, so field n is reached as (*fields)[n].
fld_des *(*fields)[];
};
#define HSiz  ((size_t)sizeof(struct dfile))


extern INT cxClient,cyClient,cxChar,cyChar,cyDesc,
xCursor,yCursor,xMax,yMax;
extern int errcde,FPT,cur_row,cur_col,blink,AUTO,
k_cnt,last_ln,TARGET;
extern long slot;
extern RECTL extern_rcl;
extern long savenodeads,savecurnoads,savenoads;


static unsigned char *getnode,*saveof;


extern char fmname[max_col]; // form file name
extern char indexKey[max_col-1]; // indexkey


// Korvane and RDBMS are used in parallel: the same slot number in both describes one index file,
// its header in the first and its handle and current key in the second. CurDat and CurDHdr pair up
// the same way for a data file. This program uses slot 0 of each.
extern INDEX Korvane[_NFILE];
extern struct ISAM RDBMS[_NFILE];
extern struct DRec CurDat[MXFILS];
extern struct dfile CurDHdr[MXFILS];
extern AVL_TREE *B_tree;


extern void Beep(void);
extern void init_pair(LONG fore,LONG back);
extern void wmove(HWND hwnd,int row,int col);
extern void mvaddch(HWND hwnd,int row,int col,char ch);
extern void mvaddstr(HWND hwnd,int row,int col,char *lpstring);
extern void mvprintw(HWND hwnd,int row,int col,char *format,...);
extern void fill_area(HWND hwnd,int from_row,int to_row,int from_col,int to_col);
extern void clear(HWND hwnd);
extern void clrhdln(HWND hwnd);
extern void clrmes(HWND hwnd);
extern void dspClock(HWND hwnd,int flg);
extern void hom_cur(HWND hwnd);
extern void cur_up(HWND hwnd);
extern void cur_dwn(HWND hwnd);
extern void cur_lft(HWND hwnd);
extern void cur_rgt(HWND hwnd);
extern void nxt_cur(HWND hwnd);
extern void spc_bar(HWND hwnd);
extern void tab_hor(HWND hwnd);
extern void del_lne(HWND hwnd);
extern BOOL ImfQueryFonts(HPS hps);
extern LONG toCreateLogFont(HPS hps,LONG lLcid,INT idFace,
                            INT idSize,USHORT fsSelection);
extern VOID GetCharXY(HPS hps,INT *pcxChar,INT *pcyChar,INT *pcyDesc);
extern void which_cyan(HWND hwnd,char chr);
extern int initTree(void);
extern int fread_(AVL_TREE *avl_tree,HFILE fd);
extern long locate_index(int fdcnt,unsigned char *buf1_ptr);
extern long to_next(int target,int frmno);
extern int form_rd(HWND hwnd);
extern APIRET lock(HFILE __handle,long __offset,long __nbytes);
extern APIRET unlock(HFILE __handle,long __offset,long __nbytes);
char *containerTOpublic_buf(int cell_no);
char *public_bufTOcontainer(int cell_no);


// Data structure of Form # 01- \CUSTOMER
struct {
// The record is read straight over this structure. Both members are character arrays, so there is
// no padding: number is bytes 0 to 5 of the record and field_2 is bytes 6 to 25. Neither has room
// set aside for a terminating zero.
char number[6];       // dbuf(5,18) - for (row=5,col=18,i=0;buf(row,col) == 0x1c;col++,i++)
char field_2[20];     // dbuf(7,18) - for (row=7,col=18,i=0;buf(row,col) == 0x19;col++,i++)
} customer;


char public_buffer[128];


 
// Moves customer.field_2 to dbuf(7,18).

void customer_field_2TOdbuf(HWND hwnd)
{
int row,col,i;
// Runs by count, not to a terminator, because field_2 may fill all 20 bytes. It covers columns 18
// to 37 of row 7. Each character goes into the data buffer first and is drawn from there, so
// screen and buffer agree.
for (row=7,col=18,i=0;i < 20;col++,i++) {
dbuf(row,col) = customer.field_2[i];
// display column of data

mvaddch(hwnd,row,col,dbuf(row,col));
}
}


// Loads Form # 01-.

int load_form_1(HWND hwnd)
{
// form_rd is passed nothing but the window, so FPT and the form's name are set in globals before
// the call. Clearing all 79 bytes first leaves no tail of a longer earlier name. The caller gets
// errcde, not the return value of form_rd.
FPT = 0;
memset(fmname,'\0',max_col);
strcpy(fmname, "SHOP.FRM");
WinShowCursor(hwnd,FALSE);
form_rd(hwnd);
return errcde;
}


// Field entry box # 1

void sql_customer_number(HWND hwnd)
{
int i,row,col;
row = 5;
col = 10;
init_pair(CLR_WHITE,CLR_BLACK);
// Draws the shadow first. The pink box that follows is shifted one row up and one column left, so
// row 9 and column 36 stay black, and the hint text sits in that black row.
fill_area(hwnd,5,9,10,36);
mvaddstr(hwnd,9,12,"Click left mouse button 1");
init_pair(CLR_BLACK,CLR_PINK);
fill_area(hwnd,4,8,9,35);
init_pair(CLR_DARKBLUE,CLR_PINK);
mvaddstr(hwnd,row,col,"SELECT  customer_number");
// The entry field starts at row 7, column 18. These globals also tell number_indexKey and the
// keyboard code where the field is.
cur_row=row+2;
cur_col=col+8;
mvaddstr(hwnd,cur_row,col+2,"FROM");
init_pair(CLR_BLACK,CLR_CYAN);
for (i=0;i < 6;i++) {
// The 0x1c in the type buffer marks a cell as part of this field, and number_indexKey copies for
// as long as it finds that mark. The data cells start as blanks, so an untouched field yields six
// spaces and not an empty key.
buf(cur_row,(cur_col+i)) = 0x1c;
dbuf(cur_row,(cur_col+i)) = ' ';
mvaddch(hwnd,cur_row,cur_col+i,' ');
} // i++
// After the loop i is 6, so this end mark lands in column 24, just past the last cell. WM_CHAR
// looks one cell ahead for 0x15 to keep the cursor from leaving the field.
dbuf(cur_row,(cur_col+i)) = 0x15;
blink=TRUE; // protected mode
}


// Move field entry box # 1 to indexKey

void number_indexKey(HWND hwnd)
{
int col;
// The copy starts at cur_col, so the cursor has to be on the field's first cell before the loop;
// otherwise the key would lose its leading characters.
hom_cur(hwnd);
for (col=cur_col;buf(cur_row,col) == 0x1c;col++)
indexKey[col-cur_col] = dbuf(cur_row,col);
// col has stopped on the first unmarked cell, so for the six-cell field the zero goes to
// indexKey[6]. Trailing blanks are kept as part of the key.
indexKey[col-cur_col] = '\0';
}


// SELECT (unique key-record) FROM custno.idx

int Select_custno(HWND hwnd)
{
APIRET rc;
ULONG Local,dbRead;
extern int open_custno(void);
extern int open_customer(void);
// Open an index file

open_custno();
// SELECT DISTINCT

RDBMS[0].SaveKey = locate_index(0,indexKey);
// -1 reports a failed index read and -2, tested further down, a key that is not in the index. Both
// have to be ruled out before SaveKey goes into the offset calculation, where a negative number
// would point before the first record.
if (RDBMS[0].SaveKey == -1L) {
ioerr:
WinMessageBox(HWND_DESKTOP,hwnd,"Disk I/O error.",
              "CUSTNO.IDX",0,MB_OK | MB_ERROR);
return -1;
}
// The node is remembered before the test for a missing key, so it is kept for a failed search as
// well. The key number within the node is saved just for a hit.
savenodeads = RDBMS[0].Curr_Node;
if (RDBMS[0].SaveKey == -2L) {
WinMessageBox(HWND_DESKTOP,hwnd,
              "Key record could not be found.",
              indexKey,0,
              MB_OK | MB_ERROR);
return -1;
}
savecurnoads = RDBMS[0].Curr_No;
// Has to come before the seek, because the record's offset is computed from the header and record
// sizes that this call loads.
open_customer();
// Locate .dbf record.

rc = DosSetFilePtr(CurDat[0].File,
                   ((long)(CurDHdr[0].hdr_size+
                   RDBMS[0].SaveKey*CurDHdr[0].rec_size)),
                   FILE_BEGIN,&Local);
// The range covers exactly one record. With a header of 32 bytes, records of 26 and SaveKey 3, it
// starts at 32 + 3 * 26 = 110 and runs for 26 bytes. The file is opened for sharing, so the lock
// guards the record during the read, and the unlock below names the same range.
rc = lock(CurDat[0].locked,
          ((long)(CurDHdr[0].hdr_size+
          RDBMS[0].SaveKey*CurDHdr[0].rec_size)),
          (long)CurDHdr[0].rec_size);
// Read .dbf record.

rc = DosRead(CurDat[0].File,(PVOID)&customer,
             (ULONG)sizeof(customer),&dbRead);
rc = unlock(CurDat[0].locked,
            ((long)(CurDHdr[0].hdr_size+
            RDBMS[0].SaveKey*CurDHdr[0].rec_size)),
            (long)CurDHdr[0].rec_size);
customer_field_2TOdbuf(hwnd);
mvprintw(hwnd,19,4,"Record %ld of %lu",RDBMS[0].SaveKey,CurDHdr[0].num_recs);
return 0;
}


// Opens data file : customer.dbf

int open_customer(void)
{
ULONG Local,Action,dbRead;
APIRET rc;
int nbytes;
char mark[3];
// FILE_OPEN requires the file to exist and does not create it. Deny-none sharing lets other
// processes have it open too, which is why the header is locked while it is read. errcde tells the
// steps apart: -1 open, -2 seek, -3 lock, -4 unlock, -5 read.
rc = DosOpen("CUSTOMER.DBF",
             &CurDat[0].File,&Action,0,
             FILE_NORMAL,FILE_OPEN,
             OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
             (PEAOP2)NULL);
if (rc != 0)return(errcde = -1);
rc = DosSetFilePtr(CurDat[0].File,0L,FILE_BEGIN,&Local);
if (rc != 0)return(errcde = -2);
CurDat[0].locked = CurDat[0].File;
// 4 + 4 + 2 * 4 = 16 bytes: the type byte and three bytes after it, the record count, then the
// header size and the record size.
nbytes = (long)(sizeof(char)*4+sizeof(unsigned long)+
         sizeof(unsigned int)*2);
rc = lock(CurDat[0].locked,0L,nbytes);
if (rc != 0)return(errcde = -3);
rc = DosRead(CurDat[0].File,
             (PVOID)&CurDHdr[0].dbf_type,
             (ULONG)sizeof(char),&dbRead);
if (rc != 0) {
dbulk:
// A failed read jumps here, so that the pointer is rewound and the header lock released before -5
// is returned.
rc = DosSetFilePtr(CurDat[0].File,0L,FILE_BEGIN,&Local);
if (rc != 0)return(errcde = -2);
rc = unlock(CurDat[0].locked,0L,nbytes);
if (rc != 0)return(errcde = -4);
return(errcde = -5);
}
// These three bytes are not used afterwards. Reading them moves the file pointer to offset 4,
// where the record count starts; the reads that follow depend on this order.
rc = DosRead(CurDat[0].File,
             (PVOID)mark,
             (ULONG)sizeof(mark),&dbRead);
if (rc != 0)goto dbulk;
rc = DosRead(CurDat[0].File,
             (PVOID)&CurDHdr[0].num_recs,
             (ULONG)sizeof(unsigned long),&dbRead);
if (rc != 0)goto dbulk;
rc = DosRead(CurDat[0].File,
             (PVOID)&CurDHdr[0].hdr_size,
             (ULONG)sizeof(unsigned int),&dbRead);
if (rc != 0)goto dbulk;
rc = DosRead(CurDat[0].File,
             (PVOID)&CurDHdr[0].rec_size,
             (ULONG)sizeof(unsigned int),&dbRead);
if (rc != 0)goto dbulk;
rc = DosSetFilePtr(CurDat[0].File,0L,FILE_BEGIN,&Local);
if (rc != 0)return(errcde = -2);
rc = unlock(CurDat[0].locked,0L,nbytes);
if (rc != 0)return(errcde = -4);
return(errcde = 0);
}


// Opens index file : custno.idx

int open_custno(void)
{
ULONG Local,dbRead,Action;
APIRET rc;
int fd;
// Works like open_customer, with the same error codes, but fills slot 0 of the index tables. It
// has to run before locate_index is called for that slot.
rc = DosOpen("CUSTNO.IDX",
             &RDBMS[0].Handle,
             &Action,0,FILE_NORMAL,FILE_OPEN,
             OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,(PEAOP2)NULL);
if (rc != 0)return(errcde = -1);
rc = DosSetFilePtr(RDBMS[0].Handle,0L,FILE_BEGIN,&Local);
if (rc != 0)return(errcde = -2);
Korvane[0].locked = RDBMS[0].Handle;
rc = lock(Korvane[0].locked,0L,(long)Tree_Head);
if (rc != 0)return(errcde = -3);
// Steps over the stored copy of the locked field. The seven reads below then follow the member
// order of INDEX, so reordering the structure alone does not change what is read from the file.
rc = DosRead(RDBMS[0].Handle,(PVOID)&fd,(ULONG)sizeof(int),&dbRead);
if (rc != 0) {
rdulk:
// Shared exit for a failed header read: rewind, release the 32-byte lock, then return -5.
rc = DosSetFilePtr(RDBMS[0].Handle,0L,FILE_BEGIN,&Local);
if (rc != 0)return(errcde = -2);
rc = unlock(Korvane[0].locked,0L,(long)Tree_Head);
if (rc != 0)return(errcde = -4);
return(errcde = -5);
}
rc = DosRead(RDBMS[0].Handle,(PVOID)&Korvane[0].Root,
             (ULONG)sizeof(long),&dbRead);
if (rc != 0)goto rdulk;
rc = DosRead(RDBMS[0].Handle,(PVOID)&Korvane[0].Key_Len,
             (ULONG)sizeof(unsigned int),&dbRead);
if (rc != 0)goto rdulk;
rc = DosRead(RDBMS[0].Handle,(PVOID)&Korvane[0].Max_Obj,
             (ULONG)sizeof(unsigned int),&dbRead);
if (rc != 0)goto rdulk;
rc = DosRead(RDBMS[0].Handle,(PVOID)&Korvane[0].Nxt_Node,
             (ULONG)sizeof(long),&dbRead);
if (rc != 0)goto rdulk;
rc = DosRead(RDBMS[0].Handle,(PVOID)&Korvane[0].End_Node,
             (ULONG)sizeof(long),&dbRead);
if (rc != 0)goto rdulk;
rc = DosRead(RDBMS[0].Handle,(PVOID)&Korvane[0].L_Justified,
             (ULONG)sizeof(long),&dbRead);
if (rc != 0)goto rdulk;
rc = DosRead(RDBMS[0].Handle,(PVOID)&Korvane[0].R_Justified,
             (ULONG)sizeof(long),&dbRead);
if (rc != 0)goto rdulk;
TARGET = 0;  // an array index no. or a field no.
return(errcde=0);
}


// The record layouts of the index and data files as the program sees them:
// 4-byte longs and handles, a node of BUFSIZ bytes, a header of 32.

_Static_assert(sizeof(long) == 4 && sizeof(HFILE) == 4, "32-bit ABI");
_Static_assert(BUFSIZ == 4096, "BUFSIZ of the program's stdio.h");
// If this fails, the head fields and the buffer no longer add up to one block.
_Static_assert(sizeof(AVL_TREE) == 4096, "one index node");
_Static_assert(offsetof(AVL_TREE,buffer) == 24, "node head");
_Static_assert(Tree_Head == 32, "index header");
_Static_assert(offsetof(INDEX,R_Justified) == 28, "index header fields");
// The structure in memory is not an image of the file: the count is at offset 4 on disk but at 16
// here, and the record size is at 12 on disk but at 28 here. That is why open_customer reads the
// header field by field.
_Static_assert(offsetof(struct dfile,num_recs) == 16 && offsetof(struct dfile,rec_size) == 28,
               "data file header fields");


// Presentation Manager Program Main Body

int main(int argc,CHAR *argv[])
{
QMSG qMsg;
// Holds seven characters and a terminating zero. WinLoadString is told this size, so a longer
// title is cut short.
CHAR szWindowINTERNAL_WINTitle[8];
// Each Presentation Manager step needs the one before it: the anchor block, then the message
// queue, then windows. A failed step returns its own negative code.
hAB = WinInitialize(0);
if (hAB == NULLHANDLE)return (-3);
hMQ = WinCreateMsgQueue(hAB,0);
if (hMQ == NULLHANDLE)return (-4);
hWndDeskTop = WinQueryDesktopWindow(hAB,NULLHANDLE);
if (hWndDeskTop == NULLHANDLE)return (-5);
kwInitCURSES(hWndDeskTop,argc,argv);
WinLoadString(hAB,
              hModCURSES,
              IDS_APP_NAME,
              sizeof(szAppName),
              szAppName);
if (kwRegisterClasses() == FALSE)return (-8);
WinLoadString(hAB,
              hModCURSES,
              IDS_WINDOWINTERNAL_WIN_TITLE,
              sizeof(szWindowINTERNAL_WINTitle),
              szWindowINTERNAL_WINTitle);
// Position and size are passed as zeros because FCF_SHELLPOSITION leaves both to the shell.
hWndWindowINTERNAL_WIN = kwCreateWindow(HWND_DESKTOP,
                                        HWND_DESKTOP,
                                        (PVOID)&hWndDeskTop,
                                        szAppName,
                                        szWindowINTERNAL_WINTitle,
                                        FCF_TITLEBAR     |
                                        FCF_SYSMENU      |
                                        FCF_MINBUTTON    |
                                        FCF_MAXBUTTON    |
                                        FCF_SIZEBORDER   |
                                        FCF_MENU         |
                                        FCF_ACCELTABLE   |
                                        FCF_SHELLPOSITION|
                                        FCF_TASKLIST,
                                        0L,
                                        0,0,
                                        0,0,
                                        ID_WINDOWINTERNAL_WIN,
                                        SWP_SHOW);
if (hWndWindowINTERNAL_WIN == NULLHANDLE)return (FALSE);
// WinGetMsg returns FALSE when it takes WM_QUIT from the queue, which ends the loop. The teardown
// then goes in reverse order: window, queue, anchor block.
while (WinGetMsg(hAB,&qMsg,0,0,0))
WinDispatchMsg(hAB,&qMsg);
WinDestroyWindow(*phWndMain);
hWndWindowINTERNAL_WIN = NULLHANDLE;
WinDestroyMsgQueue(hMQ);
WinTerminate(hAB);
kwFreeCURSESDataObjects(pDataObjectTable);
return (NO_ERROR);
}


// Window message Procedure for object: WindowINTERNAL_WIN

MRESULT EXPENTRY WindowINTERNAL_WINWndProc(HWND hwnd,
                                           ULONG msg,
                                           MPARAM Param1,
                                           MPARAM Param2)
{
APIRET rc;
ULONG Local,dbRead;
HPS hps;
RECTL rcl;
BOOL fProcessed;
POINTL ptl;
int i,iRep;
MRESULT DefResult = 0;
static COLOR colBackground[] = {0xFFFFFFL,0xC0C0C0L,0x808080L,
                                0x404040L,0x000000L
                               };
static INT iCurrentBackground = IDM_WHITE;
// The block stored in the window's QWL_USER word. It may be NULL, so WM_DESTROY tests it before
// use.
PWINDOWINTERNAL_WINTYPE pWindowINTERNAL_WINData = (PWINDOWINTERNAL_WINTYPE)WinQueryWindowPtr(hwnd,QWL_USER);
switch (msg)
{
case WM_CREATE:
{
WinWindowFromID(WinQueryWindow(hwnd,QW_PARENT),FID_MENU);
hps = WinGetPS(hwnd);
ImfQueryFonts(hps);
if (!toCreateLogFont(hps,LCID_FIXEDFONT,FONTFACE_MONO,
                     FONTSIZE_10,0))
{
// The presentation space is given back before the message box opens. Returning 1 from WM_CREATE
// then stops the window from being created.
WinReleasePS(hps);
WinMessageBox(HWND_DESKTOP,HWND_DESKTOP,
"Cannot find the System Monospaced font.",
szClientClass,0,MB_OK | MB_ERROR);
return MRFROMSHORT(1);
}
GpiSetCharSet(hps,LCID_FIXEDFONT);
// WM_SIZE divides by these cell sizes, so they have to be set while the window is being created.
GetCharXY(hps,&cxChar,&cyChar,&cyDesc);
// The default font is selected again first, because a font cannot be deleted while it is the
// current one.
GpiSetCharSet(hps,LCID_DEFAULT);
GpiDeleteSetId(hps,LCID_FIXEDFONT);
WinReleasePS(hps);
} // WM_CREATE
break;


case WM_BUTTON1DOWN: // left mouse button 1
// ******************************

// PROGRAMMERS MAY ADD CODE HERE.

// SQL Example # 1:

if (AUTO == VK_F1) {
// A click completes the query that F1 opened; AUTO carries that fact from one message to the next.
// The key is copied out before the jump because customer_field_2TOdbuf later writes row 7 from
// column 18, over the cells where it was typed.
hom_cur(hwnd);
number_indexKey(hwnd);
goto vkf1;
}
// ******************************

break;


case WM_SIZE:
{
cxClient = SHORT1FROMMP(Param2);
cyClient = SHORT2FROMMP(Param2);
// Turns pixels into character cells and keeps two lines back. With cells of 8 by 16, a client area
// of 640 by 432 gives 80 columns and 27 - 2 = 25 rows, the size WM_PAINT waits for.
xMax = cxClient / cxChar;
yMax = cyClient / cyChar - 2;
if (pBuffer != NULL)free(pBuffer);
// The extra byte keeps the request from being zero when the window is too narrow for one column.
if ((pBuffer = malloc(xMax * yMax + 1)) == NULL)
{
merr: Beep();
WinMessageBox(HWND_DESKTOP,hwnd,"Insufficent window memory.",
              szClientClass,0,MB_CANCEL | MB_ERROR);
// Zero sizes make WM_CHAR ignore the keyboard.
xMax = yMax = 0;
}
else {
for (i=0;i < xMax * yMax;i++)
GAUSS(i,0) = ' ';
xCursor = 0;
yCursor = 0;
}
// Allocate buffers

if ((wbuf = (char *)malloc(max_row * max_col)) == NULL)
goto merr;
// The type, data and spare buffers have the fixed size 24 * 79 = 1896, whatever the window size,
// because buf, dbuf and spare use max_col as their stride.
if ((wdbuf = (char *)malloc(max_row * max_col)) == NULL)
goto merr;
if ((temp_buffer = (char *)malloc(max_row * max_col)) == NULL)
goto merr;
if (hwnd == WinQueryFocus(HWND_DESKTOP))
{
// The cursor is rebuilt when this window has the focus. Window coordinates start at the lower
// left, so cyClient - cyChar is the top line.
xhow: WinDestroyCursor(hwnd);
// Create cursor

WinCreateCursor(hwnd,0,cyClient - cyChar,cxChar,cyChar,
                CURSOR_FRAME,&rcl);
WinShowCursor(hwnd,xMax > 0 && yMax > 0);
extern_rcl = rcl;
}
} // WM_SIZE
break;


case WM_CHAR:
if (xMax == 0 || yMax == 0)goto b1;
// Each key press also sends a message on release, which would otherwise count as a second stroke.
// CHARMSG reads the parameters stored after msg, so it has to be given the address of the
// parameter itself, not of a copy.
if (CHARMSG(&msg)->fs & KC_KEYUP)goto b1;
if (CHARMSG(&msg)->fs & KC_INVALIDCHAR)goto b1;
for (iRep=0;iRep < CHARMSG(&msg)->cRepeat;iRep++)
{
// This flag passes a key down the three stages of the loop: the first virtual-key switch, the
// character branch and the second switch. A default case clears it again so that the next stage
// gets a look at the key.
fProcessed = FALSE;
ptl.x = xCursor * cxChar;
ptl.y = cyClient - cyChar * (yCursor + 1) + cyDesc;
// Process some virtual keys

if (CHARMSG(&msg)->fs & KC_VIRTUALKEY)
{
fProcessed = TRUE;
switch (CHARMSG(&msg)->vkey)
{
case VK_ESC:        // Escape

if (blink >= 0)
{
clrhdln(hwnd);
WinShowCursor(hwnd,TRUE);
Beep();
goto b2;
} // blink >= 0
break;
case VK_F1:         // Ctrl-F1 or Alt-F1

if (blink >= 0) {
// ******************************

// PROGRAMMERS MAY ADD CODE HERE.

// SQL Example # 1:

sql_customer_number(hwnd);
// F1 just draws the entry box and leaves this note for WM_BUTTON1DOWN. The jump skips the two
// calls below, which wait until the key has been typed and the mouse clicked.
AUTO = VK_F1;
goto b1;
// Entered by the jump from WM_BUTTON1DOWN. The form is loaded first because Select_custno then
// puts the record's field on top of it.
vkf1: load_form_1(hwnd);
Select_custno(hwnd);


// ******************************

b1: WinShowCursor(hwnd,FALSE);
// Common exit for keys that are ignored, for the end of a field and for the finished query: the
// cursor goes back to the current cell.
wmove(hwnd,cur_row,cur_col);
WinShowCursor(hwnd,TRUE);
return 0;
} // blink >= 0
break;
default:            // Others
fProcessed = FALSE;
} // CHARMSG(&msg)->fs & KC_VIRTUALKEY
} // iRep++
// Process character keys

if (!fProcessed && ((CHARMSG(&msg)->fs & KC_CHAR) ||
    (CHARMSG(&msg)->fs & KC_DEADKEY)))
{
if (blink >= 0)
{
totext:
// Accepts printable ASCII, from the space to the tilde. Anything else just puts the cursor back.
if ((CHAR)CHARMSG(&msg)->chr >= 0x20 &&
    (CHAR)CHARMSG(&msg)->chr <= 0x7e) {
WinShowCursor(hwnd,FALSE);
which_cyan(hwnd,(CHAR)CHARMSG(&msg)->chr);
// In the six-cell field this holds at column 23, since column 24 carries the end mark. The cursor
// then stays on the last cell instead of moving on.
if (dbuf(cur_row,(cur_col+1)) == 0x15)goto b1;
nxt_cur(hwnd);
WinShowCursor(hwnd,TRUE);
return 0;
} // (CHAR)CHARMSG(&msg)->chr >= 0x20 && <= 0x7e
else
wmove(hwnd,cur_row,cur_col);
return 0;
} // blink >= 0
} // KC_CHAR
// Process remaining virtual keys

if (!fProcessed && CHARMSG(&msg)->fs & KC_VIRTUALKEY)
{
fProcessed = TRUE;
switch (CHARMSG(&msg)->vkey)
{
// Cursor movement keys

case VK_HOME:       // Home key

if (blink >= 0)
{
hom_cur(hwnd);
return 0;
} // blink >= 0
break;
default:            // Others
fProcessed = FALSE;
break;
}
}
}
// CURSOR_SETPOS moves the existing cursor without changing its shape, so width and height are
// passed as 0.
WinCreateCursor(hwnd,cxChar * xCursor,
                cyClient - cyChar * (1 + yCursor),
                0,0,CURSOR_SETPOS,NULL);
return 0;


case WM_PAINT:
hps = WinBeginPaint(hwnd,NULLHANDLE,NULL);
GpiSavePS(hps);
// In RGB mode colour numbers are taken as RGB values, which lets the entries of colBackground be
// used directly as fill colours.
GpiCreateLogColorTable(hps,0L,LCOLF_RGB,0L,0L,NULL);
WinQueryWindowRect(hwnd,&rcl);
WinFillRect(hps,&rcl,
            colBackground[iCurrentBackground - IDM_WHITE]);
if (blink >= 0)return 0;
// blink also serves as the start-up stage: -2 waits for a 61 by 15 window to show the title, -1
// waits for 80 by 25 to set up the main screen, and from 0 up the keyboard is live.
if (blink == -2 && xMax == 61 && yMax == 15)
{
WinShowCursor(hwnd,FALSE);
init_pair(CLR_WHITE,CLR_BLACK);
fill_area(hwnd,6,11,11,51);
// *******************************************************

// PRPGRAMMERS MAY DISPLAY A TITLE HERE. [CALL mvaddstr()]

// *******************************************************

mvaddstr(hwnd,11,15,"Point-and-click at upper-right corner");
// The cyan panel goes one row up and one column left of the black one, which leaves a shadow along
// its lower and right edges.
init_pair(CLR_BLACK,CLR_CYAN);
fill_area(hwnd,5,10,10,50);
blink = -1;
} // blink == -2
if (blink == -1 && xMax == 80 && yMax == 25)
{
WinShowCursor(hwnd,FALSE);
clear(hwnd);
dspClock(hwnd,TRUE);
// Opens the keyboard branches, which test for blink >= 0, and keeps later repaints from running
// this block and initTree again.
blink=0;
// Allocate B-tree buffers

initTree();
} // blink == -1
// -1 brings back the state saved most recently, which is the one saved at the top of this case.
GpiRestorePS(hps,-1L);
GpiSetCharSet(hps,LCID_DEFAULT);
GpiDeleteSetId(hps,LCID_FIXEDFONT);
WinEndPaint(hps);
if (blink >= 0)goto b2;
return 0;
b2: WinShowCursor(hwnd,FALSE);
// Reached after the paint that finishes the start-up, and also by a jump from the Escape key.
hom_cur(hwnd);
WinShowCursor(hwnd,TRUE);
return 0;


case WM_CLOSE:      // Close the window
{
// The default handling of WM_CLOSE posts WM_QUIT, which ends the message loop in main.
DefResult = WinDefWindowProc(hwnd,msg,Param1,Param2);
return (DefResult);
} // WM_CLOSE


case WM_DESTROY:
{
if (pBuffer != NULL)free(pBuffer);
if (wbuf != NULL)free(wbuf);
if (wdbuf != NULL)free(wdbuf);
if (pWindowINTERNAL_WINData != NULL)
{
if (pWindowINTERNAL_WINData->fTransferBuffer == FALSE)
kwFreeMemory((PVOID)pWindowINTERNAL_WINData);
}
DefResult = WinDefWindowProc(hwnd,msg,Param1,Param2);
return (DefResult);
} // WM_DESTROY


default:
{
DefResult = WinDefWindowProc(hwnd,msg,Param1,Param2);
return (DefResult);
}
} // switch (Message)
return ((MRESULT)FALSE);
} // WindowINTERNAL_WINWndProc


// ************************** THE END **************************

// A hand-written program in the form of part's output, for the tests of
// scripts/build-program.
