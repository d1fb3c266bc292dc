// The public opens of a file that is there: they never create one, read-only
// ones reach files that refuse writing, and only "not found" makes exists()
// say no. The programs' probes rely on the default drive staying as it is.
#include <gtest/gtest.h>
#include <kv/files.h>
#include <os2.h>

#include <filesystem>
#include <fstream>

#include "../forms/drive_fixture.h"

namespace {

using kv::files::Access;

class OpenExisting : public kvtest::DriveC {
 protected:
  // Gives the current disk as a number, 1 for A: and 3 for C:; the map of logical drives is not
  // used.
  static ULONG default_disk() {
    ULONG disk = 0, logical = 0;
    EXPECT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
    return disk;
  }
};

TEST_F(OpenExisting, OpensWhatIsThereAndCreatesNothing) {
  put("THERE.DAT", "abc");
  kv::files::File file;
  ASSERT_EQ(kv::files::open_existing("C:\\THERE.DAT", file.out()), NO_ERROR);
  EXPECT_TRUE(file.is_open());

  kv::files::File none;
  // A failed open must leave the File closed and the host directory without the file, which the
  // fixture's exists() looks up directly.
  const APIRET rc = kv::files::open_existing("C:\\NONE.DAT", none.out());
  EXPECT_TRUE(kv::files::missing(rc)) << rc;
  EXPECT_FALSE(none.is_open());
  EXPECT_FALSE(exists("NONE.DAT"));
}

TEST_F(OpenExisting, ReadOnlyFileOpensForReadingAndExists) {
  put("LOCKED.DAT", "abc");
  std::filesystem::permissions(host("LOCKED.DAT"), std::filesystem::perms::owner_read);
  kv::files::File writing;
  const APIRET rc = kv::files::open_existing("C:\\LOCKED.DAT", writing.out());
  // Root is not held back by permission bits, so the open succeeds there and no refusal is left to
  // test.
  if (rc == NO_ERROR) GTEST_SKIP() << "the host lets a read-only file be written (running as root)";
  EXPECT_FALSE(kv::files::missing(rc));
  kv::files::File reading;
  EXPECT_EQ(kv::files::open_existing("C:\\LOCKED.DAT", reading.out(), Access::kReadOnly), NO_ERROR);
  EXPECT_TRUE(kv::files::exists("C:\\LOCKED.DAT"));
}

TEST_F(OpenExisting, ExistsIsFalseOnlyForWhatIsNotThere) {
  put("THERE.DAT", "");
  EXPECT_TRUE(kv::files::exists("C:\\THERE.DAT"));
  EXPECT_FALSE(kv::files::exists("C:\\NONE.DAT"));
  // The directory is absent as well, which OS/2 reports with a code of its own, path not found; it
  // must count as missing too.
  EXPECT_FALSE(kv::files::exists("C:\\NODIR\\NONE.DAT"));
}

TEST_F(OpenExisting, LeavesTheDefaultDriveAsItIs) {
  const std::filesystem::path other = root() / "other";
  std::filesystem::create_directory(other);
  ASSERT_TRUE(kv::dos::set_drive('D', other.string()));
  // The temporary stream is closed at the end of this statement, so the byte is in the file before
  // the open below.
  std::ofstream(other / "ON_D.DAT") << "x";
  const ULONG before = default_disk();
  kv::files::File file;
  ASSERT_EQ(kv::files::open_existing("D:\\ON_D.DAT", file.out()), NO_ERROR);
  EXPECT_TRUE(kv::files::exists("D:\\ON_D.DAT"));
  EXPECT_EQ(default_disk(), before);
  file.close();
  // The fixture's TearDown does not touch D:, so the test takes its mapping away itself, after
  // closing the handle.
  kv::dos::set_drive('D', std::nullopt);
}

}  // namespace
