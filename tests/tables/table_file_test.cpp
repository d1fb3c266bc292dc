// The table file: a fresh table byte for byte, loading, storing, short and
// damaged files.
#include <korvane/screen.h>
#include <kv/table_format.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "table_fixture.h"

namespace kvtest {
namespace {

// These tests compare the table in memory with the bytes of T.OOP: allocation, load, store, cut
// files and refused headers, then the column names, list and step helpers by themselves. A file
// test first allocates a table, may change its bytes through get and put, and then loads it.
// tbl_element both returns a payload and moves tbl_current, so checks of tbl_current must follow
// the fetch they belong to.
TEST_F(TableTest, FreshTableOfTenByTenByteForByte) {
  allocate();
  const std::string file = get("T.OOP");
  ASSERT_EQ(file.size(), 84u + 110u * 124u);
  EXPECT_EQ(file.substr(0, 68), std::string(68, '\0'));
  EXPECT_EQ(word(file, 68), 110);
  EXPECT_EQ(word(file, 72), 0);
  EXPECT_EQ(word(file, 76), 124);
  EXPECT_EQ(word(file, 80), 84 + 110 * 124);

  // Each group: its first element and row 1 share name and number, then
  // rows 2..10; the numbering skips one after each group.
  for (long k = 1; k <= 110; ++k) {
    SCOPED_TRACE("element " + std::to_string(k));
    const std::size_t at = element_at(k);
    const long group = (k - 1) / 11 + 1;
    // The remainder runs 0 to 10 and 0 is raised to 1, so elements 1 and 2 are both row 1, element
    // 3 is row 2 and element 11 is row 10.
    const long row = std::max((k - 1) % 11, 1L);
    const std::string name = std::string(1, static_cast<char>('A' + group - 1)) + std::to_string(row);
    EXPECT_EQ(file.substr(at, 4), std::string("M\0\0\0", 4));
    EXPECT_EQ(word(file, at + 4), 4);
    EXPECT_EQ(word(file, at + 8), 0);
    EXPECT_EQ(word(file, at + 12), 10);
    EXPECT_EQ(word(file, at + 16), 10);
    EXPECT_EQ(word(file, at + 20), static_cast<long>(at));
    EXPECT_EQ(word(file, at + 24), 3);
    // The stored length counts the closing NUL: 3 for "A1", 4 for "J10".
    EXPECT_EQ(word(file, at + 28), static_cast<long>(name.size() + 1));
    // Element 11 has number 10 and element 12, the first of group B, has 11 + 1 = 12, so 11 is not
    // used. Element 110 gets 99 + 10 = 109.
    EXPECT_EQ(word(file, at + 32), (group - 1) * 11 + row);
    EXPECT_EQ(file.substr(at + 36, 88), name + std::string(88 - name.size(), '\0'));
  }
  EXPECT_EQ(file.substr(element_at(1) + 36, 3), std::string("A1\0", 3));
  EXPECT_EQ(file.substr(element_at(2) + 36, 3), std::string("A1\0", 3));
  EXPECT_EQ(file.substr(element_at(3) + 36, 3), std::string("A2\0", 3));
  EXPECT_EQ(word(file, element_at(12) + 32), 12);
  EXPECT_EQ(file.substr(element_at(110) + 36, 4), std::string("J10\0", 4));

  // In memory the table stands as a load would read it back.
  ASSERT_NE(tbl_list, nullptr);
  // The list holds one element more than the 110 of the file header, a zeroed one at the end.
  EXPECT_EQ(tbl_list->count, 111);
  EXPECT_STREQ(tbl_element(110), "J10");
  EXPECT_EQ(std::string(reinterpret_cast<char *>(tbl_current), 124), file.substr(element_at(110), 124));
  ASSERT_NE(tbl_element(111), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(tbl_current), 124), std::string(124, '\0'));
  EXPECT_EQ(tbl_loaded, 0);
}

TEST_F(TableTest, LoadGivesTheStepsAndOneZeroedElement) {
  allocate();
  // A leftover value, so that the 0 expected below shows that the load resets it.
  step_count = 7;
  ASSERT_EQ(tbl_load(0), 0);
  EXPECT_EQ(errcde, 0);
  EXPECT_EQ(tbl_loaded, 1);
  EXPECT_EQ(step_count, 0);
  EXPECT_EQ(tbl_count(), 110);
  // The load reports 110 here although the fresh file's word at 72 is still 0.
  EXPECT_EQ(tbl_highest(), 110);
  ASSERT_NE(tbl_list, nullptr);
  EXPECT_EQ(tbl_list->count, 111);

  char *payload = tbl_element(110);
  ASSERT_NE(payload, nullptr);
  EXPECT_STREQ(payload, "J10");
  EXPECT_EQ(reinterpret_cast<unsigned char *>(payload), tbl_current + 36);
  ASSERT_NE(tbl_element(111), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(tbl_current), 124), std::string(124, '\0'));
  // A fetch outside the list also clears tbl_current, so a caller cannot go on using the element
  // fetched before.
  EXPECT_EQ(tbl_element(112), nullptr);
  EXPECT_EQ(tbl_current, nullptr);
  EXPECT_EQ(tbl_element(0), nullptr);
  EXPECT_EQ(tbl_current, nullptr);
}

