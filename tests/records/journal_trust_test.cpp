// The journal and the side files trust nothing they read: a journal puts
// back only the files of the operation that wrote it, in its own folder
// (copied or moved with it), checked before anything is written; side files
// are never reached through links; a journal removed under a writer is made
// again. Each attack is played against a form with records and one insertion
// left half done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <kv/dos_calls.h>
#include <kv/faults.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "../../runtime/src/journal/checksum.h"
#include "records_fixture.h"
#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

// Stops the process (as a kill would) before its nth write.
class ExitAtWrite : public kv::dos::CallHook {
 public:
  explicit ExitAtWrite(unsigned long nth) : left_(nth) {}
  std::optional<APIRET> before_call(kv::dos::Op op) override {
    if (op == kv::dos::Op::write && --left_ == 0) _exit(0);
    return std::nullopt;
  }

 private:
  unsigned long left_;
};

void put_word(std::string &out, std::uint32_t v) {
  unsigned char b[4];
  kv::put_le32(b, v);
  out.append(reinterpret_cast<const char *>(b), 4);
}

// A journal written by hand, as anyone who may write the folder can: in the
// layout of this version (checked records, names relative to the journal)
// or of the earlier one (absolute names, no checks).
struct HandFile {
  std::string name;
  std::uint64_t size = ~std::uint64_t{0};
};
struct HandSave {
  std::uint32_t file;
  std::uint64_t offset;
  std::string bytes;
};
std::string hand_journal(bool earlier, const std::vector<HandFile> &files, const std::vector<HandSave> &saves) {
  constexpr std::uint32_t kNumber = 0x1234567u, kSalt = 0x55AA55AAu;
  std::string records;
  const auto seal = [&](std::size_t from) {
    if (!earlier)
      put_word(records, kv::journal::checksum(kSalt, reinterpret_cast<const unsigned char *>(records.data()) + from,
                                              records.size() - from));
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::size_t from = records.size();
    records += "FILE";
    put_word(records, kNumber);
    put_word(records, static_cast<std::uint32_t>(i));
    put_word(records, 0x7FFFFFF0u);
    put_word(records, 1);
    put_word(records, static_cast<std::uint32_t>(files[i].size));
    put_word(records, static_cast<std::uint32_t>(files[i].size >> 32));
    put_word(records, static_cast<std::uint32_t>(files[i].name.size()));
    records += files[i].name;
    seal(from);
  }
  for (const HandSave &s : saves) {
    const std::size_t from = records.size();
    records += "SAVE";
    put_word(records, kNumber);
    put_word(records, s.file);
    put_word(records, static_cast<std::uint32_t>(s.offset));
    put_word(records, static_cast<std::uint32_t>(s.offset >> 32));
    put_word(records, static_cast<std::uint32_t>(s.bytes.size()));
    records += s.bytes;
    seal(from);
  }
  std::string j = "KVJ1";
  put_word(j, kNumber);
  put_word(j, earlier ? 1 : 2);
  if (!earlier) {
    put_word(j, kSalt);
    const auto end = static_cast<std::uint32_t>(24 + records.size());
    put_word(j, end);
    put_word(j, kv::journal::header_check(kNumber, kSalt, end));
  }
  return j + records;
}

// A marker of this version: the journal's name relative to the marker.
std::string hand_marker(const std::string &journal) {
  std::string m = "KVJM";
  put_word(m, 2);
  put_word(m, static_cast<std::uint32_t>(journal.size()));
  m += journal;
  put_word(m, kv::journal::checksum(0x4B564A4Du, reinterpret_cast<const unsigned char *>(m.data()), m.size()));
  return m;
}

