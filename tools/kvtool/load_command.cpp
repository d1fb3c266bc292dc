// `kvtool load FORMFILE N FILE.csv [--dry-run]`: one new record of form N
// for each CSV row, in the columns `kvtool dump --csv` writes. Each row goes
// the way F4 takes a filled-in form: the entry checks of every field, the
// blank marks and the alignment, then do_Add with its locks, so that other
// programs may work on the form meanwhile. A refused row is reported with
// its line, its column and the message data entry shows, and nothing of it
// is written; the other rows go in.
//
// The rows go in batches (do_BeginBatch): a few thousand rows in one
// journaled operation, under locks taken once. A kill leaves whole batches.
// The keys of a batch go into their indexes at its end, each index's in key
// order (do_BulkBatch), so that the keys that fall into one leaf are
// written with it once. A row that do_Add refuses inside a batch, or a
// duplicate key found at its end, puts back the whole batch; its rows are
// then taken again one by one, so that the rows before the refused one
// still go in and each refusal is reported as without batches. The
// messages of a batch are held until it is final, so the output is the
// same either way. The first batch is of 64 rows, each next one twice the
// last, up to 8192 (some 10 ms of locks held), and a batch ends after
// 100 ms whatever its rows; KVTOOL_BATCH_ROWS=N makes every batch N rows
// (1: none). A row whose values need no decision of the entry checks or
// the alignment goes straight into the form's cells (PlainEntry); the
// others are typed and checked as F4 does it.
#include <fcntl.h>
#include <poll.h>
#include <kv/journal.h>
#include <korvane/cells.h>
#include <korvane/forms.h>
#include <korvane/index.h>
#include <korvane/records.h>
#include <korvane/screen.h>
#include <kv/cp437.h>
#include <kv/plain_entry.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "column_names.h"
#include "command.h"
#include "csv.h"
#include "kv/entry_messages.h"
#include "field_text.h"
#include "forms_session.h"
#include "journal_report.h"
#include "progress.h"
#include "refusals.h"
#include "stop_signals.h"

namespace kvtool {
namespace {

using kv::records::Field;

// What data entry shows for each refusal of F4.
std::string entry_message(int code) {
  const std::string_view text = kv::forms::entry_message(code).text;
  return text.empty() ? "Disk I/O error." : std::string(text);
}

// The form as form_rd leaves it, put back before every row: do_Add marks
// the cells after key fields, and a relational form's insertion ends by
// reading the form it refers to.
class FormSnapshot {
 public:
  void take() {
    std::memcpy(types_.data(), wbuf, types_.size());
    std::memcpy(data_.data(), wdbuf, data_.size());
    std::memcpy(spare_.data(), temp_buffer, spare_.size());
    fpt_ = FPT;
    eod_row_ = eod_row;
    eod_col_ = eod_col;
    form_ = cur_form;
  }
  void restore() const {
    std::memcpy(wbuf, types_.data(), types_.size());
    std::memcpy(wdbuf, data_.data(), data_.size());
    std::memcpy(temp_buffer, spare_.data(), spare_.size());
    FPT = fpt_;
    eod_row = eod_row_;
    eod_col = eod_col_;
    cur_form = form_;
  }

 private:
  std::array<char, max_row * max_col> types_{}, data_{}, spare_{};
  int fpt_ = 0, eod_row_ = 0, eod_col_ = 0, form_ = 0;
};

class Loader {
 public:
  Loader(std::string source, bool dry_run, Progress &progress, std::ostream &err)
      : source_(std::move(source)), dry_(dry_run), progress_(progress), err_(err) {
    fields_ = kv::records::fields();
    names_ = column_names(fields_);
    snapshot_.take();
    plain_.emplace(fields_);
  }

  // The longest row a record of the form can come from: every character
  // of every field quoted and doubled, each character up to three bytes of
  // UTF-8.
  std::size_t max_row_bytes() const {
    std::size_t n = 2;
    for (const Field &f : fields_) n += 6 * static_cast<std::size_t>(f.cells) + 3;
    return n;
  }

  // batch_lost: do_Add refused the row inside a batch, which put back the
  // whole batch; nothing of the row was reported.
  enum class Outcome { loaded, refused, stop_full, stop_broken, batch_lost };

  Outcome take(const csv::Row &row);
  // The first row names the fields as dump --csv (or export) does, blanks
  // around a name, its case and underscores for blanks aside, as a
  // spreadsheet may have changed them. The field labels of earlier versions
  // ("$", "F7") name them too.
  bool is_header(const csv::Row &row) const {
    if (row.cells.size() != names_.size()) return false;
    for (std::size_t k = 0; k < names_.size(); ++k)
      if (!names_column(row.cells[k], names_[k]) && !names_column(row.cells[k], fields_[k].label)) return false;
    return true;
  }

