// Form-Build: the layout check, its messages, storing the form and going
// on to open or create the form's files.
#include <cstdio>

#include "designer/designer_state.h"
#include "handlers.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "message_box.h"

namespace korvane {
namespace {

constexpr const char *kDifferentType = "Error: different type";
constexpr const char *kMoneyFormat = "Format: $$$$.##";
constexpr const char *kDateFormat = "Format: MM/DD/YY";
constexpr int kTooManyKeys = -88;
constexpr int kNoReference = -99;

struct LayoutMessage {
  int code;
  const char *text;
  const char *title;
  ULONG style;
};

constexpr ULONG kError = MB_OK | MB_ERROR;
constexpr ULONG kHint = MB_OK | MB_INFORMATION;

constexpr LayoutMessage kLayoutMessages[] = {
    {-2, "Point-and-click Form-Field-Alpha (L) or NULL.", kDifferentType, kError},
    {-3, "Point-and-click Form-Field-Alpha (R) or NULL.", kDifferentType, kError},
    {-4, "Point-and-click Form-Field-AlpName or NULL or ',' in Text.", kDifferentType, kError},
    {-5, "Point-and-click Form-Field-Num (L) or NULL.", kDifferentType, kError},
    {-6, "Point-and-click Form-Field-Num (R) or NULL.", kDifferentType, kError},
    {-7, "Point-and-click Text and type '.'", kMoneyFormat, kError},
    {-8, "Point-and-click Text and type '.'", kMoneyFormat, kError},
    {-9, "Point-and-click Form-Field-Cent", kMoneyFormat, kError},
    {-10, "Point-and-click Form-Field-AlpNum", kDifferentType, kError},
    {-11, "Point-and-click Form-Field-ASCII", kDifferentType, kError},
    {-12, "Point-and-click Form-Field-Month", kDateFormat, kHint},
    {-13, "Point-and-click Form-Field-Text and type '/' or '-'", kDateFormat, kHint},
    {-14, "Point-and-click Form-Field-Day", kDateFormat, kHint},
    {-15, "Point-and-click Form-Field-Year", kDateFormat, kHint},
    {-16, "Point-and-click Form-Field-AlpKy (L) or NULL", kDifferentType, kError},
    {-17, "Point-and-click Form-Field-AlpKy (R) or NULL", kDifferentType, kError},
    {-18, "Point-and-click Form-Field-AlpNameKy or NULL", kDifferentType, kError},
    {-19, "Point-and-click Form-Field-NumKy (L) or NULL", kDifferentType, kError},
    {-20, "Point-and-click Form-Field-NumKy (R) or NULL", kDifferentType, kError},
    {-21, "Point-and-click Form-Field-AlNmKy or NULL", kDifferentType, kError},
    {-22, "Point-and-click Form-Field-ASCII or NULL", kDifferentType, kError},
    {LAYOUT_KEY_TOO_WIDE, LAYOUT_KEY_TOO_WIDE_TEXT, LAYOUT_KEY_TOO_WIDE_TITLE, kError},
};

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
  if (result < 0 && result != kNoReference && result != kTooManyKeys) {
    Beep();
    for (const LayoutMessage &m : kLayoutMessages)
      if (m.code == result) message_box(hwnd, m.text, m.title, m.style);
    return restore_cursor(hwnd);
  }
  if (result == kNoReference) {
    Beep();
    message_box(hwnd, "Enter the referential form number.", "Relational record", MB_ENTER | MB_INFORMATION);
    set_reference_prompt(ReferencePrompt::kOnDesignGrid);
  } else if (result == kTooManyKeys) {
    Beep();
    message_box(hwnd, "Point-and-click Form-Field-Text to delete fews.", "Error: Too many indexes.",
                MB_CANCEL | MB_ERROR);
    set_reference_prompt(ReferencePrompt::kOnDesignGrid);
  }
  if (!store_form(hwnd)) return restore_cursor(hwnd);
  // A form with more than 20 key fields gets no files: the engine holds 20 indexes.
  if (result == kTooManyKeys) {
    set_reference_prompt(ReferencePrompt::kOnDesignGrid);
    return restore_cursor(hwnd);
  }
  if (!reload_form(hwnd)) return restore_cursor(hwnd);
  return open_form_files(hwnd);
}

}  // namespace korvane