class JournalTrust : public kvtest::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // Files outside the form's drive, which no journal may touch.
    outside_ = root().string() + "-outside";
    fs::create_directories(outside_);
    std::ofstream(outside_ + "/VICTIM", std::ios::binary) << kVictim;
  }
  void TearDown() override {
    RecordsTest::TearDown();
    std::error_code ignored;
    fs::remove_all(outside_, ignored);
    for (const std::string &extra : extra_dirs_) fs::remove_all(extra, ignored);
  }

  // The customer form, its data (and set) file in data_dir and its indexes
  // in index_dir (folders of C:, "" the root), with three customers.
  void make_form(const std::string &data_dir = "", const std::string &index_dir = "") {
    if (!data_dir.empty()) fs::create_directories(host(data_dir));
    if (!index_dir.empty()) fs::create_directories(host(index_dir));
    const auto in = [](const std::string &dir, const std::string &name) {
      return "C:\\" + (dir.empty() ? "" : dir + "\\") + name;
    };
    design_customer(form);
    ASSERT_EQ(create_files(in(data_dir, "CUST.SET"), {in(index_dir, "CUSTNO.IDX"), in(index_dir, "CUSTNAME.IDX")}), 0);
    ASSERT_EQ(do_Open(0), 0) << errfunc;
    data_ = (data_dir.empty() ? "" : data_dir + "/") + "CUST.DBF";
    index_ = (index_dir.empty() ? "" : index_dir + "/") + "CUSTNO.IDX";
    insert("10101", "Alpha   ");
    kv::dos::reset_faults();
    insert("10102", "Beta    ");
    writes_ = kv::dos::call_count(kv::dos::Op::write);
    insert("10103", "Gamma   ");
    ASSERT_EQ(form_wr(0), 0);
  }
  void insert(const char *no, const char *name) {
    type_customer(form, no, name);
    ASSERT_EQ(do_Add(0, 0, 0), 0) << errfunc << " " << errcde;
  }
  // An insertion stopped before its last write (the data file's header):
  // its index entries and its record are written, the record not counted.
  void leave_half_done(const char *no) {
    type_customer(form, no, "Half    ");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      static ExitAtWrite stop(0);
      stop = ExitAtWrite(writes_);
      kv::dos::set_call_hook(&stop);
      do_Add(0, 0, 0);
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stopped before its last write";
    ASSERT_EQ(get(data_ + ".JNL").substr(0, 4), "KVJ1") << "a live journal is left";
  }
  kvtest::ToolResult check(const std::string &drive = "") {
    return kvtest::run_kvtool(drive.empty() ? root().string() : drive, "check C:\\TEST.FRM 1");
  }
  std::string victim() const {
    std::ifstream in(outside_ + "/VICTIM", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A folder beside the drive's, removed at the end.
  std::string beside(const std::string &suffix) {
    extra_dirs_.push_back(root().string() + suffix);
    return extra_dirs_.back();
  }

  static inline const std::string kVictim = "the victim's own bytes, never to be changed";
  kvtest::FormCells form;
  std::string outside_, data_, index_, csv_header_;
  std::vector<std::string> extra_dirs_;
  unsigned long writes_ = 0;
};

// A folder copied (cp -a) or moved with a live journal puts back its own
// files, and the original (for a copy) keeps its own journal for itself;
// also with the data file and the indexes in two folders.
TEST_F(JournalTrust, ACopiedOrMovedFolderRecoversItsOwnFiles) {
  struct Case {
    const char *what;
    bool two_folders;
    bool copy;
  };
  for (const Case c : {Case{"copy", false, true}, Case{"move", false, false}, Case{"copy, two folders", true, true},
                       Case{"move, two folders", true, false}}) {
    SCOPED_TRACE(c.what);
    do_Close();
    std::error_code ignored;
    for (const auto &e : fs::directory_iterator(root())) fs::remove_all(e.path(), ignored);
    put("TEST.FRM", std::string(1920 * 2, ' '));
    if (c.two_folders) make_form("DATA", "IDX");
    else make_form();
    leave_half_done("10104");
    do_Close();
    const std::string there = beside(c.copy ? "-copy" : "-moved");
    fs::remove_all(there, ignored);
    ASSERT_EQ(std::system(((c.copy ? "cp -a '" : "mv '") + root().string() + "' '" + there + "'").c_str()), 0);
    const std::string original_index = c.copy ? get(index_) : "";
    const auto in_copy = check(there);
    EXPECT_EQ(in_copy.status, 0) << in_copy.out;
    EXPECT_NE(in_copy.out.find("3 records"), std::string::npos) << in_copy.out;
    if (c.copy) {
      EXPECT_EQ(get(index_), original_index) << "the copy's rollback left the original alone";
      EXPECT_EQ(get(data_ + ".JNL").substr(0, 4), "KVJ1");
      const auto original = check();
      EXPECT_EQ(original.status, 0) << original.out;
    } else {
      ASSERT_EQ(std::system(("mv '" + there + "' '" + root().string() + "'").c_str()), 0);
    }
  }
}

// A journal whose files are not where it says (a folder moved without the
// other) is kept and reported, never ended.
TEST_F(JournalTrust, AJournalWhoseFilesAreMissingIsKeptAndReported) {
  make_form("DATA", "IDX");
  leave_half_done("10104");
  do_Close();
  fs::rename(host("IDX/CUSTNAME.IDX"), outside_ + "/CUSTNAME.IDX");
  const auto dump = kvtest::run_kvtool(root().string(), "dump C:\\TEST.FRM 1 --all");
  EXPECT_NE(dump.status, 0) << dump.out;
  EXPECT_NE(dump.out.find("CUST.DBF.JNL"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("kvtool recover"), std::string::npos) << dump.out;
  EXPECT_EQ(get("DATA/CUST.DBF.JNL").substr(0, 4), "KVJ1") << "the journal stays";
  fs::rename(outside_ + "/CUSTNAME.IDX", host("IDX/CUSTNAME.IDX"));
  const auto after = check();
  EXPECT_EQ(after.status, 0) << after.out;
}

// A journal written by hand can make no program write outside the form's
// own files: not by an absolute or relative name, not through a linked
// folder or file, not through a marker pointing into another folder.
TEST_F(JournalTrust, AHandWrittenJournalWritesNoFileOutsideTheForm) {
  make_form();
  do_Close();
  fs::create_symlink(outside_, host("LINKED"));
  fs::create_symlink(outside_ + "/VICTIM", host("LINK.DAT"));
  const std::string bad(8, 'X');
  struct Case {
    const char *what;
    std::string file;  // the side file written
    std::string bytes;
    std::string journal_outside;  // written as outside/EVIL.JNL when not empty
  };
  const std::string rel_outside = "../" + fs::path(outside_).filename().string();
  const std::vector<Case> cases = {
      {"absolute name, earlier layout", "CUST.DBF.JNL", hand_journal(true, {{outside_ + "/VICTIM", 3}}, {{0, 0, bad}}),
       ""},
      {"absolute name", "CUST.DBF.JNL", hand_journal(false, {{outside_ + "/VICTIM", 3}}, {{0, 0, bad}}), ""},
      {"relative name", "CUST.DBF.JNL", hand_journal(false, {{rel_outside + "/VICTIM", 3}}, {{0, 0, bad}}), ""},
      {"through a linked folder", "CUST.DBF.JNL", hand_journal(false, {{"LINKED/VICTIM", 3}}, {{0, 0, bad}}), ""},
      {"through a linked file", "CUST.DBF.JNL", hand_journal(false, {{"LINK.DAT", 3}}, {{0, 0, bad}}), ""},
      // The journal a marker points at names the marker's index too, and
      // (for the journal of this version) a marker beside the victim
      // points back at it.
      {"marker into another folder, earlier layout", "CUSTNO.IDX.JNL",
       std::string("KVJM") + std::string(4, '\0') +
           [&] {
             std::string m;
             put_word(m, static_cast<std::uint32_t>((outside_ + "/EVIL.JNL").size()));
             return m + outside_ + "/EVIL.JNL";
           }(),
       hand_journal(true, {{host("CUSTNO.IDX").string()}, {outside_ + "/VICTIM", 3}}, {{1, 0, bad}})},
      {"marker into another folder", "CUSTNO.IDX.JNL", hand_marker(rel_outside + "/EVIL.JNL"),
       hand_journal(false, {{"../" + root().filename().string() + "/CUSTNO.IDX"}, {"VICTIM", 3}}, {{1, 0, bad}})},
  };
  const std::string data = get("CUST.DBF"), index = get("CUSTNO.IDX");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = get(c.file);
    std::ofstream(outside_ + "/VICTIM", std::ios::binary) << kVictim;
    put(c.file, c.bytes);
    if (!c.journal_outside.empty()) {
      std::ofstream(outside_ + "/EVIL.JNL", std::ios::binary) << c.journal_outside;
      std::ofstream(outside_ + "/VICTIM.JNL", std::ios::binary) << hand_marker("EVIL.JNL");
    }
    const auto result = check();
    EXPECT_EQ(victim(), kVictim) << result.out;
    EXPECT_EQ(get("CUST.DBF"), data);
    EXPECT_EQ(get("CUSTNO.IDX"), index);
    put(c.file, before);
  }
}

// Offsets and sizes beyond the file's are damage: nothing is written, and
// the file does not grow.
TEST_F(JournalTrust, ASaveBeyondItsFileIsRefused) {
  make_form();
  do_Close();
  const std::string data = get("CUST.DBF");
  const std::uint64_t far = std::uint64_t{1} << 33;
  for (const bool earlier : {true, false}) {
    for (const auto &[size, offset] : {std::pair<std::uint64_t, std::uint64_t>{~std::uint64_t{0}, far},
                                       {data.size(), data.size() - 4},
                                       {far + 16, far}}) {
      SCOPED_TRACE(std::to_string(earlier) + " " + std::to_string(offset));
      put("CUST.DBF.JNL", hand_journal(earlier, {{"CUST.DBF", size}}, {{0, offset, "XXXXXXXX"}}));
      const auto result = check();
      EXPECT_EQ(fs::file_size(host("CUST.DBF")), data.size()) << result.out;
      EXPECT_EQ(get("CUST.DBF"), data);
      EXPECT_NE(result.out.find("CUST.DBF.JNL"), std::string::npos) << result.out;
    }
  }
}

// Random damage to a live journal (a fixed seed): the operation is put back
// whole, or the journal is refused and nothing is written; never a form
// rolled back in part.
TEST_F(JournalTrust, RandomDamageToALiveJournalNeverLeavesTheFormUnsound) {
  make_form();
  leave_half_done("10104");
  do_Close();
  const std::vector<std::string> names = {"CUST.DBF",     "CUSTNO.IDX",     "CUSTNAME.IDX",
                                          "CUST.DBF.JNL", "CUSTNO.IDX.JNL", "CUSTNAME.IDX.JNL"};
  std::map<std::string, std::string> saved;
  for (const auto &n : names) saved[n] = get(n);
  const std::string &journal = saved["CUST.DBF.JNL"];
  std::size_t used = journal.size();
  while (used > 0 && journal[used - 1] == '\0') --used;
  std::mt19937 rng(21);
  int refused = 0, put_back = 0, unsound = 0;
  for (int round = 0; round < 120; ++round) {
    std::string damaged = journal;
    const int changes = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < changes; ++k) damaged[rng() % used] ^= static_cast<char>(1 + rng() % 255);
    for (const auto &[n, bytes] : saved) put(n, bytes);
    put("CUST.DBF.JNL", damaged);
    const auto result = check();
    if (result.status == 0) {
      ++put_back;
      continue;
    }
    // Refused: said so, and not a byte of the form's files written.
    bool untouched = result.out.find("cannot be put back") != std::string::npos;
    for (const auto &n : {"CUST.DBF", "CUSTNO.IDX", "CUSTNAME.IDX"}) untouched = untouched && get(n) == saved[n];
    if (untouched) ++refused;
    else ++unsound;
  }
  std::printf("%d put back, %d refused, %d left unsound\n", put_back, refused, unsound);
  EXPECT_EQ(unsound, 0);
}

