/* Window services: message queue and loop, frame and client windows,
 * dialogs, message boxes, menus, the text cursor, presentation spaces for
 * painting, the alarm. The desktop is a matrix of character cells of 8 by 16
 * pixels; window coordinates are pixels with the origin at the bottom left.
 * Compiles as C99 and as C++. */
#pragma once

#include "os2def.h"

KV_EXTERN_C_BEGIN

typedef ULONG ERRORID;
typedef LONG COLOR;

/* Special window handles. */
#define HWND_DESKTOP ((HWND)1)
/* These handle values are plain small numbers, so a real window must never get a handle from 1 to
   4. HWND_TOP and HWND_BOTTOM stand for places in the stacking order and go where hwndInsertBehind
   is asked for. */
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

/* Queue message. */
typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

/* Window messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0003
#define WM_SHOW 0x0004
#define WM_MOVE 0x0005
#define WM_SIZE 0x0006
#define WM_ACTIVATE 0x0007
#define WM_SETFOCUS 0x0008
#define WM_PAINT 0x0009
#define WM_CLOSE 0x000A
#define WM_QUIT 0x000B
#define WM_COMMAND 0x0010
#define WM_SYSCOMMAND 0x0011
#define WM_CONTROL 0x0012
#define WM_INITDLG 0x0013
#define WM_HELP 0x0014
#define WM_TIMER 0x0015
#define WM_MINMAXFRAME 0x0016
#define WM_SETWINDOWPARAMS 0x0017
#define WM_QUERYWINDOWPARAMS 0x0018
#define WM_CHAR 0x0020
#define WM_MOUSEMOVE 0x0030
#define WM_BUTTON1DOWN 0x0031
#define WM_BUTTON1UP 0x0032
#define WM_BUTTON1DBLCLK 0x0033
#define WM_BUTTON2DOWN 0x0034
#define WM_BUTTON2UP 0x0035
#define WM_BUTTON2DBLCLK 0x0036
#define WM_BUTTON3DOWN 0x0037
#define WM_BUTTON3UP 0x0038
#define WM_BUTTON3DBLCLK 0x0039
/* A program numbers its own messages from here up. The control messages further down (BM_ from
   0x0120, EM_ from 0x0140, MM_ from 0x0184) stay below this value, so a new one must too, or it
   would collide with a program's private messages. */
#define WM_USER 0x1000

/* WM_CHAR: mp1 = flags (low word), repeat count (third byte), scan code
 * (high byte); mp2 = character (low word), virtual key (high word). */
#define KC_NONE 0x0000
/* These are bits and combine: Ctrl with a character gives KC_CHAR | KC_CTRL = 0x0011. Test the bit
   that says a field is valid before reading that field, and KC_KEYUP to tell a release from a
   press. */
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE 0x1000
#define KC_INVALIDCHAR 0x2000

/* The fields of a WM_CHAR message, as CHARMSG(&msg) yields them inside the
 * window procedure that is handling the message. */
typedef struct _CHRMSG {
  /* The members follow the packing of mp1 and mp2 from the lowest bits up. An mp1 of 0x1E010001
     gives fs 0x0001, cRepeat 1 and scancode 0x1E; an mp2 of 0x00200000 gives chr 0 and vkey 0x20,
     which is VK_F1. */
  USHORT fs;
  UCHAR cRepeat;
  UCHAR scancode;
  USHORT chr;
  USHORT vkey;
} CHRMSG, *PCHRMSG;

/* The fields of a mouse message, as MOUSEMSG(&msg) yields them. */
typedef struct _MSEMSG {
  /* The coordinates are signed, so a packed 0xFFFF reads as -1, a point just left of or below the
     window's origin. */
  SHORT x;
  SHORT y;
  USHORT codeHitTest;
  USHORT fsInp;
} MSEMSG, *PMSEMSG;

/* The decoded parameters of the message now being handled by a window
 * procedure on this thread (the innermost one when sends nest). */
