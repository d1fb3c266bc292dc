/* Opens each file named on the command line (an OS/2 path) the way a
 * generated program opens its files, and prints DosOpen's code and, when it
 * opened, DosSetFilePtr's code at the file's end. */
#define INCL_BASE
#include <os2.h>
#include <stdio.h>

int main(int argc, char *argv[])
{
int i;
for (i = 1; i < argc; ++i) {
HFILE h = 0;
ULONG action = 0, end = 0;
APIRET rc = DosOpen(argv[i], &h, &action, 0, FILE_NORMAL, FILE_OPEN,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, (PEAOP2)NULL);
printf("%s open %lu", argv[i], (unsigned long)rc);
if (rc == 0) {
printf(" end %lu", (unsigned long)DosSetFilePtr(h, 0L, FILE_END, &end));
DosClose(h);
}
printf("\n");
}
return 0;
}