  unsigned long loaded = 0, refused = 0;

  // The messages of the rows of a batch, held until it is final.
  void hold_messages() { held_ = true; }
  void release_messages() {
    held_ = false;
    if (const std::string text = messages_.str(); !text.empty()) {
      progress_.finish();
      err_ << text;
    }
    messages_.str(std::string());
  }
  void drop_messages() {
    held_ = false;
    messages_.str(std::string());
  }

 private:
  Outcome refuse(long line, const std::string &column, const std::string &why) {
    ++refused;
    std::ostream &to = held_ ? static_cast<std::ostream &>(messages_) : err_;
    if (!held_) progress_.finish();  // the message takes the progress line's place
    to << source_ << ":" << line << ": ";
    if (!column.empty()) to << "column \"" << column << "\": ";
    to << why << "\n";
    return Outcome::refused;
  }
  Outcome refuse_missing_key(long line);
  // The field that holds the cell at (cur_row, cur_col), where the checks
  // and do_Add leave the cursor.
  const std::string &name_of(const Field &f) const { return names_[static_cast<std::size_t>(&f - fields_.data())]; }
  const Field *field_at_cursor() const {
    const int cell = cur_row * max_col + cur_col;
    for (const Field &f : fields_)
      if (cell >= f.start && cell < f.start + f.cells) return &f;
    return nullptr;
  }
  std::string column_at_cursor() const {
    const Field *f = field_at_cursor();
    return f ? names_[static_cast<std::size_t>(f - fields_.data())] : std::string();
  }
  Outcome check_keys(long line);
  Outcome refuse_entry(const csv::Row &row, int code);
  std::optional<Outcome> type_checked(const csv::Row &row);

  std::string source_;
  bool dry_;
  Progress &progress_;
  std::ostream &err_;
  std::vector<Field> fields_;
  std::vector<std::string> names_;  // the column of each field
  std::vector<std::string> bytes_;  // each cell of the row in hand as code page 437
  FormSnapshot snapshot_;
  std::optional<kv::forms::PlainEntry> plain_;          // the form's layout, learned once
  std::set<std::pair<std::size_t, std::string>> seen_;  // unique keys of this run (dry run)
  bool held_ = false;
  std::ostringstream messages_;
};

bool unique_key(const Field &f) { return f.code == FLD_NUMKY_L || f.code == FLD_NUMKY_R; }

// An empty key, refused as do_Add refuses it; loaded when there is none.
Loader::Outcome Loader::refuse_missing_key(long line) {
  for (const Field &f : fields_)
    if (f.key && kv::records::key_missing(f)) return refuse(line, name_of(f), entry_message(MISSING_KEY));
  return Outcome::loaded;
}

// What do_Add would refuse, without writing: an empty key, then a unique key
// already in its index or earlier in the file.
Loader::Outcome Loader::check_keys(long line) {
  // Each key built once, in the order of the key fields.
  std::vector<std::string> built;
  for (const Field &f : fields_) {
    if (!f.key) continue;
    std::optional<std::string> key = kv::records::filled_key(f);
    if (!key) return refuse(line, name_of(f), entry_message(MISSING_KEY));
    built.push_back(std::move(*key));
  }
  std::size_t slot = 0;
  std::vector<std::pair<std::size_t, std::string>> keys;
  for (const Field &f : fields_) {
    if (!f.key) continue;
    const std::size_t k = slot++;
    if (!unique_key(f)) continue;
    const std::string &key = built[k];
    std::strncpy(indexKey, key.c_str(), sizeof indexKey - 1);
    const long found = locate_index(static_cast<int>(k), reinterpret_cast<unsigned char *>(indexKey));
    if (found == KV_FAILED) return Outcome::stop_broken;
    if (found >= 0 || seen_.count({k, key}))
      return refuse(line, name_of(f), entry_message(DUPLICATE_KEY) + " (key \"" + kv::text::file_text(key) + "\")");
    keys.emplace_back(k, key);
  }
  seen_.insert(keys.begin(), keys.end());
  return Outcome::loaded;
}

// A refusal of the entry checks, with the character they stopped at.
Loader::Outcome Loader::refuse_entry(const csv::Row &row, int code) {
  const Field *f = field_at_cursor();
  std::string why = entry_message(code);
  if (f != nullptr && code != ENTRY_YEAR && code != ENTRY_MONTH && code != ENTRY_DAY) {
    const std::size_t k = static_cast<std::size_t>(f - fields_.data());
    const int cell = cur_row * max_col + cur_col;
    const char refused = wdbuf[cell];
    const std::size_t at = bytes_[k].find(refused);
    if (at != std::string::npos) {
      const std::u32string characters = code_points(row.cells[k]);
      why += " (" + character_named(at + 1, at < characters.size() ? characters[at] : U'?') +
             " is refused: " + type_takes(f->code, static_cast<unsigned char>(wbuf[cell])) + ")";
    }
  }
  return refuse(row.line, column_at_cursor(), why);
}

// The row typed into the form, checked and aligned as F4 does it: nullopt,
// or the refusal.
std::optional<Loader::Outcome> Loader::type_checked(const csv::Row &row) {
  if (plain_->usable()) snapshot_.restore();  // the cells enter may have begun to fill
  bytes_.assign(fields_.size(), std::string());
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const std::string &text = row.cells[k];
    const std::string &column = names_[k];
    if (text.find('\0') != std::string::npos) return refuse(row.line, column, "the value holds a NUL byte");
    const kv::text::FileBytes converted = kv::text::file_bytes(text);
    if (converted.broken_utf8)
      return refuse(row.line, column,
                    "the value is not UTF-8 (from character " + std::to_string(converted.failed_at) + " on)");
    if (!converted.ok())
      return refuse(row.line, column,
                    character_named(converted.failed_at, converted.code_point) +
                        " is not in code page 437, the character set of the form's files");
    bytes_[k] = converted.bytes;
    // No field takes a control code, and the End-of-data mark (0x15)
    // among a field's cells would end the entry checks' scan early: such a
    // value is refused here, as the checks refuse the other characters.
    const std::u32string characters = code_points(text);
    for (std::size_t i = 0; i < bytes_[k].size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes_[k][i]);
      if (b >= 0x20 && b != 0x7F) continue;
      const std::string why = entry_message(entry_code_for(fields_[k].code, std::string_view(bytes_[k]).substr(0, i)));
      return refuse(row.line, column,
                    why + " (" + character_named(i + 1, characters[i]) +
                        " is refused: " + type_takes(fields_[k].code, fields_[k].code) + ")");
    }
    if (auto problem = type_into(fields_[k], bytes_[k])) return refuse(row.line, column, *problem);
  }
  if (const int rc = check_entries(0); rc < 0) return refuse_entry(row, rc);
  mark_blank_fields();
  align_fields();
  return std::nullopt;
}

