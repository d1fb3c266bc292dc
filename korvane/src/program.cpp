// The program's entry point: one frame window, the message loop, and the
// confirmation before the program ends.
#include "handlers.h"
#include "korvane/screen.h"
#include "app_state.h"

namespace korvane {

ProgramState &state() { return g_app.program; }

}  // namespace korvane

namespace {

constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                              FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ACCELTABLE;
static_assert(kFrameFlags == 0x8C3F);

}  // namespace

int korvane_main() {
  using korvane::state;
  auto &program = state();
  program.hab = WinInitialize(0);
  if (program.hab == NULLHANDLE) return 1;  // no display: the reason is already on standard error
  program.hmq = WinCreateMsgQueue(program.hab, 0);
  korvane::install_resources();
  WinRegisterClass(program.hab, "KORVANE", MainWndProc, 0, 0);

  ULONG flags = kFrameFlags;
  HWND client = NULLHANDLE;
  program.frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "KORVANE", "KORVANE for IBM OS/2 - PM Ver. 1.1",
                                     0, 0, 1, &client);
  if (program.frame != NULLHANDLE) {
    QMSG qmsg{};
    for (;;) {
      while (WinGetMsg(program.hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(program.hab, &qmsg);
      if (WinMessageBox(HWND_DESKTOP, client, "Really want to end program?", "KORVANE", 0, MB_OKCANCEL | MB_QUERY) ==
          MBID_OK)
        break;
      WinCancelShutdown(program.hmq, FALSE);
    }
    WinDestroyWindow(program.frame);
  }
  WinDestroyMsgQueue(program.hmq);
  WinTerminate(program.hab);
  return 0;
}
