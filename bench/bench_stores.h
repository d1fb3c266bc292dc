// The key-to-record stores the index benchmarks compare, one operation per
// call and one transaction per write, as our operations are:
//
//   korvane        our index C:\BENCH.IDX (slot 0)
//   wal            SQLite, journal_mode=WAL
//   rollback       SQLite, journal_mode=OFF
//   exclusive      SQLite, WAL in locking_mode=EXCLUSIVE (no shared memory)
//   batched        SQLite WAL, one transaction around the bulk insert
//   lmdb           LMDB, MDB_NOSYNC | MDB_NOMETASYNC, pages written by pwrite
//   lmdb_writemap  the same with MDB_WRITEMAP: writes into the mapping
//
// SQLite keeps the keys in a WITHOUT ROWID table whose primary key is
// (key, record number), so that a look-up and the walk read one B-tree as
// ours do; synchronous=OFF everywhere: no side pays for durability our
// engine does not give. A look-up on LMDB is one read transaction (reset
// and renewed, as its authors advise).
#pragma once

#include <korvane/index.h>
#include <kv/index_node.h>
#include <kv/drives.h>
#include <lmdb.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bench_support.h"

namespace bench {

inline constexpr unsigned kWidth = 10;

enum class Side { korvane, wal, rollback, exclusive, batched, lmdb, lmdb_writemap };

struct SideName {
  std::string_view name;
  Side side;
};
inline constexpr std::array<SideName, 7> kSideNames{{{"korvane", Side::korvane},
                                                     {"wal", Side::wal},
                                                     {"rollback", Side::rollback},
                                                     {"exclusive", Side::exclusive},
                                                     {"batched", Side::batched},
                                                     {"lmdb", Side::lmdb},
                                                     {"lmdb_writemap", Side::lmdb_writemap}}};

inline std::optional<Side> side_named(std::string_view name) {
  for (const SideName &s : kSideNames)
    if (s.name == name) return s.side;
  return std::nullopt;
}

[[noreturn]] inline void fail(const char *what) {
  std::fprintf(stderr, "bench: %s failed (errcde %d, %s)\n", what, errcde, errfunc);
  std::exit(1);
}

// Key i, made again whenever it is needed so that no table of N keys takes
// memory: ten characters of a 64-bit mix of i, in an order unrelated to i.
struct Key {
  char text[kWidth + 1];
  explicit Key(std::uint64_t i) {
    std::uint64_t z = mixed(i);
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char &c : std::span<char>(text, kWidth)) {
      c = alphabet[z % 36];
      z /= 36;
    }
    text[kWidth] = '\0';
  }
};

// What a walk from the first key to the last met: how many entries, and the
// sum of their record numbers.
struct Walked {
  std::size_t count = 0;
  unsigned long long sum = 0;
};

inline constexpr long kAbsent = -2;

class Store {
 public:
  virtual ~Store() = default;
  // Around a bulk insert: one transaction where the side batches.
  virtual void begin_bulk() {}
  virtual void end_bulk() {}
  virtual void insert(const Key &k, long record) = 0;
  // The record of k, or kAbsent.
  virtual long find(const Key &k) = 0;
  virtual Walked walk() = 0;
  // Removes (k, record); false when it was not there (where the side says).
  virtual bool remove(const Key &k, long record) = 0;
};

class OurStore final : public Store {
 public:
  // The index C:\BENCH.IDX, made new when create.
  explicit OurStore(bool create) {
    HFILE h = 0;
    ULONG action = 0;
    const ULONG how = create ? OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW
                             : OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
    if (DosOpen("C:\\BENCH.IDX", &h, &action, 0, FILE_NORMAL, how, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
                nullptr) != NO_ERROR)
      fail("DosOpen");
    INDEX hdr{};
    if (create) {
      hdr.Key_Len = kWidth + 1;
      hdr.Max_Obj = 4072 / (kWidth + 5) - 1;
      if (write_index_header(h, &hdr) != 0) fail("header");
    } else if (read_index_header(h, &hdr) != 0) {
      fail("header");
    }
    hdr.locked = h;
    Korvane[0] = hdr;
    RDBMS[0] = ISAM{};
    RDBMS[0].Handle = h;
    handle_ = h;
  }
  ~OurStore() override { DosClose(handle_); }
  OurStore(const OurStore &) = delete;
  OurStore &operator=(const OurStore &) = delete;