PCHRMSG APIENTRY kvCurrentCharMsg(void);
PMSEMSG APIENTRY kvCurrentMouseMsg(void);
/* The argument is dropped without being evaluated. Passing the address of a saved message
   therefore does not select that message: the fields are those of the one the thread is handling
   now. */
#define CHARMSG(pmsg) (kvCurrentCharMsg())
#define MOUSEMSG(pmsg) (kvCurrentMouseMsg())

/* Virtual keys. */
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
/* The function keys are consecutive, so key n is VK_F1 + n - 1: F10 is 0x20 + 9 = 0x29. */
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B
/* An alias and not a key of its own; a switch with cases for both VK_MENU and VK_F10 does not
   compile. */
#define VK_MENU VK_F10

/* Mouse messages: mp1 = x, y in window pixels (origin bottom left);
 * mp2 = hit-test code (low word), KC_* flags (high word). */

/* Window styles. */
#define WS_VISIBLE 0x80000000UL
/* The WS_ bits lie in the high word. The low word is left to each window class, which is why BS_,
   ES_, SS_ and FS_ values may overlap one another but can be combined with any WS_ bit. */
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

/* Class styles. */
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
/* From here on the values equal the WS_ bits of the same name, so class and window styles can be
   merged with a plain OR. Change one and its partner must change too. */
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

/* Frame creation flags. */
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
/* The sum of title bar, system menu, menu, size border and both buttons (0x003F), shell position
   and task list (0x0C00), icon and accelerator table (0xC000). Menu, icon and table come from
   resources; a program without them clears those bits, which leaves 0x0C3B. */
#define FCF_STANDARD 0x0000CC3FUL

/* Frame styles. */
#define FS_ICON 0x00000001UL
/* Not interchangeable with the FCF_ flags, though the names match: FS_ICON is 0x0001, which as a
   creation flag means FCF_TITLEBAR. */
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL

/* Frame creation data for WinCreateWindow(WC_FRAME). */
typedef struct _FRAMECDATA {
  /* Holds sizeof(FRAMECDATA). Alignment may leave a gap before flCreateFlags, so a sum of the
     member sizes can come out too small. */
  USHORT cb;
  ULONG flCreateFlags;
  USHORT hmodResources;
  /* Narrower than the ULONG idResources of WinCreateStdWindow: an id above 0xFFFF does not fit,
     and 0x10001 would arrive as 1. */
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

/* Frame control ids. */
#define FID_SYSMENU 0x8002
/* Child window ids, used with WinWindowFromID to get from a frame to its parts. Some equal SC_
   values (0x8002 is also SC_MINIMIZE), which does no harm as long as ids and commands are not
   compared with each other. */
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

/* Preregistered window classes (WinQueryClassName returns these texts). */
#define WC_FRAME ((PCSZ) "#1")
#define WC_COMBOBOX ((PCSZ) "#2")
#define WC_BUTTON ((PCSZ) "#3")
#define WC_MENU ((PCSZ) "#4")
#define WC_STATIC ((PCSZ) "#5")
#define WC_ENTRYFIELD ((PCSZ) "#6")
#define WC_LISTBOX ((PCSZ) "#7")
#define WC_SCROLLBAR ((PCSZ) "#8")
#define WC_TITLEBAR ((PCSZ) "#9")

/* WinQueryWindow. */
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
/* Owner and parent are separate relations: a window is placed within and clipped to its parent,
   while a control sends its notifications to its owner. */
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

/* Window words (byte offsets; these are the reserved ones). */
#define QWL_USER 0
#define QWS_ID (-1)
/* The negative indexes are selectors and not offsets, since they are only 1 apart. Offsets from 0
   up address the bytes reserved by cbWindowData at registration; a pointer stored at 0 fills
   sizeof(PVOID) bytes, so with 8-byte pointers the next free offset is 8. */
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)

