// The text of main and the window procedure. Each group is a run of lines;
// a line starting with "//" is a comment (followed by its empty line), and
// a group that does not end in a comment is followed by two empty lines.
// A slot is three comment lines; a sample section goes between the second
// and the third.
#include "program_body.h"

#include <string_view>

namespace part {
namespace {

// Picks the sample sections slot() inserts: button1 takes two, f1 and f2 one each, and plain none,
// so the programmer finds an empty slot.
enum class Slot { plain, button1, f1, f2 };

// Lays out the generated C text: it tells comments from code, spaces the groups and wraps key
// cases in their blink test. The output and the samples are held by reference, so both must
// outlive the object.
class Body {
 public:
  Body(OutputFile &out, const Samples &samples) : out_(out), samples_(samples) {}

  // Only text that starts with "//" is a comment here; "xCursor = 0; // note" goes out as code.
  // substr(3) drops the "// " before put_comment(), so a comment needs at least three characters:
  // a bare "//" would throw std::out_of_range.
  void line(std::string_view text) {
    ends_in_comment_ = text.starts_with("//");
    if (ends_in_comment_) put_comment(out_, text.substr(3));
    else put_line(out_, text);
  }
  void lines(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) line(t);
  }
  // The closing marker goes through line() after the sample, so a slot leaves ends_in_comment_
  // true whatever section() wrote.
  void slot(Slot kind = Slot::plain) {
    line("// ******************************");
    line("// PROGRAMMERS MAY ADD CODE HERE.");
    switch (kind) {
      case Slot::button1:
        // The unique-key section comes first and the duplicate-key one follows it in the same
        // case, so the generated program runs them in that order.
        section(samples_.button1_unique);
        section(samples_.button1_duplicate);
        break;
      case Slot::f1: section(samples_.f1); break;
      case Slot::f2: section(samples_.f2); break;
      case Slot::plain: break;
    }
    line("// ******************************");
  }
  // A closing comment has already brought its own empty line, so blank lines are added only after
  // code. Clearing the flag means a second call in a row would add them again.
  void end_group() {
    if (!ends_in_comment_) put_blank_lines(out_);
    ends_in_comment_ = false;
  }

  // `case VK_<key>:` padded to column 20, then its comment, a comment
  // line like any other (followed by its empty line).
  void case_label(std::string_view key, std::string_view comment) {
    std::string text = "case VK_" + std::string(key) + ":";
    // "case VK_F1:" has 11 characters and gets 9 spaces; "case VK_BACKSPACE:" has 18 and gets 2. A
    // label of 20 or more would run straight into its comment.
    if (text.size() < 20) text.append(20 - text.size(), ' ');
    // Written character by character, without a line end, so that put_comment() continues on the
    // same line.
    for (char ch : text) out_.put(ch);
    put_comment(out_, comment);
    ends_in_comment_ = true;
  }
  // A key case: the test of blink around the body, then break.
  template <class BodyFn>
  void key_case(std::string_view key, std::string_view comment, BodyFn body, bool brace_on_test = false) {
    case_label(key, comment);
    open_test(brace_on_test);
    // The body runs at once, between the opening and closing of the test, so its output lands
    // inside the braces. It must leave the braces balanced, since close_test() writes exactly one.
    body();
    close_test();
  }
  // Both forms give the same C; the flag only moves the brace. The function keys use the one-line
  // form.
  void open_test(bool brace_on_test = false) {
    if (brace_on_test) {
      line("if (blink >= 0) {");
    } else {
      line("if (blink >= 0)");
      line("{");
    }
  }
  void close_test() {
    // The bodies passed in this file end in a goto or a return, so the generated break is reached
    // when blink is negative: the key is then swallowed without any action.
    line("} // blink >= 0");
    line("break;");
  }

 private:
  // The section's lines as the sample file holds them: each with its line
  // feed, the empty lines after comments included.
  void section(const SampleLines &text) {
    // Uses put_line(), not line(): the sample already holds the empty lines after its comments,
    // and line() would add a second one to each.
    for (const std::string &l : text) put_line(out_, l);
  }