  void insert(const Key &k, long record) override {
    if (avl_insert(0, as_index_key(k), record, 0) != 0) fail("avl_insert");
  }
  long find(const Key &k) override {
    const long r = locate_index(0, as_index_key(k));
    if (r == -1) fail("locate_index");
    return r;
  }
  Walked walk() override {
    Walked w;
    std::memset(indexKey, ' ', kWidth);
    indexKey[kWidth] = '\0';
    if (locate_index(0, reinterpret_cast<unsigned char *>(indexKey)) != kAbsent) fail("first key");
    long node = RDBMS[0].Curr_Node;
    if (node == 0) return w;
    if (locate_file(0, node, nullptr) == nullptr && errcde != 0) fail("locate_file");
    const auto key_len = static_cast<std::size_t>(Korvane[0].Key_Len);
    unsigned char *cursor = B_tree->buffer;
    for (;;) {
      w.sum += static_cast<unsigned long long>(kv::entry_number(cursor, key_len, 0));
      ++w.count;
      const long at = node;
      const unsigned char *was = cursor;
      if (search_next(0, &node, &cursor) < 0) fail("search_next");
      if (node == at && cursor == was) return w;  // the last entry: a step stays where it is
    }
  }
  // avl_delete does not tell whether the entry was there: true.
  bool remove(const Key &k, long record) override {
    if (avl_delete(0, as_index_key(k), record) != 0) fail("avl_delete");
    return true;
  }

 private:
  static unsigned char *as_index_key(const Key &k) {
    std::memcpy(indexKey, k.text, kWidth + 1);
    return reinterpret_cast<unsigned char *>(indexKey);
  }
  HFILE handle_ = 0;
};

class SqliteStore final : public Store {
 public:
  SqliteStore(const std::filesystem::path &file, Side side, bool create) : batched_(side == Side::batched) {
    check(sqlite3_open(file.c_str(), &db_), "open");
    const char *mode = side == Side::rollback    ? "PRAGMA journal_mode=OFF;"
                       : side == Side::exclusive ? "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL;"
                                                 : "PRAGMA journal_mode=WAL;";
    // Beside other processes (the mixed bench) a busy database is waited for.
    sqlite3_busy_timeout(db_, 60'000);
    check(sqlite3_exec(db_, mode, nullptr, nullptr, nullptr), "journal mode");
    check(sqlite3_exec(db_, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr), "synchronous");
    if (create)
      check(sqlite3_exec(db_, "CREATE TABLE t(k TEXT, r INTEGER, PRIMARY KEY(k, r)) WITHOUT ROWID;", nullptr, nullptr,
                         nullptr),
            "schema");
    ins_ = prepare("INSERT INTO t(k, r) VALUES(?1, ?2)");
    sel_ = prepare("SELECT r FROM t WHERE k = ?1");
    all_ = prepare("SELECT r FROM t ORDER BY k");
    del_ = prepare("DELETE FROM t WHERE k = ?1 AND r = ?2");
  }
  ~SqliteStore() override {
    for (sqlite3_stmt *s : {ins_, sel_, all_, del_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  SqliteStore(const SqliteStore &) = delete;
  SqliteStore &operator=(const SqliteStore &) = delete;

  void begin_bulk() override {
    if (batched_) check(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), "begin");
  }
  void end_bulk() override {
    if (batched_) check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), "commit");
  }
  void insert(const Key &k, long record) override {
    sqlite3_bind_text(ins_, 1, k.text, kWidth, SQLITE_STATIC);
    sqlite3_bind_int64(ins_, 2, record);
    check(sqlite3_step(ins_), "insert");
    sqlite3_reset(ins_);
  }
  long find(const Key &k) override {
    sqlite3_bind_text(sel_, 1, k.text, kWidth, SQLITE_STATIC);
    const int rc = sqlite3_step(sel_);
    check(rc, "select");
    const long r = rc == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(sel_, 0)) : kAbsent;
    sqlite3_reset(sel_);
    return r;
  }
  Walked walk() override {
    Walked w;
    int rc = 0;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
      w.sum += static_cast<unsigned long long>(sqlite3_column_int64(all_, 0));
      ++w.count;
    }
    check(rc, "walk");
    sqlite3_reset(all_);
    return w;
  }
  bool remove(const Key &k, long record) override {
    sqlite3_bind_text(del_, 1, k.text, kWidth, SQLITE_STATIC);
    sqlite3_bind_int64(del_, 2, record);
    check(sqlite3_step(del_), "delete");
    sqlite3_reset(del_);
    return sqlite3_changes(db_) == 1;
  }

 private:
  void check(int rc, const char *what) const {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
      std::fprintf(stderr, "bench: sqlite %s: %s\n", what, sqlite3_errmsg(db_));
      std::exit(1);
    }
  }
  sqlite3_stmt *prepare(const char *sql) {
    sqlite3_stmt *s = nullptr;
    check(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), sql);
    return s;
  }
  sqlite3 *db_ = nullptr;
  bool batched_ = false;
  sqlite3_stmt *ins_ = nullptr, *sel_ = nullptr, *all_ = nullptr, *del_ = nullptr;
};

