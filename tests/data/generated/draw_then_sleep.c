/* A window whose procedure, on the key 's', draws a line and then sleeps
 * for ten minutes inside the same message: what it drew must be on the
 * screen during the sleep. Esc ends the program. */
#define INCL_PM
#define INCL_BASE
#include <os2.h>
#include <string.h>

static MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
HPS hps;
POINTL at;
RECTL rcl;
static char text[] = "Drawn before the sleep";
switch (msg) {
case WM_PAINT:
hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
WinFillRect(hps, &rcl, CLR_WHITE);
WinEndPaint(hps);
return 0;
case WM_CHAR:
if (SHORT1FROMMP(mp1) & KC_KEYUP) return 0;
if ((SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_ESC) {
WinPostMsg(hwnd, WM_QUIT, 0, 0);
return 0;
}
if ((SHORT1FROMMP(mp1) & KC_CHAR) && SHORT1FROMMP(mp2) == 's') {
hps = WinGetPS(hwnd);
at.x = 16;
at.y = 64;
GpiSetColor(hps, CLR_BLACK);
GpiCharStringAt(hps, &at, (LONG)strlen(text), text);
WinReleasePS(hps);
DosSleep(600000);
}
return 0;
}
return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main(void)
{
HAB hab = WinInitialize(0);
HMQ hmq = WinCreateMsgQueue(hab, 0);
ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_SHELLPOSITION;
HWND client = NULLHANDLE;
HWND frame;
QMSG qmsg;
WinRegisterClass(hab, "SLEEPER", ClientWndProc, CS_SIZEREDRAW, 0);
frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "SLEEPER", "Sleeper", 0, NULLHANDLE, 0, &client);
if (frame == NULLHANDLE) return 1;
WinSetFocus(HWND_DESKTOP, client);
while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
WinDestroyWindow(frame);
WinDestroyMsgQueue(hmq);
WinTerminate(hab);
return 0;
}