Loader::Outcome Loader::take(const csv::Row &row) {
  snapshot_.restore();
  if (row.too_long)
    return refuse(
        row.line, "",
        "the row is longer than any record of the form (more than " + std::to_string(max_row_bytes()) + " bytes)");
  if (row.open_quote) return refuse(row.line, "", "a quoted field is not closed before the end of the input");
  if (row.cells.size() != fields_.size())
    return refuse(row.line, "",
                  "the row has " + std::to_string(row.cells.size()) + " columns; the form has " +
                      std::to_string(fields_.size()) + " fields");
  // Most rows go straight into the cells; the others take the way F4 does,
  // which also tells why a row is refused.
  if (!plain_->enter(row.cells))
    if (const std::optional<Outcome> refused = type_checked(row)) return *refused;
  if (dry_) {
    const Outcome keys = check_keys(row.line);
    if (keys == Outcome::loaded) ++loaded;
    return keys;
  }
  // Checked first inside a batch, where do_Add's refusal would cost the
  // batch.
  const bool batched = do_InBatch() != 0;
  if (batched)
    if (const Outcome missing = refuse_missing_key(row.line); missing != Outcome::loaded) return missing;
  const int rc = do_Add(0, 0, 0);
  if (rc == 0) {
    ++loaded;
    return Outcome::loaded;
  }
  reset_insertion();  // the next row is a new insertion, not a resumed one
  if (batched) return Outcome::batch_lost;
  if (rc == MISSING_KEY) return refuse(row.line, column_at_cursor(), entry_message(rc));
  if (rc == DUPLICATE_KEY) {
    const Field *f = field_at_cursor();
    const std::string key = f ? kv::text::file_text(kv::records::key_text(*f)) : std::string();
    return refuse(row.line, column_at_cursor(), entry_message(rc) + " (key \"" + key + "\")");
  }
  if (rc == DATA_FILE_FULL) {
    refuse(row.line, "", entry_message(rc) + " (Database is FULL.)");
    return Outcome::stop_full;
  }
  refuse(row.line, "", entry_message(rc) + " (" + errfunc + std::to_string(rc) + ")");
  return Outcome::stop_broken;
}