class LmdbStore final : public Store {
 public:
  LmdbStore(const std::filesystem::path &file, Side side) {
    check(mdb_env_create(&env_), "env_create");
    check(mdb_env_set_mapsize(env_, std::size_t{16} << 30), "set_mapsize");
    check(mdb_env_set_maxreaders(env_, 64), "set_maxreaders");
    const unsigned flags =
        MDB_NOSUBDIR | MDB_NOSYNC | MDB_NOMETASYNC | (side == Side::lmdb_writemap ? MDB_WRITEMAP : 0U);
    check(mdb_env_open(env_, file.c_str(), flags, 0644), "env_open");
    MDB_txn *txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn), "txn_begin");
    check(mdb_dbi_open(txn, nullptr, 0, &dbi_), "dbi_open");
    check(mdb_txn_commit(txn), "commit");
    check(mdb_txn_begin(env_, nullptr, MDB_RDONLY, &reader_), "reader");
    mdb_txn_reset(reader_);
  }
  ~LmdbStore() override {
    mdb_txn_abort(reader_);
    mdb_env_close(env_);
  }
  LmdbStore(const LmdbStore &) = delete;
  LmdbStore &operator=(const LmdbStore &) = delete;

  void insert(const Key &k, long record) override {
    MDB_txn *txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn), "txn_begin");
    MDB_val key{kWidth, const_cast<char *>(k.text)};
    std::int64_t r = record;
    MDB_val value{sizeof r, &r};
    check(mdb_put(txn, dbi_, &key, &value, 0), "put");
    check(mdb_txn_commit(txn), "commit");
  }
  long find(const Key &k) override {
    check(mdb_txn_renew(reader_), "txn_renew");
    MDB_val key{kWidth, const_cast<char *>(k.text)};
    MDB_val value{};
    const int rc = mdb_get(reader_, dbi_, &key, &value);
    long r = kAbsent;
    if (rc == 0) {
      std::int64_t stored = 0;
      if (value.mv_size != sizeof stored) fail("lmdb value");
      std::memcpy(&stored, value.mv_data, sizeof stored);
      r = static_cast<long>(stored);
    } else if (rc != MDB_NOTFOUND) {
      check(rc, "get");
    }
    mdb_txn_reset(reader_);
    return r;
  }
  Walked walk() override {
    Walked w;
    check(mdb_txn_renew(reader_), "txn_renew");
    MDB_cursor *c = nullptr;
    check(mdb_cursor_open(reader_, dbi_, &c), "cursor_open");
    MDB_val key{}, value{};
    for (int rc = mdb_cursor_get(c, &key, &value, MDB_FIRST); rc != MDB_NOTFOUND;
         rc = mdb_cursor_get(c, &key, &value, MDB_NEXT)) {
      check(rc, "cursor_get");
      std::int64_t stored = 0;
      std::memcpy(&stored, value.mv_data, sizeof stored);
      w.sum += static_cast<unsigned long long>(stored);
      ++w.count;
    }
    mdb_cursor_close(c);
    mdb_txn_reset(reader_);
    return w;
  }
  bool remove(const Key &k, long) override {
    MDB_txn *txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn), "txn_begin");
    MDB_val key{kWidth, const_cast<char *>(k.text)};
    const int rc = mdb_del(txn, dbi_, &key, nullptr);
    if (rc != 0 && rc != MDB_NOTFOUND) check(rc, "del");
    check(mdb_txn_commit(txn), "commit");
    return rc == 0;
  }

 private:
  static void check(int rc, const char *what) {
    if (rc != 0) {
      std::fprintf(stderr, "bench: lmdb %s: %s\n", what, mdb_strerror(rc));
      std::exit(1);
    }
  }
  MDB_env *env_ = nullptr;
  MDB_dbi dbi_ = 0;
  MDB_txn *reader_ = nullptr;
};

// The store of `side` in the folder dir, which is drive C:; made new when
// create, otherwise opened as another program opens it.
inline std::unique_ptr<Store> open_store(Side side, const std::filesystem::path &dir, bool create) {
  switch (side) {
    case Side::korvane: return std::make_unique<OurStore>(create);
    case Side::lmdb:
    case Side::lmdb_writemap: return std::make_unique<LmdbStore>(dir / "bench.mdb", side);
    case Side::wal:
    case Side::rollback:
    case Side::exclusive:
    case Side::batched: break;
  }
  return std::make_unique<SqliteStore>(dir / "bench.sqlite", side, create);
}

}  // namespace bench
