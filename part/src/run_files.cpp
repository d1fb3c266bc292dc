/*
 * Clears away what a generation run leaves behind and rolls its output back. note_output_start()
 * has to run before anything is written: it stores the output's size in gen() and empties the
 * member file list. undo_run_output() relies on both.
 */
#include "run_files.h"

#include <kv/drives.h>

#include <filesystem>

#include "generator.h"

namespace part {
namespace {

namespace fs = std::filesystem;

void remove_host(const std::string &os2_path) {
  if (const auto host = kv::dos::host_path(os2_path)) {
    std::error_code ignored;
    fs::remove(*host, ignored);
  }
}

}  // namespace

void remove_working_files(const std::string &out_file) {
  for (const char *extension : {"c1", "f1", "f2"}) remove_host(with_first_dot_extension(out_file, extension));
}

void note_output_start() {
  auto &g = gen();
  g.out_size_at_start.reset();
  g.member_files.clear();
  if (const auto host = kv::dos::host_path(g.out_file)) {
    std::error_code ec;
    const auto size = fs::file_size(*host, ec);
    if (!ec) g.out_size_at_start = size;
  }
  remove_working_files(g.out_file);
}

void undo_run_output() {
  auto &g = gen();
  remove_working_files(g.out_file);
  for (const std::string &member_file : g.member_files) remove_host(member_file);
  g.member_files.clear();
  const auto host = kv::dos::host_path(g.out_file);
  if (!host) return;
  std::error_code ignored;
  // An output of 500 bytes grown to 800 is cut back to 500; one that has not grown is left as it
  // is.
  if (!g.out_size_at_start) fs::remove(*host, ignored);
  else if (fs::file_size(*host, ignored) > *g.out_size_at_start) fs::resize_file(*host, *g.out_size_at_start, ignored);
}

}  // namespace part