// A journal that begins as one but cannot be read is refused with its name
// and what to do; `kvtool recover` shows it and with --discard sets it
// aside, so that the form can be used again. A sound one it puts back.
TEST_F(JournalTrust, RecoverShowsPutsBackOrSetsAside) {
  make_form();
  leave_half_done("10104");
  do_Close();
  const auto shown = kvtest::run_kvtool(root().string(), "recover C:\\TEST.FRM --dry-run");
  EXPECT_EQ(shown.status, 1) << shown.out;
  EXPECT_NE(shown.out.find("CUSTNO.IDX:"), std::string::npos) << shown.out;
  EXPECT_EQ(get("CUST.DBF.JNL").substr(0, 4), "KVJ1") << "only shown";
  const auto put_back = kvtest::run_kvtool(root().string(), "recover C:\\TEST.FRM");
  EXPECT_EQ(put_back.status, 0) << put_back.out;
  EXPECT_NE(put_back.out.find("put back"), std::string::npos) << put_back.out;
  EXPECT_EQ(check().status, 0);

  put("CUST.DBF.JNL", "KVJ1" + std::string(40, '\x5A'));
  const auto dump = kvtest::run_kvtool(root().string(), "dump C:\\TEST.FRM 1");
  EXPECT_EQ(dump.status, 2) << dump.out;
  EXPECT_EQ(dump.out.find("in use by another program"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("CUST.DBF.JNL"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("kvtool recover"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("--discard"), std::string::npos) << dump.out;
  std::ofstream(host("ROW.CSV")) << "No,Name,F3,F4,F5\n10111,Refused,\"Smith ,Jo\",12.50,7\n";
  const auto load = kvtest::run_kvtool(root().string(), "load C:\\TEST.FRM 1 '" + host("ROW.CSV").string() + "'");
  EXPECT_EQ(load.status, 2) << load.out;
  EXPECT_NE(load.out.find("CUST.DBF.JNL"), std::string::npos) << load.out;
  const auto checked = check();
  EXPECT_EQ(checked.status, 1) << checked.out;
  EXPECT_NE(checked.out.find("cannot be put back"), std::string::npos) << checked.out;
  const auto discarded = kvtest::run_kvtool(root().string(), "recover C:\\TEST.FRM --discard");
  EXPECT_EQ(discarded.status, 0) << discarded.out;
  EXPECT_EQ(get("CUST.DBF.JNL.SET-ASIDE"), "KVJ1" + std::string(40, '\x5A')) << "renamed, never deleted";
  const auto again = kvtest::run_kvtool(root().string(), "dump C:\\TEST.FRM 1");
  EXPECT_EQ(again.status, 0) << again.out;

  // A damaged marker of an index: the same.
  put("CUSTNO.IDX.JNL", "KVJM" + std::string(20, '\x33'));
  const auto marker = check();
  EXPECT_EQ(marker.status, 1) << marker.out;
  EXPECT_NE(marker.out.find("CUSTNO.IDX.JNL of an operation cut short cannot be put back"), std::string::npos)
      << marker.out;
  EXPECT_EQ(kvtest::run_kvtool(root().string(), "recover C:\\TEST.FRM --discard").status, 0);
  EXPECT_EQ(check().status, 0);
}

// Side files linked elsewhere are neither followed nor made: a writer
// refuses to journal through a link, and no reader or writer stores into,
// or makes, what a link points at.
TEST_F(JournalTrust, LinkedSideFilesAreNeitherFollowedNorMade) {
  make_form();
  do_Close();
  const auto dumped = kvtest::run_kvtool(root().string(), "dump C:\\TEST.FRM 1 --csv");
  csv_header_ = dumped.out.substr(0, dumped.out.find('\n'));
  struct Case {
    const char *side;
    bool dangling;
  };
  int row = 0;
  for (const Case c : {Case{"CUST.DBF.JNL", false}, Case{"CUST.DBF.SHM", false}, Case{"CUSTNO.IDX.SHM", false},
                       Case{"CUST.DBF.JNL", true}, Case{"CUSTNO.IDX.SHM", true}}) {
    SCOPED_TRACE(std::string(c.side) + (c.dangling ? " dangling" : ""));
    const std::string side_before = get(c.side);
    const std::string target = outside_ + (c.dangling ? "/MADE" : "/VICTIM");
    fs::remove(host(c.side));
    fs::create_symlink(target, host(c.side));
    // A writer and readers in programs of their own, and a look-up here.
    std::ofstream(host("ROW.CSV")) << csv_header_ << "\n" << 10190 + (++row) << ",Linked,\"Smith ,Jo\",12.50,7\n";
    const auto load = kvtest::run_kvtool(root().string(), "load C:\\TEST.FRM 1 '" + host("ROW.CSV").string() + "'");
    // Through a linked journal nothing may be written; beside a linked
    // shared state the writer goes on without it.
    const bool journal = std::string(c.side).ends_with(".JNL");
    EXPECT_EQ(load.out.find("1 rows loaded") != std::string::npos, !journal) << load.out;
    (void)kvtest::run_kvtool(root().string(), "dump C:\\TEST.FRM 1");
    ASSERT_EQ(do_Open(0), 0);
    std::string key = "10101";
    locate_index(0, reinterpret_cast<unsigned char *>(key.data()));
    do_Close();
    if (c.dangling) EXPECT_FALSE(fs::exists(target)) << "made at the link's target";
    else EXPECT_EQ(victim(), kVictim);
    fs::remove(host(c.side));
    put(c.side, side_before);
  }
}

// A journal removed (or replaced) while a writer runs is made again (or
// taken) before its next change: a writer killed after that leaves nothing
// half done.
TEST_F(JournalTrust, AJournalRemovedUnderAWriterIsMadeAgain) {
  make_form();
  do_Close();
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (do_Open(0) != 0) _exit(2);
      char no[16];
      for (int i = 0;; ++i) {
        std::snprintf(no, sizeof no, "%05d", 20000 + round * 10000 + i % 9999);
        type_customer(form, no, "Writer  ");
        do_Add(0, 0, 0);
      }
    }
    const auto wait_for = [](auto &&done) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return done();
    };
    ASSERT_TRUE(wait_for([&] { return exists("CUST.DBF.JNL"); }));
    if (round % 2 == 0) {
      fs::remove(host("CUST.DBF.JNL"));
      EXPECT_TRUE(wait_for([&] { return exists("CUST.DBF.JNL"); })) << "the writer made its journal again";
    } else {
      // Replaced by another file: the writer takes that one.
      put("OTHER.JNL", std::string(16, '\0'));
      fs::rename(host("OTHER.JNL"), host("CUST.DBF.JNL"));
      EXPECT_TRUE(wait_for([&] { return get("CUST.DBF.JNL").find_first_not_of('\0') != std::string::npos; }))
          << "the writer writes the file now there";
    }
    // Killed some time after that, in the middle of an operation or not.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const auto result = check();
    EXPECT_EQ(result.status, 0) << result.out;
    if (HasFailure()) break;
  }
}

