// scan_form: the form at FPT, read under the 1920-byte lock. Byte i of
// stored row r goes to cell r * 79 + i, so the 80th byte of a row lands on
// the first cell of the next row and is then overwritten by it; a tab byte
// marks a slot that holds no form.
#include "scan_form.h"

#include <kv/drives.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>

#include "generator.h"
#include "headers_dialog.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "kv/files.h"
#include "kv/transfer.h"
#include "member_list.h"
#include "messages.h"
#include "writers.h"

namespace part {
namespace {

constexpr unsigned char kTab = 0x09;

// The slot the form file ends inside; 0 when none.
int g_cut_short_slot = 0;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the slot at FPT into wbuf; false when it holds no form (a tab, or
// a slot the file does not hold in full).
bool read_slot(HFILE form) {
  std::array<unsigned char, FORM_BYTES> image{};
  const kv::TransferResult read =
      kv::locked_read(kv::range_of(form, static_cast<unsigned long>(FPT), FORM_BYTES), image.data(), FORM_BYTES);
  auto &g = gen();
  g.title.clear();
  if (read.ok() && read.got > 0 && read.got < FORM_BYTES) g_cut_short_slot = FPT / kFormBytes + 1;
  if (!read.ok() || read.got < FORM_BYTES) return false;
  for (int r = 0; r < max_row; ++r) {
    for (int i = 0; i < FORM_ROW_BYTES; ++i) {
      const unsigned char byte = image[static_cast<std::size_t>(r * FORM_ROW_BYTES + i)];
      if (byte == kTab) return false;
      const int cell = r * max_col + i;
      if (cell < KV_CELLS) wbuf[cell] = static_cast<char>(byte);
      if (r == 0 && byte != 0 && i < max_col) g.title += static_cast<char>(byte);
    }
  }
  const char tens = buf(max_row - 1, 77), ones = buf(max_row - 1, 78);
  g.form_number = is_digit(tens) && is_digit(ones) ? (tens - '0') * 10 + (ones - '0') : 0;
  return true;
}

// The member list of the form in wbuf; false when it does not fit.
bool store_members() {
  auto &g = gen();
  const std::vector<std::string> built = build_member_lines(wbuf);
  const int count = static_cast<int>(built.size());
  if (count + 1 > g.capacity) return false;
  g.lines.assign(static_cast<std::size_t>(count) + 2, MemberLine{});
  for (int n = 1; n <= count; ++n) {
    MemberLine &l = line(n);
    l.fill(' ');
    const std::string &text = built[static_cast<std::size_t>(n - 1)];
    const std::size_t len = text.size() < kLineChars ? text.size() : kLineChars;
    std::memcpy(l.data(), text.data(), len);
    l[len] = '\0';
  }
  line(count + 1)[0] = '\0';
  g.member_count = count;
  return true;
}

}  // namespace

bool run_is_over() { return FPT >= kFormsEnd; }

// The generator only reads the form file: a read-only one will do.
HFILE open_form_file() {
  HFILE h = 0;
  return kv::files::open_existing(gen().form_file, &h, kv::files::Access::kReadOnly) == NO_ERROR ? h : 0;
}

std::string cut_short_text() {
  const std::string number = (g_cut_short_slot < 10 ? "0" : "") + std::to_string(g_cut_short_slot);
  return "the form file ends inside form # " + number + ": " + gen().form_file;
}

std::string form_file_problem(const std::string &form_file) {
  const std::optional<std::string> host = kv::dos::host_path(form_file);
  std::error_code ec;
  if (!host || !std::filesystem::exists(*host, ec)) return "no such form file: " + form_file;
  if (!std::filesystem::is_regular_file(*host, ec)) return "not a form file: " + form_file;
  kv::files::File file;
  if (kv::files::open_existing(form_file, file.out(), kv::files::Access::kReadOnly) != NO_ERROR)
    return "the form file cannot be opened: " + form_file;
  return "";
}

ScanResult scan_form(HWND hwnd, HFILE form, HWND path_dialog, bool open_headers) {
  auto &g = gen();
  g.phase = GenPhase::members;
  bool found = false;
  g_cut_short_slot = 0;
  while (FPT < kFormsEnd) {
    if (form != 0 && read_slot(form)) {
      found = true;
      break;
    }
    if (g_cut_short_slot != 0) break;
    FPT += kFormBytes;
  }
  if (form != 0) DosClose(form);
  if (g_cut_short_slot != 0) {
    // A form cut short is never taken for the end of the file.
    Beep();
    g.phase = GenPhase::none;
    g.status = PathStatus::done;
    message_box(hwnd, cut_short_text().c_str(), "Not a whole form file:", MB_OK | MB_ERROR);
    return ScanResult::cut_short;
  }
  if (!found) {
    // No form left: nothing is open for naming or declaring.
    g.phase = GenPhase::none;
    g.status = PathStatus::done;
    return ScanResult::no_form;
  }
  if (!store_members()) {
    Beep();
    const std::string text = "Form # " + std::string(wbuf, 2) + " has more fields than the member table holds (" +
                             std::to_string(g.capacity - 1) + ").";
    message_box(hwnd, text.c_str(), "Too many fields:", MB_OK | MB_ERROR);
    g.member_count = 0;
    g.lines.assign(2, MemberLine{});
    g.phase = GenPhase::none;
    return ScanResult::too_many_members;
  }
  {
    OutputFile out;
    if (!out.open_append(g.out_file)) {
      message_box(hwnd, g.out_file.c_str(), "Error: Open failed on...", MB_OK | MB_ERROR);
      g.status = PathStatus::output_failed;
      return ScanResult::output_failed;
    }
  }
  g.listed = 1;
  g.listing_done = false;
  g.current_member = 0;
  if (open_headers) {
    WinPostMsg(WinQueryWindow(path_dialog, QW_OWNER), KW_CANCEL_PROCESS, nullptr, nullptr);
    WinDismissDlg(path_dialog, DID_OK);
    run_headers_dialog(hwnd);
  }
  g.status = PathStatus::done;
  return ScanResult::ok;
}

}  // namespace part
