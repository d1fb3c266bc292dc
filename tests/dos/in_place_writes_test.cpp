// Writes of a sole writer through the file's mapping: within the file they
// cost no system call and are in the file for every reader at once; beyond
// it, or into pages the file lost behind the writer's back, they go to
// pwrite and land exactly where a pwrite puts them. A size seen without a
// lock is never kept as known.
#include <fcntl.h>
#include <kv/dos_calls.h>
#include <kv/faults.h>
#include <kv/file_views.h>
#include <unistd.h>

#include <string>

#include "dos_fixture.h"

namespace {

using InPlaceWrites = DosTest;

constexpr long kPage = 4096;

// The bytes at offset of a host file, read with a descriptor of its own.
std::string read_back(const std::filesystem::path &file, off_t offset, std::size_t n) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  std::string out(n, '\0');
  const ssize_t got = fd < 0 ? -1 : ::pread(fd, out.data(), n, offset);
  if (fd >= 0) ::close(fd);
  out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return out;
}

// Writes text at offset and returns the system calls it cost.
unsigned long long write_at(HFILE h, long offset, const std::string &text) {
  ULONG at = 0, wrote = 0;
  EXPECT_EQ(DosSetFilePtr(h, offset, FILE_BEGIN, &at), NO_ERROR);
  kv::dos::reset_syscall_count();
  EXPECT_EQ(DosWrite(h, text.data(), static_cast<ULONG>(text.size()), &wrote), NO_ERROR);
  EXPECT_EQ(wrote, text.size());
  return kv::dos::syscall_count();
}

class SoleWriter : public InPlaceWrites {
 protected:
  void SetUp() override {
    InPlaceWrites::SetUp();
    put(c("DATA.DBF"), std::string(3 * kPage, '.'));
    h_ = open_rw("C:\\DATA.DBF");
    kv::dos::set_sole_writer(h_, true);
  }
  void TearDown() override {
    DosClose(h_);
    InPlaceWrites::TearDown();
  }
  HFILE h_ = 0;
};

TEST_F(SoleWriter, WritesWithinTheFileCostNoCallOnceItsSizeIsKnown) {
  // The first write maps the file and learns its size; the next ones cost nothing.
  write_at(h_, 10, "first");
  EXPECT_EQ(write_at(h_, kPage - 3, "across a page"), 0u);
  EXPECT_EQ(write_at(h_, 3 * kPage - 4, "last"), 0u);
  EXPECT_EQ(read_back(c("DATA.DBF"), 10, 5), "first");
  EXPECT_EQ(read_back(c("DATA.DBF"), kPage - 3, 13), "across a page");
  EXPECT_EQ(read_back(c("DATA.DBF"), 3 * kPage - 4, 4), "last");
  // The position moved on as after a pwrite.
  ULONG wrote = 0, at = 0;
  ASSERT_EQ(DosWrite(h_, "!", 1, &wrote), NO_ERROR);
  EXPECT_EQ(std::filesystem::file_size(c("DATA.DBF")), static_cast<std::uintmax_t>(3 * kPage + 1));
  ASSERT_EQ(DosSetFilePtr(h_, 0, FILE_CURRENT, &at), NO_ERROR);
  EXPECT_EQ(at, static_cast<ULONG>(3 * kPage + 1));
}

TEST_F(SoleWriter, AWriteBeyondTheEndGrowsTheFileAndWhatItReachedIsInPlaceNext) {
  write_at(h_, 0, "x");
  EXPECT_EQ(write_at(h_, 3 * kPage - 2, "grows"), 1u);  // one pwrite
  EXPECT_EQ(std::filesystem::file_size(c("DATA.DBF")), static_cast<std::uintmax_t>(3 * kPage + 3));
  EXPECT_EQ(write_at(h_, 3 * kPage, "GRO"), 0u);
  EXPECT_EQ(read_back(c("DATA.DBF"), 3 * kPage - 2, 5), "grGRO");
}

TEST_F(SoleWriter, PagesTheFileLostBehindTheWritersBackAreWrittenByPwrite) {
  write_at(h_, 0, "x");  // the size is learned: three pages
  // Cut by hand to less than a page, while the hold lasts.
  ASSERT_EQ(::truncate(c("DATA.DBF").c_str(), 100), 0);
  EXPECT_EQ(write_at(h_, 2 * kPage, "after the cut"), 1u);  // the mapped copy fails: one pwrite
  EXPECT_EQ(std::filesystem::file_size(c("DATA.DBF")), static_cast<std::uintmax_t>(2 * kPage + 13));
  EXPECT_EQ(read_back(c("DATA.DBF"), 2 * kPage, 13), "after the cut");
  EXPECT_EQ(read_back(c("DATA.DBF"), 100, 4), std::string(4, '\0'));
}

// A rollback cuts the file through whichever handle its journal names; the
// sole writer's next write beyond the cut must make the file longer again,
// not land in the last page beyond its end.
TEST_F(SoleWriter, ACutThroughAnotherHandleIsNotWrittenPast) {
  write_at(h_, 0, "x");
  HFILE other = open_rw("C:\\DATA.DBF");
  ASSERT_EQ(::truncate(c("DATA.DBF").c_str(), 100), 0);
  kv::dos::forget_size(other);
  write_at(h_, 200, "past the cut");
  EXPECT_EQ(std::filesystem::file_size(c("DATA.DBF")), 212u);
  EXPECT_EQ(read_back(c("DATA.DBF"), 200, 12), "past the cut");
  DosClose(other);
}

TEST_F(InPlaceWrites, OnlyASoleWriterWritesInPlace) {
  put(c("DATA.DBF"), std::string(kPage, '.'));
  HFILE h = open_rw("C:\\DATA.DBF");
  write_at(h, 0, "x");
  EXPECT_EQ(write_at(h, 10, "pwrite"), 1u);
  kv::dos::set_sole_writer(h, true);
  write_at(h, 0, "x");
  EXPECT_EQ(write_at(h, 10, "mapped"), 0u);
  kv::dos::set_sole_writer(h, false);
  EXPECT_EQ(write_at(h, 10, "pwrite"), 1u);
  DosClose(h);
  EXPECT_EQ(read_back(c("DATA.DBF"), 10, 6), "pwrite");
}

TEST_F(InPlaceWrites, ASizeSeenWithoutALockIsNotKeptAsKnown) {
  put(c("DATA.DBF"), std::string(kPage, '.'));
  HFILE h = open_rw("C:\\DATA.DBF");
  // Another program's operation under way has grown the file; it may yet
  // be rolled back.
  ASSERT_EQ(::truncate(c("DATA.DBF").c_str(), 2 * kPage), 0);
  char byte = 0;
  ASSERT_EQ(kv::dos::read_mapped_within(h, 0, &byte, 1, kPage), kv::dos::ViewRead::done);
  EXPECT_EQ(kv::dos::known_size(h), 0);
  DosClose(h);
}

}  // namespace