// Side files of files that are gone are cleaned away: a rebuild's new
// indexes leave none, and check --fix-side-files removes those of files
// removed by hand, keeping side files of files there and live journals.
TEST_F(JournalTrust, SideFilesOfFilesGoneAreCleanedAway) {
  make_form();
  do_Close();
  const auto rebuilt = kvtest::run_kvtool(root().string(), "rebuild C:\\TEST.FRM 1");
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.out;
  for (const char *left : {"CUSTNO.ID$", "CUSTNO.ID$.JNL", "CUSTNO.ID$.SHM", "CUSTNAME.ID$.JNL", "CUSTNAME.ID$.SHM"})
    EXPECT_FALSE(exists(left)) << left;
  put("OLD.IDX.JNL", hand_marker("CUST.DBF.JNL"));
  put("OLD.IDX.SHM", std::string(16, '\0'));
  const std::string live = hand_journal(false, {{"GONE.DBF", 3}}, {});
  put("GONE.DBF.JNL", live);
  const auto fixed = kvtest::run_kvtool(root().string(), "check C:\\TEST.FRM 1 --fix-side-files");
  EXPECT_EQ(fixed.status, 0) << fixed.out;
  EXPECT_FALSE(exists("OLD.IDX.JNL"));
  EXPECT_FALSE(exists("OLD.IDX.SHM"));
  EXPECT_NE(fixed.out.find("OLD.IDX.SHM"), std::string::npos) << fixed.out;
  EXPECT_EQ(get("GONE.DBF.JNL"), live) << "a live journal stays";
  for (const char *kept : {"CUST.DBF.JNL", "CUST.DBF.SHM", "CUSTNO.IDX.JNL", "CUSTNO.IDX.SHM"})
    EXPECT_TRUE(exists(kept)) << kept;
}

}  // namespace

