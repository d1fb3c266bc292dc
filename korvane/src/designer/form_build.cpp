// Form-Build: the layout check, its messages, storing the form and going
// on to open or create the form's files.
#include <cstdio>
#include <string>

#include "designer/designer_state.h"
#include "handlers.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "kv/status_table.h"
#include "message_box.h"

namespace korvane {
namespace {

constexpr const char *kDifferentType = "Error: different type";
constexpr const char *kMoneyFormat = "Format: $$$$.##";
constexpr const char *kDateFormat = "Format: MM/DD/YY";

struct LayoutMessage {
  int code;
  const char *title;
  ULONG style;
};

constexpr ULONG kError = MB_OK | MB_ERROR;
constexpr ULONG kHint = MB_OK | MB_INFORMATION;

// The texts are those of the status list; the titles and styles are the box's.
constexpr LayoutMessage kLayoutMessages[] = {
    {KV_LAYOUT_ALPHA_L, kDifferentType, kError},   {KV_LAYOUT_ALPHA_R, kDifferentType, kError},
    {KV_LAYOUT_ALPNAME, kDifferentType, kError},   {KV_LAYOUT_NUM_L, kDifferentType, kError},
    {KV_LAYOUT_NUM_R, kDifferentType, kError},     {KV_LAYOUT_MONEY_CENT, kMoneyFormat, kError},
    {KV_LAYOUT_MONEY_POINT, kMoneyFormat, kError}, {KV_LAYOUT_MONEY_AFTER, kMoneyFormat, kError},
    {KV_LAYOUT_ALPNUM, kDifferentType, kError},    {KV_LAYOUT_ASCII, kDifferentType, kError},
    {KV_LAYOUT_MONTH, kDateFormat, kHint},         {KV_LAYOUT_SEPARATOR, kDateFormat, kHint},
    {KV_LAYOUT_DAY, kDateFormat, kHint},           {KV_LAYOUT_YEAR, kDateFormat, kHint},
    {KV_LAYOUT_ALPKY_L, kDifferentType, kError},   {KV_LAYOUT_ALPKY_R, kDifferentType, kError},
    {KV_LAYOUT_ALPNAMEKY, kDifferentType, kError}, {KV_LAYOUT_NUMKY_L, kDifferentType, kError},
    {KV_LAYOUT_NUMKY_R, kDifferentType, kError},   {KV_LAYOUT_ALNMKY, kDifferentType, kError},
    {KV_LAYOUT_ASCIIKY, kDifferentType, kError},   {KV_LAYOUT_KEY_TOO_WIDE, LAYOUT_KEY_TOO_WIDE_TITLE, kError},
};

void layout_message(HWND hwnd, const LayoutMessage &m) {
  const std::string text(kv::status::message(kv::status::Group::layout, m.code));
  message_box(hwnd, text.c_str(), m.title, m.style);
}

// Stores the form at FPT; a failure is told rather than passed over.
bool store_form(HWND hwnd) {
  const int rc = form_wr(hwnd);
  if (rc == 0) return true;
  disk_error(hwnd, "form_wr() : ", rc);
  return false;
}

// The built form goes into data entry as the form reader leaves a form:
// drawn from the file, fields in protected mode, its End-of-data position
// known to the entry passes.
bool reload_form(HWND hwnd) {
  set_screen_mode(ScreenMode::kProtected);  // the reader's cursor home then takes the first field
  const int rc = form_rd(hwnd);
  if (!form_has_fields) set_screen_mode(ScreenMode::kUnprotected);  // only labels: still a design
  if (rc == 0) return true;
  disk_error(hwnd, "form_rd() : ", rc);
  return false;
}

// A never-built slot carries its number as "1 " to "9 "; a built form
// carries it in two digits, as its referential form number is stored, so
// that a plain form's two numbers are equal.
void own_number_in_two_digits() {
  if (wbuf[0] >= '1' && wbuf[0] <= '9' && wbuf[1] == ' ') {
    wbuf[1] = wbuf[0];
    wbuf[0] = '0';
  }
}

}  // namespace

MRESULT form_build(HWND hwnd) {
  if (designer_state().field_type == kNoTypeChosen) {
    if (mode() == TaskMode::kNoFormFile) return form_file_not_opened(hwnd);
    if (screen_mode_is(ScreenMode::kProtected)) return 0;
    Beep();
    message_box(hwnd, "Create and set field types first.", "Point-and-click Form-Create-Field.",
                MB_OK | MB_INFORMATION);
    return 0;
  }
  if (wbuf == nullptr || wdbuf == nullptr) return 0;
  own_number_in_two_digits();
  const int result = form_chk(hwnd);
  if (result < 0 && result != KV_LAYOUT_NO_REFERENCE && result != KV_LAYOUT_TOO_MANY_KEYS) {
    Beep();
    for (const LayoutMessage &m : kLayoutMessages)
      if (m.code == result) layout_message(hwnd, m);
    return restore_cursor(hwnd);
  }
  if (result == KV_LAYOUT_NO_REFERENCE) {
    Beep();
    message_box(hwnd, "Enter the referential form number.", "Relational record", MB_ENTER | MB_INFORMATION);
    set_reference_prompt(ReferencePrompt::kOnDesignGrid);
  } else if (result == KV_LAYOUT_TOO_MANY_KEYS) {
    Beep();
    message_box(hwnd, "Point-and-click Form-Field-Text to delete fews.", "Error: Too many indexes.",
                MB_CANCEL | MB_ERROR);
    set_reference_prompt(ReferencePrompt::kOnDesignGrid);
  }
  if (!store_form(hwnd)) return restore_cursor(hwnd);
  // A form with more than 20 key fields gets no files: the engine holds 20 indexes.
  if (result == KV_LAYOUT_TOO_MANY_KEYS) {
    set_reference_prompt(ReferencePrompt::kOnDesignGrid);
    return restore_cursor(hwnd);
  }
  if (!reload_form(hwnd)) return restore_cursor(hwnd);
  return open_form_files(hwnd);
}

}  // namespace korvane