/* Window positioning. */
typedef struct _SWP {
  ULONG fl;
  /* The order is the reverse of the WinSetWindowPos arguments: cy before cx and y before x. An
     initializer { SWP_SIZE, 100, 200 } asks for a height of 100 and a width of 200. */
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

/* The flags say which values count: cx and cy with SWP_SIZE, x and y with SWP_MOVE,
   hwndInsertBehind with SWP_ZORDER. */
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

/* System commands (WM_SYSCOMMAND, mp1 low word). */
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008
#define SC_SYSMENU 0x800A
#define SC_APPMENU 0x800B

/* Sources of WM_COMMAND (mp2 low word; the high word is TRUE when the
 * mouse caused it). */
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG 4
#define CMDSRC_FILEDLG 5

/* System values. */
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CURSORRATE 9
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CYTITLEBAR 30
#define SV_CYMENU 31
#define SV_CXBORDER 32
#define SV_CYBORDER 33
#define SV_CXDLGFRAME 34
#define SV_CYDLGFRAME 35
#define SV_CXMINMAXBUTTON 36
#define SV_CYMINMAXBUTTON 37
#define SV_CXFULLSCREEN 40
#define SV_CYFULLSCREEN 41
#define SV_CMOUSEBUTTONS 45
#define SV_CXCHAR 50
#define SV_CYCHAR 51

/* Alarms. */
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2

/* Text cursor. */
#define CURSOR_SOLID 0x0000
#define CURSOR_HALFTONE 0x0001
#define CURSOR_FRAME 0x0002
#define CURSOR_FLASH 0x0004
/* Moves the cursor that exists already; WinCreateCursor then takes only the position from its
   arguments and leaves size and style as they were. */
#define CURSOR_SETPOS 0x8000

typedef struct _CURSORINFO {
  HWND hwnd;
  LONG x;
  LONG y;
  LONG cx;
  LONG cy;
  ULONG fs;
  RECTL rclClip;
} CURSORINFO, *PCURSORINFO;

/* WinPeekMsg. */
#define PM_REMOVE 0x0001
/* Zero, so it is what a call gets without PM_REMOVE. The message stays queued, and a loop that
   only peeks meets the same one again. */
#define PM_NOREMOVE 0x0000

/* Message boxes: buttons (low nibble), icon, default button, modality. */
#define MB_OK 0x0000
/* Buttons and icons are numbers within their nibble and not bits, so take one of each: MB_OKCANCEL
   | MB_RETRYCANCEL is 3, which means MB_ABORTRETRYIGNORE. A valid mix is MB_YESNO |
   MB_ICONQUESTION | MB_DEFBUTTON2 = 0x0114. */
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_ICONHAND
#define MB_ERROR MB_CRITICAL
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
/* The result is a ULONG, so this is 65535 and does not equal -1. Compare with the MBID_ values by
   name: cancel and error are both nonzero. */
#define MBID_ERROR 0xFFFF

/* Dialog results and standard ids. */
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

/* Button styles, messages and notifications. */
#define BS_PUSHBUTTON 0x0000
#define BS_CHECKBOX 0x0001
#define BS_AUTOCHECKBOX 0x0002
#define BS_RADIOBUTTON 0x0003
#define BS_AUTORADIOBUTTON 0x0004
/* Mask with this before comparing, as the kinds are numbers: BS_RADIOBUTTON is 3 and would pass a
   bit test for BS_CHECKBOX, which is 1. */
#define BS_PRIMARYSTYLES 0x000F
#define BS_HELP 0x0100
#define BS_NOPOINTERFOCUS 0x0800
#define BS_DEFAULT 0x0400

#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

/* Entry field styles, messages and notifications. */
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_AUTOSCROLL 0x0004
#define ES_MARGIN 0x0008
#define ES_AUTOTAB 0x0010
#define ES_READONLY 0x0020
#define ES_COMMAND 0x0040
#define ES_UNREADABLE 0x0080

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define EM_SETINSERTMODE 0x014C

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

/* Static control styles. */
#define SS_TEXT 0x0001
#define SS_GROUPBOX 0x0002
#define SS_HALFTONERECT 0x0005
#define SS_FGNDRECT 0x0007

/* Text alignment for static text. */
#define DT_LEFT 0x0000
/* The alignment bits start above the SS_ kinds so that both fit one style: centred text both ways
   is SS_TEXT | DT_CENTER | DT_VCENTER = 0x0501. */
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000

/* Menus. */
#define MIS_TEXT 0x0001
#define MIS_SUBMENU 0x0010
#define MIS_SEPARATOR 0x0004
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIT_END (-1)
#define MM_QUERYITEMCOUNT 0x0184
#define MM_ENDMENUMODE 0x0189
#define MM_STARTMENUMODE 0x0190
#define MM_SELECTITEM 0x0192

/* Accelerator entries (see kv/resources.h for the tables). */
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
/* The flags up to AF_ALT have the same values as their KC_ partners, but from here on they differ:
   0x0040 in a WM_CHAR message is KC_KEYUP, and KC_LONEKEY is 0x0100. Translate this bit before
   matching a key against a table. */
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

typedef struct _ACCEL {
  USHORT fs;
  /* What it holds depends on fs: a character, a virtual key or a scan code. Ctrl+F4 is fs 0x0012
     (AF_VIRTUALKEY | AF_CONTROL) with key 0x23. */
  USHORT key;
  USHORT cmd;
} ACCEL, *PACCEL;

/* Error codes that WinGetLastError reports (severity in the high word). */
#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
/* The PMERR_ codes are the low word alone. An invalid window reported with SEVERITY_ERROR is
   0x00081001, so mask with 0xFFFF before comparing. */
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_NO_MSG_QUEUE 0x1036
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_STRING_PARM 0x100B
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_WINDOW_NOT_CREATED 0x1209
#define PMERR_CLASS_NOT_REGISTERED 0x120A
#define PMERR_INVALID_HPS 0x207F
#define PMERR_INVALID_SETID 0x2085
#define PMERR_INSUFFICIENT_MEMORY 0x203E

/* Anchor block and message queue. */
HAB APIENTRY WinInitialize(ULONG flOptions);
BOOL APIENTRY WinTerminate(HAB hab);
/* Comes after WinInitialize and before the thread creates windows; at the end the queue is
   destroyed before WinTerminate. */
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
/* Returns FALSE when it takes WM_QUIT, which ends the usual loop of WinGetMsg and WinDispatchMsg.
   Zero for both filter bounds lets all messages through. */
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Returns only when the window procedure has answered, so handlers can nest; WinPostMsg queues the
   message and gives no result of the handler. */
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL fCancelAlways);
ERRORID APIENTRY WinGetLastError(HAB hab);
BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);