// A record written in one pass (its bytes summed as they are copied)
// carries the check a reader makes of it, for every length and both kinds
// of record, short names and spans of a few bytes included; and a change
// of any one byte of it changes the check.
TEST(JournalCheck, ARecordWrittenInOnePassCarriesTheReadersCheck) {
  std::mt19937 rng(21);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 100; ++n) lengths.push_back(n);
  for (const std::size_t n : {255u, 256u, 257u, 1000u, 2048u, 4096u}) lengths.push_back(n);
  for (const std::size_t words : {6u, 8u}) {
    for (const std::size_t n : lengths) {
      SCOPED_TRACE(std::to_string(words) + " words, " + std::to_string(n) + " bytes");
      kv::journal::RecordHead head;
      head.count = words;
      for (std::size_t k = 0; k < words; ++k) head.words[k] = static_cast<std::uint32_t>(rng());
      std::vector<unsigned char> bytes(n), record(4 * words + n + 4 + 1, 0xEE);
      for (unsigned char &b : bytes) b = static_cast<unsigned char>(rng());
      const auto salt = static_cast<std::uint32_t>(rng());
      const std::size_t length = kv::journal::put_record(salt, record.data(), head, bytes.data(), n);
      ASSERT_EQ(length, 4 * words + n + 4);
      EXPECT_EQ(record[length], 0xEE) << "nothing written past the record";
      for (std::size_t k = 0; k < words; ++k) EXPECT_EQ(kv::get_le32(record.data() + 4 * k), head.words[k]);
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), record.begin() + static_cast<long>(4 * words)));
      const std::uint32_t check = kv::get_le32(record.data() + length - 4);
      ASSERT_EQ(check, kv::journal::checksum(salt, record.data(), length - 4));
      EXPECT_NE(kv::journal::checksum(salt + 1, record.data(), length - 4), check) << "another operation's salt";
      for (std::size_t at = 0; at + 4 < length; at += 1 + at / 64) {
        std::vector<unsigned char> damaged(record.begin(), record.begin() + static_cast<long>(length - 4));
        damaged[at] ^= static_cast<unsigned char>(1 + rng() % 255);
        EXPECT_NE(kv::journal::checksum(salt, damaged.data(), damaged.size()), check) << "byte " << at;
      }
    }
  }
}