TEST_F(TableTest, StoreWritesEveryElementBackAndCanBeRepeated) {
  allocate();
  ASSERT_EQ(tbl_load(0), 0);
  ASSERT_NE(tbl_element(5), nullptr);
  kv::table::write_step(tbl_current, {1, 3, 7, "LOAD"});
  ASSERT_EQ(tbl_store(0), 0);
  EXPECT_EQ(tbl_handle, 0u);

  std::string file = get("T.OOP");
  // The zeroed element 111 is written too, which makes the file 124 bytes longer, while the count
  // at 68 stays 110.
  ASSERT_EQ(file.size(), 84u + 111u * 124u);
  EXPECT_EQ(word(file, 68), 110);
  EXPECT_EQ(word(file, 72), 110);
  // The payload holds three 4-byte words for form, row and column, then the statement at 36 + 12 =
  // 48. The expected string is split after \x01 because the '4' would otherwise be read as part of
  // the hex escape.
  const std::size_t at = element_at(5);
  // Only the low bytes of the step words change: "A4" keeps its '4'.
  EXPECT_EQ(file.substr(at + 36, 16), std::string("\x01"
                                                  "4\0\0\x03\0\0\0\x07\0\0\0LOAD",
                                                  16));
  EXPECT_EQ(word(file, at + 20), static_cast<long>(at));
  EXPECT_EQ(file.substr(element_at(111), 124), std::string(124, '\0'));

  // Changes after a store reach the file with the next store.
  ASSERT_NE(tbl_element(6), nullptr);
  kv::table::write_step(tbl_current, {2, 4, 8, "HALT"});
  ASSERT_EQ(tbl_store(0), 0);
  file = get("T.OOP");
  EXPECT_EQ(file.substr(element_at(6) + 48, 5), std::string("HALT\0", 5));
}

TEST_F(TableTest, ShortFileReadsTheMissingElementsAsZeros) {
  allocate();
  std::string file = get("T.OOP");
  // Cuts inside element 51: its 36 leading bytes and 24 of its payload remain, 64 bytes are lost,
  // and the header still counts 110 elements.
  file.resize(element_at(51) + 60);
  put("T.OOP", file);
  ASSERT_EQ(tbl_load(0), 0);
  ASSERT_EQ(tbl_list->count, 111);
  ASSERT_NE(tbl_element(50), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(tbl_current), 124), file.substr(element_at(50), 124));
  ASSERT_NE(tbl_element(51), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(tbl_current), 124),
            file.substr(element_at(51), 60) + std::string(64, '\0'));
  for (int k = 52; k <= 111; ++k) {
    ASSERT_NE(tbl_element(k), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(tbl_current), 124), std::string(124, '\0')) << k;
  }
}

// A header to be refused: count goes to offset 68 and element_size to offset 76 of an otherwise
// fresh file.
struct Damage {
  const char *what;
  long count;
  long element_size;
  std::size_t file_size;  // 0: the whole file
};

void PrintTo(const Damage &damage, std::ostream *os) { *os << damage.what; }

class DamagedTable : public TableTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedTable, IsRefusedWithoutAllocatingItsCount) {
  allocate();
  std::string file = get("T.OOP");
  // Both words are written before the file is cut, as put_word indexes the string and offsets 68
  // and 76 lie beyond a 40-byte one.
  put_word(file, 68, GetParam().count);
  put_word(file, 76, GetParam().element_size);
  if (GetParam().file_size != 0) file.resize(GetParam().file_size);
  put("T.OOP", file);
  EXPECT_EQ(tbl_load(0), TBL_IO_ERROR);
  EXPECT_EQ(errcde, TBL_IO_ERROR);
  EXPECT_EQ(tbl_loaded, 0);
  // After a refusal the list still exists but is empty, so fetching element 1 gives null.
  ASSERT_NE(tbl_list, nullptr);
  EXPECT_EQ(tbl_list->count, 0);
  EXPECT_EQ(tbl_element(1), nullptr);
  EXPECT_EQ(tbl_handle, 0u);
}

