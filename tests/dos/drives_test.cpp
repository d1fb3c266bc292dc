// Drive letters: the default and configured mappings, unmapped drives, the
// default disk and each drive's current directory, and host paths for tools.
#include <unistd.h>

#include <cstdlib>

#include "dos_fixture.h"

namespace {

using Drives = DosTest;

// Returns the directory without drive or leading backslash, so the root is "" and a deeper one
// reads like "Forms\Old". A failed call can give "" as well, since the buffer starts as zeros;
// pass rc to tell the two apart. Disk 0 asks for the default disk.
std::string current_dir(ULONG disk, APIRET *rc = nullptr) {
  BYTE buf[CCHMAXPATH] = {};
  ULONG size = sizeof buf;
  APIRET result = DosQueryCurrentDir(disk, buf, &size);
  if (rc != nullptr) *rc = result;
  return reinterpret_cast<char *>(buf);
}

TEST_F(Drives, StartUpMapsCToTheWorkingDirectoryAndOthersFromTheEnvironment) {
  std::filesystem::create_directory(root() / "d");
  put(root() / "d" / "ON_D.TXT", "on d");
  put(root() / "HERE.TXT", "here");
  // The working directory and the environment belong to the whole process, so both are put back at
  // the end. TearDown also removes root(), which must not remain the working directory for later
  // tests.
  std::string saved_cwd = std::filesystem::current_path();
  std::filesystem::current_path(root());
  setenv("KORVANE_DRIVE_D", (root() / "d").c_str(), 1);
  // Both inputs are in place before this call, which drops the fixture's mapping: C: moves from
  // root()/c to root() itself.
  kv::dos::reset_drives();
  EXPECT_EQ(kv::dos::drive_root('C'), root().string());
  EXPECT_EQ(kv::dos::drive_root('d'), (root() / "d").string());
  EXPECT_EQ(kv::dos::drive_root('E'), std::nullopt);
  HFILE h = open_rw("D:\\on_d.txt", OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "on d");
  DosClose(h);
  // A name without drive or directory shows that the default disk is C: again and stands at its
  // root.
  h = open_rw("here.txt", OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "here");
  DosClose(h);
  ULONG disk = 0, logical = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
  EXPECT_EQ(disk, 3u);
  // Bit n - 1 stands for disk n: C: is bit 2 and D: bit 3, together 4 + 8 = 12.
  EXPECT_EQ(logical, (1UL << 2) | (1UL << 3));

  // KORVANE_DRIVE_C wins over the working directory.
  setenv("KORVANE_DRIVE_C", (root() / "d").c_str(), 1);
  kv::dos::reset_drives();
  EXPECT_EQ(kv::dos::drive_root('C'), (root() / "d").string());
  unsetenv("KORVANE_DRIVE_C");
  unsetenv("KORVANE_DRIVE_D");
  std::filesystem::current_path(saved_cwd);
}

TEST_F(Drives, UnmappedDriveIsAnEmptyDrive) {
  // Q is the 17th letter, so its disk number is 17 and its bit in the drive map is bit 16.
  const ULONG q = 'Q' - 'A' + 1;
  EXPECT_EQ(open_rc("Q:\\FILE", OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW), ERROR_NOT_READY);
  EXPECT_EQ(DosCreateDir("Q:\\DIR", nullptr), ERROR_NOT_READY);
  EXPECT_EQ(DosSetCurrentDir("Q:\\"), ERROR_NOT_READY);
  EXPECT_EQ(DosDelete("Q:\\FILE"), ERROR_NOT_READY);
  // It can be the default disk, as an empty drive can; its accesses fail.
  ASSERT_EQ(DosSetDefaultDisk(q), NO_ERROR);
  ULONG disk = 0, logical = 0;
  ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
  EXPECT_EQ(disk, q);
  // Being the default disk does not put a drive into the map of those present.
  EXPECT_EQ(logical & (1UL << (q - 1)), 0u);
  EXPECT_EQ(open_rc("FILE", OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW), ERROR_NOT_READY);
  APIRET rc = NO_ERROR;
  current_dir(0, &rc);
  EXPECT_EQ(rc, ERROR_NOT_READY);
  // A name with its own drive does not depend on the default disk, which is still Q: here. The
  // file made now is used again at the end of the test.
  EXPECT_EQ(open_rc("C:\\FILE", OPEN_ACTION_CREATE_IF_NEW), NO_ERROR);
  // A drive mapped to a directory that is not there is empty too.
  ASSERT_TRUE(kv::dos::set_drive('R', (root() / "missing").string()));
  // set_drive accepted the missing directory; the error only appears on access.
  EXPECT_EQ(open_rc("R:\\FILE", OPEN_ACTION_CREATE_IF_NEW), ERROR_NOT_READY);
  // Valid numbers run from 1 to 26. Zero is refused here, although DosQueryCurrentDir takes it as
  // the default disk.
  EXPECT_EQ(DosSetDefaultDisk(0), ERROR_INVALID_DRIVE);
  EXPECT_EQ(DosSetDefaultDisk(27), ERROR_INVALID_DRIVE);
  EXPECT_FALSE(kv::dos::set_drive('1', std::string("/")));
  // Unmapping takes a drive away again.
  ASSERT_TRUE(kv::dos::set_drive('C', std::nullopt));
  // The file was created above, so the error comes from the missing mapping and not from a missing
  // file.
  EXPECT_EQ(open_rc("C:\\FILE", OPEN_ACTION_OPEN_IF_EXISTS), ERROR_NOT_READY);
}

// Both drives hold an F.TXT with different text, so reading a relative name shows which drive's
// current directory was used.
TEST_F(Drives, EachDriveKeepsItsOwnCurrentDirectory) {
  std::filesystem::create_directories(c("Forms/Old"));
  std::filesystem::create_directories(root() / "d" / "Other");
  ASSERT_TRUE(kv::dos::set_drive('D', (root() / "d").string()));
  put(c("Forms/F.TXT"), "c side");
  put(root() / "d" / "Other" / "F.TXT", "d side");
  EXPECT_EQ(current_dir(3), "");
  ASSERT_EQ(DosSetCurrentDir("\\forms"), NO_ERROR);
  ASSERT_EQ(DosSetCurrentDir("d:other"), NO_ERROR);  // D: relative, default stays C:
  EXPECT_EQ(current_dir(0), "Forms");                // as spelled on disk
  EXPECT_EQ(current_dir(3), "Forms");
  EXPECT_EQ(current_dir(4), "Other");
  HFILE h = open_rw("f.txt", OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "c side");
  DosClose(h);
  h = open_rw("D:F.TXT", OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "d side");
  DosClose(h);
  // The name is relative to C:'s current directory, so Forms becomes Forms\Old.
  ASSERT_EQ(DosSetCurrentDir("OLD"), NO_ERROR);
  EXPECT_EQ(current_dir(3), "Forms\\Old");
  ASSERT_EQ(DosSetDefaultDisk(4), NO_ERROR);
  EXPECT_EQ(current_dir(0), "Other");
  // D: is the default by now, yet the prefix makes this step up from Forms\Old on C:.
  ASSERT_EQ(DosSetCurrentDir("C:.."), NO_ERROR);
  EXPECT_EQ(current_dir(3), "Forms");
  // Without a prefix the backslash means the root of the default disk D:, and C: stays in Forms.
  ASSERT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
  EXPECT_EQ(current_dir(4), "");

  EXPECT_EQ(DosSetCurrentDir("C:\\NOPE"), ERROR_PATH_NOT_FOUND);
  // F.TXT exists but is a file, which counts as a path not found. Neither refused change moves the
  // current directory.
  EXPECT_EQ(DosSetCurrentDir("C:\\FORMS\\F.TXT"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(current_dir(3), "Forms");
  // A buffer too small gets nothing but the size it needs.
  BYTE small[4] = {'x', 'x', 'x', 'x'};
  ULONG size = sizeof small;
  EXPECT_EQ(DosQueryCurrentDir(3, small, &size), ERROR_BUFFER_OVERFLOW);
  // "Forms" takes five characters and the closing zero one more, so four bytes are too few.
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(small[0], 'x');
  EXPECT_EQ(DosQueryCurrentDir(27, small, &size), ERROR_INVALID_DRIVE);
}

TEST_F(Drives, HostPathsAndPathsForTools) {
  std::filesystem::create_directories(c("Sub"));
  // An existing directory comes back as spelled on disk, SUB as Sub, while the last part, which
  // does not exist yet, keeps the spelling given.
  EXPECT_EQ(kv::dos::host_path("C:\\SUB\\New.Idx"), c("Sub/New.Idx").string());
  EXPECT_EQ(kv::dos::host_path("c:\\"), c().string());
  // Only the last part of a name may be missing; a missing directory gives no path.
  EXPECT_EQ(kv::dos::host_path("C:\\MISSING\\X"), std::nullopt);
  EXPECT_EQ(kv::dos::host_path("Q:\\X"), std::nullopt);

  // An OS/2 path comes back as it is; a host path gets a drive of its own.
  EXPECT_EQ(kv::dos::os2_path_for("D:\\X.IDX"), "D:\\X.IDX");
  std::filesystem::create_directories(root() / "tool");
  put(root() / "tool" / "names.idx", "index");
  auto name = kv::dos::os2_path_for((root() / "tool" / "names.idx").string());
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(*name, "Z:\\names.idx");
  HFILE h = open_rw(name->c_str(), OPEN_ACTION_OPEN_IF_EXISTS);
  EXPECT_EQ(read_all(h), "index");
  DosClose(h);
  // The second file lies in the directory that already has Z:, so the drive is used again. The
  // file itself need not exist.
  EXPECT_EQ(kv::dos::os2_path_for((root() / "tool" / "other.idx").string()), "Z:\\other.idx");
  // "Sub/.." cancels out, which leaves a file directly in C:'s directory, so the existing drive
  // serves and no new one is taken.
  EXPECT_EQ(kv::dos::os2_path_for(c("Sub/../x.idx").string()), "C:\\x.idx");
  EXPECT_EQ(kv::dos::os2_path_for((root() / "nodir" / "x.idx").string()), std::nullopt);
  // A colon would read as a drive separator in an OS/2 path, and the path below ends in a slash
  // and so names no file.
  EXPECT_EQ(kv::dos::os2_path_for((root() / "tool" / "a:b").string()), std::nullopt);
  EXPECT_EQ(kv::dos::os2_path_for((root() / "tool/").string()), std::nullopt);
}

}  // namespace
