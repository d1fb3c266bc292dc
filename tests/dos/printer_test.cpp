// The printer device "PRN": appended to PRN.TXT on C:, to a file the
// setting KORVANE_PRINTER names, or piped into its command.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "dos_fixture.h"

namespace {

class Printer : public DosTest {
 protected:
  void TearDown() override {
    unsetenv("KORVANE_PRINTER");
    DosTest::TearDown();
  }
  static void print(const char *device, const std::string &text, APIRET close_rc = NO_ERROR) {
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen(device, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    EXPECT_EQ(action, FILE_EXISTED);
    for (char ch : text) {  // one byte a call, as the step programs print
      ULONG done = 0;
      DosWrite(h, &ch, 1, &done);
    }
    EXPECT_EQ(DosClose(h), close_rc);
  }
};

TEST_F(Printer, AppendsToPrnTxtOnDriveC) {
  print("PRN", "first\n\r");
  print("prn:", "second\n\r");
  EXPECT_EQ(get(c("PRN.TXT")), "first\n\rsecond\n\r");
  // Any current drive or directory: the printer file is in the root of C:.
  std::filesystem::create_directory(c("Sub"));
  ASSERT_EQ(DosSetCurrentDir("SUB"), NO_ERROR);
  print("Prn", "third");
  EXPECT_EQ(get(c("PRN.TXT")), "first\n\rsecond\n\rthird");
  EXPECT_FALSE(std::filesystem::exists(c("Sub/PRN.TXT")));
}

TEST_F(Printer, UsesAnExistingPrinterFileOfAnyCase) {
  put(c("prn.txt"), "old;");
  print("PRN", "new");
  EXPECT_EQ(get(c("prn.txt")), "old;new");
  EXPECT_FALSE(std::filesystem::exists(c("PRN.TXT")));
}

TEST_F(Printer, IsAWriteOnlyDeviceWithoutPositionOrRanges) {
  HFILE h = 0;
  ULONG action = 0, n = 9;
  ASSERT_EQ(DosOpen("PRN", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  char buf[4];
  EXPECT_EQ(DosRead(h, buf, sizeof buf, &n), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosSetFilePtr(h, 10, FILE_BEGIN, &n), NO_ERROR);
  EXPECT_EQ(n, 0u);
  FILELOCK range{0, 10};
  EXPECT_EQ(DosSetFileLocks(h, nullptr, &range, 0, 0), NO_ERROR);
  EXPECT_EQ(DosDelete("PRN"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosClose(h), NO_ERROR);
}

TEST_F(Printer, SettingNamesAHostFile) {
  setenv("KORVANE_PRINTER", (root() / "printer.out").c_str(), 1);
  print("PRN", "to the file");
  print("PRN", "!");
  EXPECT_EQ(get(root() / "printer.out"), "to the file!");
  EXPECT_FALSE(std::filesystem::exists(c("PRN.TXT")));
  setenv("KORVANE_PRINTER", (root() / "no" / "such" / "dir").c_str(), 1);
  EXPECT_NE(open_rc("PRN", OPEN_ACTION_OPEN_IF_EXISTS), NO_ERROR);
}

TEST_F(Printer, SettingWithABarPipesIntoACommand) {
  std::string out = (root() / "piped.out").string();
  setenv("KORVANE_PRINTER", ("|tr a-z A-Z > '" + out + "'").c_str(), 1);
  print("PRN", "hello printer\n");
  EXPECT_EQ(get(out), "HELLO PRINTER\n");  // complete once DosClose returns
  // A command that fails, or stops reading, is a write fault, not a crash.
  setenv("KORVANE_PRINTER", "|exit 3", 1);
  print("PRN", "lost", ERROR_WRITE_FAULT);
  setenv("KORVANE_PRINTER", "|true", 1);
  print("PRN", std::string(200000, 'x'), ERROR_WRITE_FAULT);
  setenv("KORVANE_PRINTER", "|", 1);
  EXPECT_EQ(open_rc("PRN", OPEN_ACTION_OPEN_IF_EXISTS), ERROR_NOT_READY);
}

// A command that is slow to read, or never ends, holds up neither DosWrite
// nor DosClose: the program goes on while it prints. The command here stays
// blocked until the test lets it go, after DosClose has returned; a DosClose
// that waited for the command would never return.
TEST_F(Printer, AStuckCommandNeverHoldsUpTheProgram) {
  const std::string gate = c("gate");
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  setenv("KORVANE_PRINTER", ("|read line < '" + gate + "'; cat >/dev/null").c_str(), 1);
  HFILE h = 0;
  ULONG action = 0, written = 0;
  ASSERT_EQ(DosOpen("PRN", &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
                    OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  const std::string page(300000, 'x');  // more than a pipe holds
  EXPECT_EQ(DosWrite(h, page.data(), static_cast<ULONG>(page.size()), &written), NO_ERROR);
  EXPECT_EQ(DosClose(h), NO_ERROR);
  std::ofstream(gate) << "go\n";  // lets the command read and end
}

}  // namespace