  OutputFile &out_;
  const Samples &samples_;
  // True while the last output is a comment. Code that writes around line() has to set it by hand,
  // as case_label() does.
  bool ends_in_comment_ = false;
};

// Each early setup step returns its own code on failure, -3, -4, -5 or -8, so the exit code tells
// which one stopped. The message loop ends when WinGetMsg returns FALSE on WM_QUIT, and the
// cleanup then goes from window to queue to anchor block.
void write_main(Body &b) {
  b.line("// Presentation Manager Program Main Body");
  b.lines({
      "int main(int argc,CHAR *argv[])",
      "{",
      "QMSG qMsg;",
      "CHAR szWindowINTERNAL_WINTitle[8];",
      "hAB = WinInitialize(0);",
      "if (hAB == NULLHANDLE)return (-3);",
      "hMQ = WinCreateMsgQueue(hAB,0);",
      "if (hMQ == NULLHANDLE)return (-4);",
      "hWndDeskTop = WinQueryDesktopWindow(hAB,NULLHANDLE);",
      "if (hWndDeskTop == NULLHANDLE)return (-5);",
      "kwInitCURSES(hWndDeskTop,argc,argv);",
      "WinLoadString(hAB,",
      "              hModCURSES,",
      "              IDS_APP_NAME,",
      "              sizeof(szAppName),",
      "              szAppName);",
      "if (kwRegisterClasses() == FALSE)return (-8);",
      "WinLoadString(hAB,",
      "              hModCURSES,",
      "              IDS_WINDOWINTERNAL_WIN_TITLE,",
      "              sizeof(szWindowINTERNAL_WINTitle),",
      "              szWindowINTERNAL_WINTitle);",
      "hWndWindowINTERNAL_WIN = kwCreateWindow(HWND_DESKTOP,",
      "                                        HWND_DESKTOP,",
      "                                        (PVOID)&hWndDeskTop,",
      "                                        szAppName,",
      "                                        szWindowINTERNAL_WINTitle,",
      "                                        FCF_TITLEBAR     |",
      "                                        FCF_SYSMENU      |",
      "                                        FCF_MINBUTTON    |",
      "                                        FCF_MAXBUTTON    |",
      "                                        FCF_SIZEBORDER   |",
      "                                        FCF_MENU         |",
      "                                        FCF_ACCELTABLE   |",
      "                                        FCF_SHELLPOSITION|",
      "                                        FCF_TASKLIST,",
      "                                        0L,",
      "                                        0,0,",
      "                                        0,0,",
      "                                        ID_WINDOWINTERNAL_WIN,",
      "                                        SWP_SHOW);",
      "if (hWndWindowINTERNAL_WIN == NULLHANDLE)return (FALSE);",
      "while (WinGetMsg(hAB,&qMsg,0,0,0))",
      "WinDispatchMsg(hAB,&qMsg);",
      "WinDestroyWindow(*phWndMain);",
      "hWndWindowINTERNAL_WIN = NULLHANDLE;",
      "WinDestroyMsgQueue(hMQ);",
      "WinTerminate(hAB);",
      "kwFreeCURSESDataObjects(pDataObjectTable);",
      "return (NO_ERROR);",
      "}",
  });
  b.end_group();
}

// Opens the window procedure and its switch (msg). Neither is closed here: the later writers add
// cases to the same switch, and write_paint_and_rest() writes the two closing braces.
void write_procedure_head(Body &b) {
  b.line("// Window message Procedure for object: WindowINTERNAL_WIN");
  b.lines({
      "MRESULT EXPENTRY WindowINTERNAL_WINWndProc(HWND hwnd,",
      "                                           ULONG msg,",
      "                                           MPARAM Param1,",
      "                                           MPARAM Param2)",
      "{",
      "APIRET rc;",
      "ULONG Local,dbRead;",
      "HPS hps;",
      "RECTL rcl;",
      "BOOL fProcessed;",
      "POINTL ptl;",
      "int i,iRep;",
      "MRESULT DefResult = 0;",
      "static COLOR colBackground[] = {0xFFFFFFL,0xC0C0C0L,0x808080L,",
      "                                0x404040L,0x000000L",
      "                               };",
      "static INT iCurrentBackground = IDM_WHITE;",
      "PWINDOWINTERNAL_WINTYPE pWindowINTERNAL_WINData = (PWINDOWINTERNAL_WINTYPE)WinQueryWindowPtr(hwnd,QWL_USER);",
      // The sample sections and the programmer's code use these; a
      // program without them must still compile without a warning.
      "(void)rc;",
      "(void)Local;",
      "(void)dbRead;",
      "(void)ptl;",
      "switch (msg)",
      "{",
  });
  b.end_group();
  // WM_CREATE measures the character cell with the fixed font, because WM_SIZE divides by cxChar
  // and cyChar. The default set is selected again before GpiDeleteSetId, as a set still in use
  // cannot be deleted. Returning 1 when the font is missing makes the system give up creating the
  // window.
  b.lines({
      "case WM_CREATE:",
      "{",
      "WinWindowFromID(WinQueryWindow(hwnd,QW_PARENT),FID_MENU);",
      "hps = WinGetPS(hwnd);",
      "ImfQueryFonts(hps);",
      "if (!toCreateLogFont(hps,LCID_FIXEDFONT,FONTFACE_MONO,",
      "                     FONTSIZE_10,0))",
      "{",
      "WinReleasePS(hps);",
      "WinMessageBox(HWND_DESKTOP,HWND_DESKTOP,",
      "\"Cannot find the System Monospaced font.\",",
      "szClientClass,0,MB_OK | MB_ERROR);",
      "return MRFROMSHORT(1);",
      "}",
      "GpiSetCharSet(hps,LCID_FIXEDFONT);",
      "GetCharXY(hps,&cxChar,&cyChar,&cyDesc);",
      "GpiSetCharSet(hps,LCID_DEFAULT);",
      "GpiDeleteSetId(hps,LCID_FIXEDFONT);",
      "WinReleasePS(hps);",
      "} // WM_CREATE",
      "break;",
  });
  b.end_group();
  b.line("case WM_BUTTON1DOWN: // left mouse button 1");
  // Only button 1 receives sample code; the slots of buttons 2 and 3 stay empty. The three cases
  // leave the switch by break and so reach the final return of FALSE, not WinDefWindowProc.
  b.slot(Slot::button1);
  b.line("break;");
  b.line("case WM_BUTTON2DOWN: // right mouse button 2");
  b.slot();
  b.line("break;");
  b.line("case WM_BUTTON3DOWN: // right mouse button 3");
  b.slot();
  b.line("break;");
  b.end_group();
}

// After the Open dialog the generated code does goto xhow, a label inside the WM_SIZE case, to
// build the cursor anew without the focus test. The two cases therefore have to stay in one
// function, and renaming the label means changing both.
void write_command_and_size(Body &b) {
  b.lines({
      "case WM_COMMAND:",
      "{",
      "switch (SHORT1FROMMP(Param1))",
      "{",
      "case IDM_WINDOWINTERNAL_WIN_FILE_NEW:",
      "{",
      "// Place User Code to respond to the",
      "// Menu Item Named \"~New\" here.",
      "} // IDM_WINDOWINTERNAL_WIN_FILE_NEW",
      "break;",
      "case IDM_WINDOWINTERNAL_WIN_FILE_OPEN:",
      "{",
      "{",
      "HWND hWndPanel = NULLHANDLE;",
      "DIALOGDATA DialogCtrlData;",
      "DialogCtrlData.cb = sizeof(DIALOGDATA);",
      "DialogCtrlData.pData = &hwnd;",
      "// Load the modal dialog box named \"PanelPATHFILE\"",
      "hWndPanel = WinLoadDlg(HWND_DESKTOP,",
      "                       hwnd,",
      "                       PanelPATHFILEDlgProc,",
      "                       hModCURSES,",
      "                       ID_PANELPATHFILE,",
      "                       &DialogCtrlData);",
      "if (hWndPanel != NULLHANDLE)",
      "{",
      "WinProcessDlg(hWndPanel);",
      "}",
      "}",
      "} // IDM_WINDOWINTERNAL_WIN_FILE_OPEN",
      "goto xhow;",
      "case IDM_WINDOWINTERNAL_WIN_FILE_SAVE:",
      "{",
      "// Place User Code to respond to the",
      "// Menu Item Named \"~Save\" here.",
      "} // IDM_WINDOWINTERNAL_WIN_FILE_SAVE",
      "break;",
      "case IDM_WINDOWINTERNAL_WIN_FILE_SAVE_AS:",
      "{",
      "// Place User Code to respond to the",
      "// Menu Item Named \"Save~ as\" here.",
      "} // IDM_WINDOWINTERNAL_WIN_FILE_SAVE_AS",
      "break;",
      "case IDM_WINDOWINTERNAL_WIN_FILE_EXIT:",
      "{",
      "WinSendMsg(hwnd,WM_CLOSE,0L,0L);",
      "} // IDM_WINDOWINTERNAL_WIN_FILE_EXIT",
      "break;",
      "} // switch SHORT1FROMMP(Param1)",
      "} // WM_COMMAND",
      "break;",
  });
  b.end_group();
  // Turns the client size into a text grid, keeping two rows back: a client 432 high with cyChar
  // 16 gives 27 - 2 = 25 rows. With 80 columns, pBuffer then takes 80 * 25 + 1 = 2001 bytes. A
  // failed allocation sets xMax and yMax to 0, which WM_CHAR tests before it does anything else.
  b.lines({
      "case WM_SIZE:",
      "{",
      "cxClient = SHORT1FROMMP(Param2);",
      "cyClient = SHORT2FROMMP(Param2);",
      "xMax = cxClient / cxChar;",
      "yMax = cyClient / cyChar - 2;",
      "if (pBuffer != NULL)free(pBuffer);",
      "if ((pBuffer = malloc(xMax * yMax + 1)) == NULL)",
      "{",
      "merr: Beep();",
      "WinMessageBox(HWND_DESKTOP,hwnd,\"Insufficent window memory.\",",
      "              szClientClass,0,MB_CANCEL | MB_ERROR);",
      "xMax = yMax = 0;",
      "}",
      "else {",
      "for (i=0;i < xMax * yMax;i++)",
      "GAUSS(i,0) = ' ';",
      "xCursor = 0;",
      "yCursor = 0;",
      "}",
      "// Allocate buffers",
      "if ((wbuf = (char *)malloc(max_row * max_col)) == NULL)",
      "goto merr;",
      "if ((wdbuf = (char *)malloc(max_row * max_col)) == NULL)",
      "goto merr;",
      "if ((temp_buffer = (char *)malloc(max_row * max_col)) == NULL)",
      "goto merr;",
      "if (hwnd == WinQueryFocus(HWND_DESKTOP))",
      "{",
      "xhow: WinDestroyCursor(hwnd);",
      "// Create cursor",
      "WinCreateCursor(hwnd,0,cyClient - cyChar,cxChar,cyChar,",
      "                CURSOR_FRAME,&rcl);",
      "WinShowCursor(hwnd,xMax > 0 && yMax > 0);",
      "extern_rcl = rcl;",
      "}",
      "} // WM_SIZE",
      "break;",
  });
  b.end_group();
}

// The usual way out of a key case. Label b1, written once in the F1 case, hides the cursor, moves
// it to cur_row,cur_col, shows it and returns 0.
void goto_b1(Body &b) { b.line("goto b1;"); }

// Starts the WM_CHAR case and holds the labels b1 and b2 that other cases jump to. A C label is
// unique within its function, so the bodies carrying them may be written only once.
void write_first_keys(Body &b) {
  // The zero test has to come first, since the cursor advance takes remainders by xMax and yMax.
  // On an 80 by 25 grid an invalid composition at column 79, row 24 wraps to column 0, row 0.
  // fProcessed starts TRUE for a virtual key, and the default case takes it back.
  b.lines({
      "case WM_CHAR:",
      "if (xMax == 0 || yMax == 0)goto b1;",
      "if (CHARMSG(&msg)->fs & KC_KEYUP)goto b1;",
      "if (CHARMSG(&msg)->fs & KC_INVALIDCHAR)goto b1;",
      "if (CHARMSG(&msg)->fs & KC_INVALIDCOMP)",
      "{",
      "xCursor = (xCursor + 1) % xMax; // advance cursor",
      "if (xCursor == 0)yCursor = (yCursor + 1) % yMax;",
      "WinAlarm(HWND_DESKTOP,WA_ERROR);",
      "}",
      "for (iRep=0;iRep < CHARMSG(&msg)->cRepeat;iRep++)",
      "{",
      "fProcessed = FALSE;",
      "ptl.x = xCursor * cxChar;",
      "ptl.y = cyClient - cyChar * (yCursor + 1) + cyDesc;",
      "// Process some virtual keys",
      "if (CHARMSG(&msg)->fs & KC_VIRTUALKEY)",
      "{",
      "fProcessed = TRUE;",
      "switch (CHARMSG(&msg)->vkey)",
      "{",
  });
  b.key_case("SHIFT", "Shift", [&] { goto_b1(b); });
  b.key_case("CTRL", "Ctrl", [&] { goto_b1(b); });
  b.key_case("ALT", "Alt", [&] { goto_b1(b); });
  // Label b2 homes the cursor and returns 0. Escape, Delete and the paint that finishes startup
  // jump here, past the slot, so the programmer's Print Screen code does not run for them.
  b.key_case("PRINTSCRN", "Ctrl-Print Screen", [&] {
    b.slot();
    b.lines({"b2: WinShowCursor(hwnd,FALSE);", "hom_cur(hwnd);", "WinShowCursor(hwnd,TRUE);", "return 0;"});
  });
  const auto slot_then_b1 = [&] {
    b.slot();
    goto_b1(b);
  };
  b.key_case("SYSRQ", "Alt-SysRq/Print Screen", slot_then_b1);
  b.key_case("SCRLLOCK", "ScrollLock", slot_then_b1);
  b.key_case("NUMLOCK", "Num Lock", [&] { goto_b1(b); });
  b.key_case("BREAK", "Ctrl-Break/Pause", slot_then_b1);
  b.key_case("PAUSE", "Pause", slot_then_b1);
  b.key_case("ESC", "Escape", [&] { b.lines({"clrhdln(hwnd);", "WinShowCursor(hwnd,TRUE);", "Beep();", "goto b2;"}); });
  b.key_case("SPACE", "Space bar", [&] { b.lines({"spc_bar(hwnd);", "return 0;"}); });
  b.key_case("BACKSPACE", "<- Backspace key", [&] { b.lines({"cur_lft(hwnd);", "return 0;"}); });
  b.key_case("TAB", "->| Tab key", [&] { b.lines({"tab_hor(hwnd);", "return 0;"}); });
  // Written without key_case() because it has no body: the key is ignored whether or not blink is
  // negative.
  b.case_label("BACKTAB", "|<- Backtab (Shift-Tab) key");
  b.line("if (blink >= 0)return 0;");
  b.line("break;");
  // Two labels share one body, which key_case() cannot write, so the pieces are called one by one.
  // The cursor is hidden ahead of the blink test, not inside it.
  b.case_label("ENTER", "Enter key");
  b.case_label("NEWLINE", "Newline key");
  b.line("WinShowCursor(hwnd,FALSE);");
  b.open_test();
  b.lines({"cur_dwn(hwnd);", "return 0;"});
  b.close_test();
  // The slot stands before b1, so the F1 sample falls through into the cursor refresh, while a
  // jump to b1 skips the sample.
  b.key_case(
      "F1", "Ctrl-F1 or Alt-F1",
      [&] {
        b.slot(Slot::f1);
        b.lines({"b1: WinShowCursor(hwnd,FALSE);", "wmove(hwnd,cur_row,cur_col);", "WinShowCursor(hwnd,TRUE);",
                 "return 0;"});
      },
      true);
  b.key_case(
      "F2", "Ctrl-F2 or Alt-F2",
      [&] {
        b.slot(Slot::f2);
        goto_b1(b);
      },
      true);
  b.key_case("F3", "Ctrl-F3 or Alt-F3", slot_then_b1, true);
  // F4 to F12 differ only in number: f = 4 gives "case VK_F4:" with the comment "Ctrl-F4". F3
  // stands apart because its comment names Alt-F3 too.
  for (int f = 4; f <= 12; ++f) {
    const std::string n = std::to_string(f);
    b.key_case("F" + n, "Ctrl-F" + n, slot_then_b1, true);
  }
  // An unknown virtual key resets fProcessed, which lets the character keys and the second switch
  // try it. The two braces close the switch and the KC_VIRTUALKEY test; the repeat loop stays open
  // until write_remaining_keys() closes it.
  b.lines({
      "default:            // Others",
      "fProcessed = FALSE;",
      "} // CHARMSG(&msg)->fs & KC_VIRTUALKEY",
      "} // iRep++",
  });
  b.end_group();
}

// Runs for keys the first switch left unprocessed, and acts once blink is 0 or more. Characters
// 0x20 to 0x7e are drawn and the cursor advances, unless the next cell holds 0x15: then b1 puts it
// back at the current cell. Other characters only reposition the cursor.
void write_character_keys(Body &b) {
  b.lines({
      "// Process character keys",
      "if (!fProcessed && ((CHARMSG(&msg)->fs & KC_CHAR) ||",
      "    (CHARMSG(&msg)->fs & KC_DEADKEY)))",
      "{",
      "if (blink >= 0)",
      "{",
      // Nothing of ours jumps to the label; the programmer's code may.
      "goto totext;",
      "totext:",
      "if ((CHAR)CHARMSG(&msg)->chr >= 0x20 &&",
      "    (CHAR)CHARMSG(&msg)->chr <= 0x7e) {",
      "WinShowCursor(hwnd,FALSE);",
      "which_cyan(hwnd,(CHAR)CHARMSG(&msg)->chr);",
      "if (dbuf(cur_row,(cur_col+1)) == 0x15)goto b1;",
      "nxt_cur(hwnd);",
      "WinShowCursor(hwnd,TRUE);",
      "return 0;",
      "} // (CHAR)CHARMSG(&msg)->chr >= 0x20 && <= 0x7e",
      "else",
      "wmove(hwnd,cur_row,cur_col);",
      "return 0;",
      "} // blink >= 0",
      "} // KC_CHAR",
  });
  b.end_group();
}

// Second switch over the virtual keys, for those the first one did not list. VK_LEFT, for example,
// falls to the first default, which clears fProcessed, and is handled here.
void write_remaining_keys(Body &b) {
  b.lines({
      "// Process remaining virtual keys",
      "if (!fProcessed && CHARMSG(&msg)->fs & KC_VIRTUALKEY)",
      "{",
      "fProcessed = TRUE;",
      "switch (CHARMSG(&msg)->vkey)",
      "{",
      "// Cursor movement keys",
  });
  b.key_case("LEFT", "<- Left arrow key", [&] { b.lines({"cur_lft(hwnd);", "return 0;"}); });
  b.key_case("RIGHT", "-> Right arrow key", [&] { b.lines({"cur_rgt(hwnd);", "return 0;"}); });
  b.key_case("UP", "Up arrow key", [&] { b.lines({"cur_up(hwnd);", "return 0;"}); });
  b.key_case("DOWN", "Down arrow key", [&] { b.lines({"cur_dwn(hwnd);", "return 0;"}); });
  const auto slot_then_b1 = [&] {
    b.slot();
    goto_b1(b);
  };
  b.key_case("PAGEUP", "Page Up key", slot_then_b1);
  b.key_case("PAGEDOWN", "Page Down key", slot_then_b1);
  b.key_case("HOME", "Home key", [&] { b.lines({"hom_cur(hwnd);", "return 0;"}); });
  b.key_case("INSERT", "Insert key", slot_then_b1);
  // Leaves through b2, so the cursor goes home after the line is deleted and does not stay where
  // it was.
  b.key_case("DELETE", "Delete key", [&] {
    b.lines({"WinShowCursor(hwnd,FALSE);", "del_lne(hwnd);", "WinShowCursor(hwnd,TRUE);", "goto b2;"});
  });
  // The three braces close the switch, its test and the repeat loop. CURSOR_SETPOS moves the
  // existing cursor, so its size is passed as 0,0. Window y runs upward from the bottom: with
  // cyClient 432 and cyChar 16, row 0 lies at 432 - 16 = 416.
  b.lines({
      "default:            // Others",
      "fProcessed = FALSE;",
      "break;",
      "}",
      "}",
      "}",
      "WinCreateCursor(hwnd,cxChar * xCursor,",
      "                cyClient - cyChar * (1 + yCursor),",
      "                0,0,CURSOR_SETPOS,NULL);",
      "return 0;",
  });
  b.end_group();
  b.lines({"case WM_MOUSEMOVE:", "{", "} // WM_MOUSEMOVE", "break;"});
  b.end_group();
}

// The paint case drives startup through blink. At -2 a 61 by 15 grid shows the title and sets -1;
// at -1 an 80 by 25 grid clears the screen, starts the tree buffers and sets 0, from which the
// keys begin to act. The sizes differ, so one paint cannot take both steps. Only the paint that
// reaches 0 goes on to b2.
void write_paint_and_rest(Body &b) {
  b.lines({
      "case WM_PAINT:",
      "hps = WinBeginPaint(hwnd,NULLHANDLE,NULL);",
      "GpiSavePS(hps);",
      "GpiCreateLogColorTable(hps,0L,LCOLF_RGB,0L,0L,NULL);",
      "WinQueryWindowRect(hwnd,&rcl);",
      "WinFillRect(hps,&rcl,",
      "            colBackground[iCurrentBackground - IDM_WHITE]);",
      "if (blink >= 0)return 0;",
      "if (blink == -2 && xMax == 61 && yMax == 15)",
      "{",
      "WinShowCursor(hwnd,FALSE);",
      "init_pair(CLR_WHITE,CLR_BLACK);",
      "fill_area(hwnd,6,11,11,51);",
      "// *******************************************************",
      "// PRPGRAMMERS MAY DISPLAY A TITLE HERE. [CALL mvaddstr()]",
      "// *******************************************************",
      "mvaddstr(hwnd,11,15,\"Point-and-click at upper-right corner\");",
      "init_pair(CLR_BLACK,CLR_CYAN);",
      "fill_area(hwnd,5,10,10,50);",
      "blink = -1;",
      "} // blink == -2",
      "if (blink == -1 && xMax == 80 && yMax == 25)",
      "{",
      "WinShowCursor(hwnd,FALSE);",
      "clear(hwnd);",
      "dspClock(hwnd,TRUE);",
      "blink=0;",
      "// Allocate B-tree buffers",
      "initTree();",
      "} // blink == -1",
      "GpiRestorePS(hps,-1L);",
      "GpiSetCharSet(hps,LCID_DEFAULT);",
      "GpiDeleteSetId(hps,LCID_FIXEDFONT);",
      "WinEndPaint(hps);",
      "if (blink >= 0)goto b2;",
      "return 0;",
  });
  b.end_group();
  // WinDefWindowProc answers WM_CLOSE by posting WM_QUIT, which ends the message loop in main. The
  // Exit menu item sends WM_CLOSE and takes the same path.
  b.lines({
      "case WM_CLOSE:      // Close the window",
      "{",
      "DefResult = WinDefWindowProc(hwnd,msg,Param1,Param2);",
      "return (DefResult);",
      "} // WM_CLOSE",
  });
  b.end_group();
  // The window's data block is freed only when fTransferBuffer is FALSE; otherwise it is left
  // alone.
  b.lines({
      "case WM_DESTROY:",
      "{",
      "if (pBuffer != NULL)free(pBuffer);",
      "if (wbuf != NULL)free(wbuf);",
      "if (wdbuf != NULL)free(wdbuf);",
      "if (pWindowINTERNAL_WINData != NULL)",
      "{",
      "if (pWindowINTERNAL_WINData->fTransferBuffer == FALSE)",
      "kwFreeMemory((PVOID)pWindowINTERNAL_WINData);",
      "}",
      "DefResult = WinDefWindowProc(hwnd,msg,Param1,Param2);",
      "return (DefResult);",
      "} // WM_DESTROY",
  });
  b.end_group();
  // Messages without a case go to WinDefWindowProc. The last two braces close the switch and the
  // function that write_procedure_head() opened.
  b.lines({
      "default:",
      "{",
      "DefResult = WinDefWindowProc(hwnd,msg,Param1,Param2);",
      "return (DefResult);",
      "}",
      "} // switch (Message)",
      "return ((MRESULT)FALSE);",
      "} // WindowINTERNAL_WINWndProc",
  });
  b.end_group();
}

}  // namespace

// The order of the calls is part of the generated syntax: the writers after write_main() share one
// function, and the three key writers share one loop, so none can be moved or dropped alone.
void write_program_body(OutputFile &code, const Samples &samples) {
  Body b(code, samples);
  write_main(b);
  write_procedure_head(b);
  write_command_and_size(b);
  write_first_keys(b);
  write_character_keys(b);
  write_remaining_keys(b);
  write_paint_and_rest(b);
  // No end_group() follows, as both closing comments bring their own empty line.
  b.line("// ************************** THE END **************************");
  b.line("// End of the program part generated; link it with korvane.lib.");
  put_char_line(code, '?');
}

}  // namespace part