/* Windows. */
BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                              LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams);
/* Returns the frame and hands back the client through phwndClient. The creation flags go by
   address, so a constant such as FCF_STANDARD must first be put in a variable. */
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG flStyleClient, HMODULE hmod, ULONG idResources,
                                 PHWND phwndClient);
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
/* The buffer size counts the terminating zero, while WinQueryWindowTextLength does not: allow one
   more than that length or the last character is cut. */
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinUpdateWindow(HWND hwnd);

/* Resources of the program (module handle 0; see kv/resources.h). */
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);

/* Dialogs. */
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams);
ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
/* Ends WinProcessDlg with usResult but does not destroy the dialog. After WinLoadDlg the caller
   still has to call WinDestroyWindow; WinDlgBox covers the whole sequence itself. */
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                         PVOID pCreateParams);
MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                             ULONG flStyle);

/* Painting. */
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
/* Painting in answer to WM_PAINT goes through this call and WinEndPaint, because it also marks the
   window's invalid area as valid; WinGetPS does not, and the window would keep being asked to
   paint. */
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL APIENTRY WinEndPaint(HPS hps);
/* The left and bottom edges are filled, the right and top ones are not: a rectangle from (0, 0) to
   (8, 16) covers exactly one character cell. */
BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);

/* Text cursor. */
BOOL APIENTRY WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip);
BOOL APIENTRY WinShowCursor(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinDestroyCursor(HWND hwnd);
BOOL APIENTRY WinQueryCursorInfo(HWND hwndDesktop, PCURSORINFO pCursorInfo);

KV_EXTERN_C_END
