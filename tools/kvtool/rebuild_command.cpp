// `kvtool rebuild FORMFILE N`: every index of form N made again from its
// data file, the way back from any damage `kvtool check` reports.
//
// Under the form's exclusive locks (the data file's record-number lock and
// every index's operation lock, so no other program works on the form
// meanwhile) the keys of each record, in record order, go into a new index
// file beside the old one, through the library's insertion. Only when every
// new index is complete are the old files overwritten with them, as one
// journaled operation: a rebuild cut short leaves the old indexes as they
// were. A key a unique index already holds is reported and left out, as is
// an empty key (a record never entered). The keys go into the new files in
// batches of kBatchKeys (avl_begin_batch): one lock, header and journal
// for each batch instead of each key.
#include <korvane/cells.h>
#include <kv/form_tools.h>
#include <korvane/index.h>
#include <kv/index_node.h>
#include <kv/journal.h>
#include <korvane/records.h>
#include <kv/drives.h>
#include <kv/host_files.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "command.h"
#include "files.h"
#include "journal_report.h"
#include "forms_session.h"

namespace kvtool {
namespace {

constexpr int kSpare = _NFILE - 1;  // the index slot the new files are built through
constexpr long kBatchKeys = 4096;

int take_lock(HFILE h) {
  constexpr kv::journal::LockSpan span = kv::journal::kOperationLock;
  const auto lock = [&] { return ::lock(h, span.offset, span.bytes) == NO_ERROR ? 0 : KV_LOCK_FAILED; };
  const auto unlock = [&] { ::unlock(h, span.offset, span.bytes); };
  return kv::journal::settle(h, lock, unlock);
}

// The new index's name: the last character of the old one's becomes '$'.
std::string new_name(const std::string &name) { return name.substr(0, name.size() - 1) + "$"; }

std::optional<HFILE> create_fresh(const std::string &name) {
  const auto os2 = kv::dos::os2_path_for(name);
  if (!os2) return std::nullopt;
  HFILE h = 0;
  ULONG action = 0;
  if (DosOpen(os2->c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_REPLACE_IF_EXISTS | OPEN_ACTION_CREATE_IF_NEW,
              OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
    return std::nullopt;
  return h;
}

bool read_all(HFILE h, std::vector<unsigned char> &bytes) {
  ULONG end = 0;
  if (DosSetFilePtr(h, 0, FILE_END, &end) != NO_ERROR) return false;
  bytes.resize(end);
  ULONG at = 0, got = 0;
  return DosSetFilePtr(h, 0, FILE_BEGIN, &at) == NO_ERROR && DosRead(h, bytes.data(), end, &got) == NO_ERROR &&
         got == bytes.size();
}

// Overwrites the old index with the new one's bytes, inside the journaled
// operation under way.
bool replace(HFILE old_file, const std::vector<unsigned char> &bytes) {
  ULONG size = 0;
  if (DosSetFilePtr(old_file, 0, FILE_END, &size) != NO_ERROR) return false;
  if (!kv::journal::before_write(old_file, 0, size)) return false;
  if (!kv::locked_write(kv::range_of(old_file, 0, 0), bytes.data(), static_cast<ULONG>(bytes.size())).ok())
    return false;
  const int fd = kv::dos::handle_descriptor(old_file);
  if (fd < 0) return false;
  if (bytes.size() >= size) return true;
  kv::dos::note_cut(old_file);  // the size published at the end is learned from the file
  return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

int run(std::span<const std::string_view> args, std::ostream &out, std::ostream &err) {
  const auto n = args.size() == 2 ? form_number_arg(args[1]) : std::nullopt;
  if (!n) {
    err << "usage: kvtool rebuild FORMFILE N\n";
    return kUsage;
  }
  FormSession session;
  std::vector<std::string> names;
  const auto data = open_form_data(session, args[0], *n, names, err);
  if (!data) return kUsage;
  OpenFile data_file{*data};
  std::vector<kv::records::Field> keys;
  for (const auto &f : kv::records::fields())
    if (f.key) keys.push_back(f);
  const int own = kv::records::own_number(), ref = kv::records::reference_number();
  if (keys.empty() || ref != own) {
    err << "kvtool: form " << *n << " keeps no keys of its own; rebuild the form it refers to (" << ref << ")\n";
    return kUsage;
  }
  if (names.size() != keys.size() + 1) {
    err << "kvtool: the set file names " << names.size() - 1 << " index files for " << keys.size() << " key fields\n";
    return kUsage;
  }
  // The form's exclusive locks, taken after anything left half done is
  // rolled back.
  if (const int rc = take_lock(data_file.handle); rc != 0) {
    report_refusal(err, args[0], names.back(), rc);
    return kUsage;
  }
  std::vector<std::unique_ptr<OpenFile>> indexes;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto h = open_listed(names[i]);
    if (!h) {
      err << "kvtool: cannot open " << names[i] << "\n";
      return kUsage;
    }
    indexes.push_back(std::make_unique<OpenFile>(*h));
    if (const int rc = take_lock(*h); rc != 0) {
      report_refusal(err, args[0], names[i], rc);
      return kUsage;
    }
  }
  kv::records::DataHeader header;
  if (const int rc = kv::records::read_header(data_file.handle, header); rc != 0) {
    err << "kvtool: the header of " << names.back() << " cannot be read (code " << rc << ")\n";
    return kUsage;
  }
  if (initTree() < 0) return kUsage;

  bool clean = true;
  std::vector<std::vector<unsigned char>> built;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string fresh = new_name(names[i]);
    const auto h = create_fresh(fresh);
    if (!h) {
      err << "kvtool: cannot create " << fresh << "\n";
      return kUsage;
    }
    OpenFile file{*h};
    INDEX head{};
    head.Key_Len = static_cast<unsigned>(keys[i].cells) + 1;
    head.Max_Obj = kv::node_capacity(head.Key_Len);
    RDBMS[kSpare] = ISAM{};
    RDBMS[kSpare].Handle = file.handle;
    Korvane[kSpare] = head;
    Korvane[kSpare].locked = file.handle;
    if (write_index_header(file.handle, &head) != 0) {
      err << "kvtool: cannot write " << fresh << "\n";
      return kUsage;
    }
    const bool unique = keys[i].code == FLD_NUMKY_L || keys[i].code == FLD_NUMKY_R;
    long entries = 0;
    // A batch ends every kBatchKeys records; a failure ends the rebuild,
    // and the new file is not used.
    struct BatchEnd {
      ~BatchEnd() { avl_cancel_batch(); }
    } batch_end;
    long in_batch = 0;
    for (unsigned long r = 0; r < header.num_recs; ++r) {
      if (in_batch == kBatchKeys && avl_end_batch() != 0) {
        err << "kvtool: " << fresh << ": insertion failed (code " << errcde << ")\n";
        return kUsage;
      }
      if (in_batch == kBatchKeys) in_batch = 0;
      if (in_batch++ == 0 && avl_begin_batch(kSpare) != 0) {
        err << "kvtool: " << fresh << ": insertion failed (code " << errcde << ")\n";
        return kUsage;
      }
      if (kv::records::read_record(data_file.handle, header, r) != 0) {
        out << names.back() << ": record " << r << " cannot be read: left out\n";
        clean = false;
        continue;
      }
      const std::optional<std::string> filled = kv::records::filled_key(keys[i]);
      if (!filled) {
        out << names[i] << ": record " << r << " has no key: left out\n";
        continue;
      }
      std::string key = *filled;
      const int rc = avl_insert(kSpare, reinterpret_cast<unsigned char *>(key.data()), static_cast<long>(r), unique);
      if (rc == DUPLICATE_KEY) {
        out << names[i] << ": record " << r << ": key \"" << key << "\" is held by an earlier record: left out\n";
        clean = false;
        continue;
      }
      if (rc != 0) {
        err << "kvtool: " << fresh << ": insertion failed (code " << errcde << ")\n";
        return kUsage;
      }
      ++entries;
    }
    if (avl_end_batch() != 0) {
      err << "kvtool: " << fresh << ": insertion failed (code " << errcde << ")\n";
      return kUsage;
    }
    built.emplace_back();
    if (!read_all(file.handle, built.back())) {
      err << "kvtool: cannot read back " << fresh << "\n";
      return kUsage;
    }
    RDBMS[kSpare] = ISAM{};
    out << names[i] << ": " << entries << " entries from " << header.num_recs << " records\n";
  }

  // Every new index is complete: the old files take their bytes, whole or
  // not at all.
  {
    kv::journal::Scope whole;
    std::vector<std::unique_ptr<kv::journal::Scope>> parts;
    if (!whole.begin(data_file.handle, kv::journal::kOperationLock)) return kUsage;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      parts.push_back(std::make_unique<kv::journal::Scope>());
      if (!parts.back()->begin(indexes[i]->handle, kv::journal::kOperationLock) ||
          !replace(indexes[i]->handle, built[i])) {
        err << "kvtool: cannot write " << names[i] << ": the old indexes are kept\n";
        return kUsage;
      }
    }
    for (auto &p : parts) p->commit();
    if (whole.commit() != 0) {
      err << "kvtool: the rebuild could not be finished: the old indexes are kept\n";
      return kUsage;
    }
  }
  // The new files are gone once copied, and so are their side files.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto os2 = kv::dos::os2_path_for(new_name(names[i]));
    if (!os2) continue;
    std::optional<std::string> host;
    if (const auto h = open_listed(*os2, true)) {
      OpenFile file{*h};
      host = kv::dos::handle_host_path(file.handle);
    }
    DosDelete(os2->c_str());
    std::vector<std::string> removed;
    if (host) kv::journal::remove_side_files(*host, removed);
  }
  out << "form " << *n << ": " << keys.size() << " indexes rebuilt from " << header.num_recs << " records"
      << (clean ? "\n" : "; see the records left out above\n");
  return clean ? kSound : kUnsound;
}

KVTOOL_COMMAND(Command{"rebuild", "rebuild FORMFILE N  make every index of form N again from its data file", run});

}  // namespace
}  // namespace kvtool
