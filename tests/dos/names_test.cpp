// How OS/2 names find host files: without regard to case, created with the
// case given, never outside the drive (by ".." or by symbolic links), and
// refused when too long or malformed.
#include <array>

#include "dos_fixture.h"

namespace {

using Names = DosTest;

TEST_F(Names, ResolveWithoutRegardToCaseAndCreateWithTheCaseGiven) {
  std::filesystem::create_directories(c("Forms"));
  put(c("Forms/Data.DBF"), "records");
  HFILE h = open_rw("C:\\FORMS\\data.dbf", OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "records");
  DosClose(h);
  DosClose(open_rw("c:/forms/NewFile.Idx"));  // forward slashes too
  EXPECT_TRUE(std::filesystem::exists(c("Forms/NewFile.Idx")));
  ASSERT_EQ(DosCreateDir("forms\\MiXed", nullptr), NO_ERROR);
  EXPECT_TRUE(std::filesystem::is_directory(c("Forms/MiXed")));
  // Opening a differently spelt name replaces the existing file, never adds a second.
  DosClose(open_rw("FORMS\\NEWFILE.IDX", OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c("Forms")), {}), 3);
  // Two host names that differ only in case: the exact spelling wins.
  put(c("twin"), "lower");
  put(c("TWIN"), "upper");
  h = open_rw("TWIN", OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "upper");
  DosClose(h);
  h = open_rw("Twin", OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "upper");  // the first in byte order
  DosClose(h);
}

TEST_F(Names, DotDotStopsAtTheRootOfTheDrive) {
  put(root() / "SECRET", "outside");
  std::filesystem::create_directories(c("Sub"));
  EXPECT_EQ(open_rc("C:\\..\\SECRET", OPEN_ACTION_OPEN_IF_EXISTS), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(kv::dos::host_path("C:\\..\\..\\SECRET"), c("SECRET").string());
  ASSERT_EQ(DosSetCurrentDir("SUB"), NO_ERROR);
  DosClose(open_rw("..\\..\\..\\Made"));
  EXPECT_TRUE(std::filesystem::exists(c("Made")));
  EXPECT_EQ(kv::dos::host_path(".\\x\\..\\y"), c("Sub/y").string());
  EXPECT_EQ(DosSetCurrentDir("..\\.."), NO_ERROR);
  EXPECT_EQ(kv::dos::host_path("Sub"), c("Sub").string());
}

TEST_F(Names, SymbolicLinksMustNotLeadOut) {
  std::filesystem::create_directories(root() / "outside");
  put(root() / "outside" / "SECRET", "outside");
  std::filesystem::create_directories(c("Inner"));
  put(c("Inner/F"), "inner");
  std::filesystem::create_directory_symlink(root() / "outside", c("OUT"));
  std::filesystem::create_symlink(root() / "outside" / "SECRET", c("OUTFILE"));
  std::filesystem::create_symlink(root() / "outside" / "NEW", c("DANGLING"));
  std::filesystem::create_directory_symlink("Inner", c("IN"));
  const ULONG any = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW;
  EXPECT_EQ(open_rc("OUT\\SECRET", any), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open_rc("OUTFILE", any), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open_rc("OUT\\NEW", any), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open_rc("DANGLING", any), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCreateDir("OUT\\DIR", nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosSetCurrentDir("OUT"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosDelete("OUT\\SECRET"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(kv::dos::host_path("OUT\\SECRET"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(root() / "outside" / "NEW"));
  EXPECT_FALSE(std::filesystem::exists(root() / "outside" / "DIR"));
  EXPECT_TRUE(std::filesystem::exists(root() / "outside" / "SECRET"));
  // Links that stay inside the drive work.
  HFILE h = open_rw("in\\f", OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "inner");
  DosClose(h);
  DosClose(open_rw("IN\\G"));
  EXPECT_TRUE(std::filesystem::exists(c("Inner/G")));
}

TEST_F(Names, OverlongAndMalformedPathsAreRefused) {
  // Fully qualified paths up to 259 characters are fine: "C:\" plus names.
  std::string dir = "C:\\" + std::string(200, 'd');
  ASSERT_EQ(DosCreateDir(dir.c_str(), nullptr), NO_ERROR);
  std::string fits = dir + "\\" + std::string(259 - dir.size() - 1, 'f');
  ASSERT_EQ(fits.size(), 259u);
  EXPECT_EQ(open_rc(fits.c_str(), OPEN_ACTION_CREATE_IF_NEW), NO_ERROR);
  EXPECT_EQ(open_rc((fits + "g").c_str(), OPEN_ACTION_CREATE_IF_NEW), ERROR_FILENAME_EXCED_RANGE);
  // Relative names count with the current directory in front of them.
  ASSERT_EQ(DosSetCurrentDir(dir.c_str()), NO_ERROR);
  EXPECT_EQ(open_rc(std::string(60, 'r').c_str(), OPEN_ACTION_CREATE_IF_NEW), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(DosCreateDir(std::string(60, 'r').c_str(), nullptr), ERROR_FILENAME_EXCED_RANGE);
  ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  EXPECT_EQ(open_rc(std::string(256, 'n').c_str(), OPEN_ACTION_CREATE_IF_NEW), ERROR_FILENAME_EXCED_RANGE);
  // A caller's text without an end within the limit is not read past it.
  std::array<char, CCHMAXPATH> unterminated;
  unterminated.fill('A');
  EXPECT_EQ(open_rc(unterminated.data(), OPEN_ACTION_CREATE_IF_NEW), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(DosSetCurrentDir(unterminated.data()), ERROR_FILENAME_EXCED_RANGE);
  for (const char *bad : {"", "A*B", "WHAT?", "A<B", "A>B", "A|B", "A\"B", "C:D:\\X", "1:\\X", "X\\...", "TAB\tX"}) {
    EXPECT_EQ(open_rc(bad, OPEN_ACTION_CREATE_IF_NEW), ERROR_INVALID_NAME) << bad;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c()), {}), 1);
}

TEST_F(Names, DirectoriesAreMadeAndRemovedAsOnOs2) {
  ASSERT_EQ(DosCreateDir("C:\\Work", nullptr), NO_ERROR);
  EXPECT_EQ(DosCreateDir("WORK", nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DosCreateDir("NONE\\WORK", nullptr), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosCreateDir("C:\\", nullptr), ERROR_ACCESS_DENIED);
  put(c("Work/F"), "x");
  put(c("FILE"), "x");
  EXPECT_EQ(DosDeleteDir("work"), ERROR_DIR_NOT_EMPTY);
  EXPECT_EQ(DosDeleteDir("FILE"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosDeleteDir("NONE"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(DosDeleteDir("C:\\"), ERROR_ACCESS_DENIED);
  std::filesystem::remove(c("Work/F"));
  ASSERT_EQ(DosSetCurrentDir("WORK"), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("C:\\WORK"), ERROR_CURRENT_DIRECTORY);
  ASSERT_EQ(DosSetCurrentDir(".."), NO_ERROR);
  EXPECT_EQ(DosDeleteDir("C:\\WORK"), NO_ERROR);
  EXPECT_FALSE(std::filesystem::exists(c("Work")));
}

}  // namespace