// The rows of a batch: few enough that other programs waiting for the
// form's locks never wait long. A load starts with small batches, so that
// one stopped early has made its first rows final already. Rows that take
// long (a form of many keys, a slow disk) end a batch after 100 ms, far
// below the 2 seconds a waiting program allows a lock; KVTOOL_BATCH_ROWS
// sets the rows exactly.
struct BatchRows {
  std::size_t first = 64, last = 8192;
  bool timed = true;
};
BatchRows batch_rows() {
  const char *v = std::getenv("KVTOOL_BATCH_ROWS");
  if (v == nullptr || *v == '\0') return {};
  const auto n = static_cast<std::size_t>(std::clamp(std::strtol(v, nullptr, 10), 1L, 100000L));
  return {n, n, false};
}
constexpr auto kBatchTime = std::chrono::milliseconds(100);

// The batch under way: its rows, kept to be taken again one by one when
// it is lost, and the counts from before it.
class Batches {
 public:
  Batches(Loader &loader, bool dry_run) : loader_(loader), rows_of_(batch_rows()), limit_(rows_of_.first) {
    if (dry_run) limit_ = rows_of_.last = 1;
  }

  // Takes a row, into a batch when batches are on.
  Loader::Outcome take(const csv::Row &row) {
    if (limit_ > 1 && do_InBatch() == 0 && do_BeginBatch() == 0) {
      do_BulkBatch();  // a duplicate key found at the end costs the batch, as one found by do_Add
      loaded_ = loader_.loaded;
      refused_ = loader_.refused;
      loader_.hold_messages();
      if (rows_of_.timed) began_ = std::chrono::steady_clock::now();
    }
    if (do_InBatch() == 0) return loader_.take(row);
    // The rows' space is kept from batch to batch.
    if (held_ < rows_.size()) rows_[held_] = row;
    else rows_.push_back(row);
    ++held_;
    const Loader::Outcome outcome = loader_.take(row);
    if (outcome == Loader::Outcome::batch_lost) return again();
    if (held_ >= limit_) return end();
    if (rows_of_.timed && held_ % 64 == 0 && std::chrono::steady_clock::now() - began_ > kBatchTime) return end();
    return outcome;
  }

  // Makes the batch under way final; a batch that cannot be made final is
  // put back, and its rows taken again one by one.
  Loader::Outcome end() {
    if (do_InBatch() == 0) return Loader::Outcome::loaded;
    // Final even when only the unlock failed (the lock goes with the process).
    if (const int rc = do_EndBatch(); rc != 0 && rc != BATCH_UNLOCK_FAILED) return again();
    held_ = 0;
    loader_.release_messages();
    limit_ = std::min(limit_ * 2, rows_of_.last);
    return Loader::Outcome::loaded;
  }

 private:
  Loader::Outcome again() {
    do_CancelBatch();
    loader_.drop_messages();
    loader_.loaded = loaded_;
    loader_.refused = refused_;
    Loader::Outcome last = Loader::Outcome::loaded;
    for (std::size_t k = 0; k < held_; ++k) {
      last = loader_.take(rows_[k]);
      if (last == Loader::Outcome::stop_broken || last == Loader::Outcome::stop_full) break;
    }
    held_ = 0;
    return last;
  }