// "size" and "short" keep the good count of 110, so they fail by the element size and by the
// missing header bytes. "beyond" is one past the largest count allowed.
INSTANTIATE_TEST_SUITE_P(Headers, DamagedTable,
                         ::testing::Values(Damage{"zero", 0, 124, 0}, Damage{"negative", -1, 124, 0},
                                           Damage{"huge", 0x7FFFFFFF, 124, 0},
                                           Damage{"beyond", TBL_MAX_ELEMENTS + 1, 124, 0}, Damage{"size", 110, 100, 0},
                                           Damage{"short", 110, 124, 40}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST_F(TableTest, LoadWithoutAFileNameCannotOpen) {
  // SetUp has filled in the name, so it is emptied here; the failure is reported as not opened,
  // not as an I/O error.
  tbl_name[0] = '\0';
  EXPECT_EQ(tbl_load(0), TBL_NOT_OPENED);
  EXPECT_EQ(errcde, TBL_NOT_OPENED);
  EXPECT_EQ(tbl_loaded, 0);
}

TEST_F(TableTest, AllocRefusesBadArgumentsAndAClosedFile) {
  EXPECT_EQ(tbl_alloc(0, 10, 10), -1);  // no file open
  allocate();
  ULONG action = 0;
  // allocate() closed the file and zeroed the handle. It is opened again so that the calls below
  // are refused for their arguments; TearDown closes it.
  ASSERT_EQ(DosOpen(tbl_name, &tbl_handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR);
  EXPECT_EQ(tbl_alloc(0, 0, 10), -1);
  // 327 is the last column with a name, so 328 groups are one too many.
  EXPECT_EQ(tbl_alloc(0, 328, 10), -1);
  EXPECT_EQ(tbl_alloc(0, 10, 0), -1);
  // The group count is in range here, but 327 times 0xFFFFFFFF does not fit in 32 bits.
  EXPECT_EQ(tbl_alloc(0, 327, 0xFFFFFFFFu), -1);
}

// Letters count like digits from 1 to 26 with no zero: AA is 26 + 1 = 27, and LO is 12 * 26 + 15 =
// 327. Index 0 gives "0", and an index past the end gives an empty string.
TEST(TableColumns, RunFromAToLO) {
  EXPECT_STREQ(tbl_column_name(0), "0");
  EXPECT_STREQ(tbl_column_name(1), "A");
  EXPECT_STREQ(tbl_column_name(26), "Z");
  EXPECT_STREQ(tbl_column_name(27), "AA");
  EXPECT_STREQ(tbl_column_name(52), "AZ");
  EXPECT_STREQ(tbl_column_name(53), "BA");
  EXPECT_STREQ(tbl_column_name(327), "LO");
  EXPECT_STREQ(tbl_column_name(328), "");
  EXPECT_EQ(kv::table::cell_name(327, 100), "LO100");
}

TEST(TableList, FetchesByTheNearestWalkInAnyOrder) {
  TBL_LIST *list = lst_create(8);
  ASSERT_NE(list, nullptr);
  // Each element carries its own index in its first byte, so a walk that stops one off shows up as
  // a wrong value.
  for (int i = 1; i <= 30; ++i) *lst_append(list) = static_cast<unsigned char>(i);
  // The order mixes single steps both ways, jumps to both ends and a return to 15, so fetches
  // start from many different positions.
  for (long n : {7L, 6L, 8L, 30L, 1L, 29L, 15L, 16L, 2L, 15L}) {
    unsigned char *element = lst_fetch(list, n);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(*element, n);
    EXPECT_EQ(list->current_index, n);
  }
  EXPECT_EQ(lst_fetch(list, 31), nullptr);
  // A failed fetch leaves no current element, and index 0 stands for that.
  EXPECT_EQ(list->current_index, 0);
  EXPECT_EQ(lst_fetch(list, 0), nullptr);
  lst_free(list);
}

TEST(TableStep, StatementIsAtMostElevenBytesEvenWithoutANul) {
  unsigned char element[124];
  // With no NUL anywhere, statement_of has to stop by its own limit of 11 bytes.
  std::fill(std::begin(element), std::end(element), static_cast<unsigned char>('X'));
  EXPECT_EQ(kv::table::statement_of(element), std::string(11, 'X'));
  kv::table::write_step(element, {3, 4, 5, "GOSUB 100 TOO LONG"});
  const kv::table::Step step = kv::table::read_step(element);
  EXPECT_EQ(step.form, 3);
  EXPECT_EQ(step.row, 4);
  EXPECT_EQ(step.col, 5);
  EXPECT_EQ(step.statement, "GOSUB 100 T");
  // Byte 37 is the second byte of the form word. write_step leaves it alone, and read_step still
  // gives 3 because it takes the low byte.
  EXPECT_EQ(element[37], 'X');
  // The statement fills bytes 48 to 58, so byte 59 shows that the longer text was cut without
  // running over.
  EXPECT_EQ(element[59], 'X');
}

}  // namespace
}  // namespace kvtest