  Loader &loader_;
  BatchRows rows_of_;
  std::size_t limit_;
  std::vector<csv::Row> rows_;  // the first held_ are the batch's
  std::size_t held_ = 0;
  std::chrono::steady_clock::time_point began_;
  unsigned long loaded_ = 0, refused_ = 0;
};

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  bool dry_run = false;
  std::vector<std::string_view> plain;
  for (auto a : args) {
    if (a == "--dry-run") dry_run = true;
    else plain.push_back(a);
  }
  const auto n = plain.size() == 3 ? form_number_arg(plain[1]) : std::nullopt;
  if (!n) {
    err << "usage: kvtool load FORMFILE N FILE.csv [--dry-run]   (FILE.csv - reads standard input)\n";
    return kUsage;
  }
  FormSession session;
  std::vector<std::string> names;
  if (!session.open(plain[0], err) || !session.load(*n, err) || !session.read_names(names, err)) return kUsage;
  cur_form = *n - 1;
  if (const int rc = do_Open(0); rc != 0) {
    if (rc == OPEN_RECORD_SIZE) {
      err << "kvtool: " << names.back() << " holds records of " << CurDHdr[cur_form].rec_size << " bytes; form " << *n
          << " makes records of " << kv::records::form_record_size() << "\n";
    } else if (const std::string why = kv::records::open_problem_text(rc); !why.empty()) {
      err << "kvtool: form " << *n << ": " << why << "\n";
    } else {
      err << "kvtool: the files of form " << *n << " cannot be opened (" << errfunc << rc << ")\n";
    }
    return kUsage;
  }
  struct Closer {
    ~Closer() { do_Close(); }
  } closer;
  // A journal left behind that cannot be put back refuses every row: say
  // which, and what to do, once.
  if (kv::journal::last_problem()) {
    report_refusal(err, plain[0], names.back(), kv::journal::kRefused);
    return kUsage;
  }
  if (CurDHdr[cur_form].rec_size != kv::records::form_record_size()) {
    err << "kvtool: " << names.back() << " holds records of " << CurDHdr[cur_form].rec_size << " bytes; form " << *n
        << " makes records of " << kv::records::form_record_size() << "\n";
    return kUsage;
  }

  const std::string path(plain[2]);
  const bool from_stdin = path == "-";
  const int fd = from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err << "kvtool: cannot open " << path << "\n";
    return kUsage;
  }
  struct FdCloser {
    int fd;
    bool own;
    ~FdCloser() {
      if (own) ::close(fd);
    }
  } fd_closer{fd, !from_stdin};
  const off_t size = from_stdin ? 0 : ::lseek(fd, 0, SEEK_END);
  if (!from_stdin) ::lseek(fd, 0, SEEK_SET);

  StopSignals stops;
  Progress progress(size > 0 ? static_cast<unsigned long long>(size) : 0);
  Loader loader(from_stdin ? "stdin" : path, dry_run, progress, err);
  Batches batches(loader, dry_run);
  bool first = true, interrupted = false, broken = false, full = false;
  const auto stop_at = [&](Loader::Outcome outcome) {
    if (outcome == Loader::Outcome::stop_broken) broken = true;
    if (outcome == Loader::Outcome::stop_full) full = true;
  };
  // Input that is not there yet (a pipe) is never waited for inside a
  // batch: the batch is made final first, so that its locks go.
  csv::Reader reader(fd, loader.max_row_bytes(), [&](int f) {
    pollfd ready{f, POLLIN, 0};
    if (do_InBatch() != 0 && ::poll(&ready, 1, 0) == 0) stop_at(batches.end());
    return stops.wait_readable(f);
  });
  long last_line = 0;
  csv::Row row;
  // Asked every 64 rows: the question is a system call.
  unsigned long rows_read = 0;
  for (;;) {
    if ((rows_read++ & 63) == 0 && stops.requested()) {
      interrupted = true;
      break;
    }
    const auto status = reader.next(row);
    if (broken || full) break;  // the batch ended before a wait for input could not be made final
    if (status == csv::Reader::Status::end) break;
    if (status == csv::Reader::Status::stopped) {
      interrupted = true;
      break;
    }
    if (status == csv::Reader::Status::failed) {
      progress.finish();
      err << "kvtool: " << path << ": read error after line " << last_line << "\n";
      broken = true;
      break;
    }
    last_line = row.line;
    // A spreadsheet may start its UTF-8 file with a byte-order mark.
    if (first && !row.cells.empty() && row.cells[0].starts_with("\xEF\xBB\xBF")) row.cells[0].erase(0, 3);
    if (row.blank()) continue;
    const bool header = first && loader.is_header(row);
    first = false;
    if (header) continue;
    stop_at(batches.take(row));
    progress.update(loader.loaded + loader.refused, reader.consumed());
    if (broken || full) break;
  }
  if (!broken && !full) stop_at(batches.end());
  progress.finish();

  out << "form " << *n << ": " << loader.loaded << (dry_run ? " rows would load" : " rows loaded") << ", "
      << loader.refused << " refused";
  if (dry_run) out << " (dry run: nothing written)";
  out << "\n";
  if (interrupted) err << "kvtool: stopped after line " << last_line << "; the rows after it were not read\n";
  if (broken) return kUsage;
  return loader.refused == 0 && !interrupted && !full ? kSound : kUnsound;
}

KVTOOL_COMMAND(Command{"load",
                       "load FORMFILE N FILE.csv [--dry-run]\n"
                       "    add a record to form N for each CSV row (the columns of dump --csv; FILE.csv\n"
                       "    - reads standard input), checked as F4 checks; --dry-run only checks",
                       run});

}  // namespace
}  // namespace kvtool
