// The Field types dialog: each radio button chooses the type that painted
// cells get and the colours they are drawn in; "Set" and "Text" end it.
#include <iterator>

#include "designer/designer_state.h"
#include "dialog_templates.h"
#include "kv/dialogs/dialog_support.h"
#include "kv/dialogs/radio_groups.h"
#include "korvane/cells.h"
#include "korvane/status.h"
#include "korvane/screen.h"
#include "app_state.h"

namespace korvane {

using namespace kv::dialogs;

DesignerState &designer_state() { return g_app.designer; }

namespace {

struct TypeButton {
  USHORT id;
  const char *text;
  unsigned char code;
};

// In the order the dialog shows them, column by column.
constexpr TypeButton kTypeButtons[] = {
    {117, "Alpha (L)", FLD_ALPHA_L}, {118, "Alpha (R)", FLD_ALPHA_R}, {119, "AlpName", FLD_ALPNAME},
    {120, "Num (L)", FLD_NUM_L},     {121, "Num (R)", FLD_NUM_R},     {122, "AlpNum", FLD_ALPNUM},
    {123, "Month", FLD_MONTH},       {124, "Day", FLD_DAY},           {125, "Year", FLD_YEAR},
    {126, "Dollar", FLD_DOLLAR},     {127, "Cent", FLD_CENT},         {135, "ASCII", FLD_ASCII},
    {128, "AlpKy (L)", FLD_ALPKY_L}, {129, "AlpKy (R)", FLD_ALPKY_R}, {130, "AlpNameKy", FLD_ALPNAMEKY},
    {131, "NumKy (L)", FLD_NUMKY_L}, {132, "NumKy (R)", FLD_NUMKY_R}, {133, "AlNmKy", FLD_ALNMKY},
    {134, "AsciiKy", FLD_ASCIIKY},   {FID_NULL, "NULL", CELL_NULL},   {FID_END_OF_DATA, "End-of-data", END_OF_DATA},
};

const TypeButton *button_of(USHORT id) {
  for (const TypeButton &b : kTypeButtons)
    if (b.id == id) return &b;
  return nullptr;
}

void choose(HWND dlg, const TypeButton &b) {
  auto &d = designer_state();
  d.field_type = b.code;
  if (b.code == CELL_NULL) {
    set_screen_mode(ScreenMode::kUnprotected);
    wmove(dialog_caller(dlg), cur_row, cur_col);
    return;
  }
  d.paint_fore = CLR_BLACK;
  d.paint_back = is_key_code(b.code) ? CLR_CYAN : CLR_WHITE;
  if (b.code == END_OF_DATA) {
    set_screen_mode(ScreenMode::kProtected);
    set_reference_prompt(ReferencePrompt::kNone);
    d.paint_back = CLR_CYAN;
    wmove(dialog_caller(dlg), cur_row, cur_col);
  }
  init_pair(d.paint_fore, d.paint_back);
}

// Template 3: 292 by 105 dialog units (73 by 13 cells); four columns of six
// radio buttons in the "Types" group, the push buttons below.
struct Items {
  kv::res::DialogItem items[std::size(kTypeButtons) + 3];
};

constexpr Items make_items() {
  Items t{};
  t.items[0] = {kv::res::kGroupBox, FID_TYPES_GROUP, "Types", col(1), row(3), col(71), row(8)};
  for (std::size_t k = 0; k < std::size(kTypeButtons); ++k) {
    const int column = static_cast<int>(k / 6), line = static_cast<int>(k % 6);
    t.items[k + 1] = {kv::res::kAutoRadio,
                      kTypeButtons[k].id,
                      kTypeButtons[k].text,
                      col(3 + 17 * column),
                      row(9 - line),
                      col(16),
                      row(1),
                      k == 0 ? WS_GROUP | WS_TABSTOP : 0UL};
  }
  t.items[std::size(kTypeButtons) + 1] = {
      kv::res::kPushButton, FID_SET, "Set", col(20), row(1), col(9), row(1), WS_GROUP | WS_TABSTOP | BS_DEFAULT};
  t.items[std::size(kTypeButtons) + 2] = {
      kv::res::kPushButton, FID_TEXT, "Text", col(37), row(1), col(9), row(1), WS_TABSTOP};
  return t;
}

constexpr Items kItems = make_items();
const kv::res::Dialog kFieldTypesDialog = {IDD_FIELD_TYPES, "Field types", 292, 105, kItems.items};

// The button of the type chosen last; before the first choice none is, and
// the first button of the group stands chosen.
void show_current_type(HWND dlg) {
  for (const TypeButton &b : kTypeButtons)
    if (b.code == designer_state().field_type) check_radio(dlg, b.id);
  settle_radio_groups(dlg);
}

}  // namespace

const kv::res::Dialog &field_types_dialog_template() { return kFieldTypesDialog; }

MRESULT EXPENTRY FieldTypesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      if (init_dialog(hwnd, mp2)) show_current_type(hwnd);
      return MRFROMLONG(FALSE);
    case WM_CONTROL:
      if (SHORT2FROMMP(mp1) == BN_CLICKED)
        if (const TypeButton *b = button_of(SHORT1FROMMP(mp1))) choose(hwnd, *b);
      return 0;
    case WM_COMMAND: {
      const USHORT id = SHORT1FROMMP(mp1);
      // "Set" paints with the type that stands chosen, also when it was
      // chosen for the user as the dialog opened.
      if (id == FID_SET && designer_state().field_type == kNoTypeChosen)
        if (const TypeButton *b = button_of(checked_radio(hwnd, kTypeButtons[0].id))) choose(hwnd, *b);
      if (id == FID_SET || id == FID_TEXT) {
        set_pending(id == FID_SET ? PendingCommand::kPaintFields : PendingCommand::kTypeText);
        set_screen_mode(ScreenMode::kUnprotected);
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
    default: return default_dialog_message(hwnd, msg, mp1, mp2);
  }
}

}  // namespace korvane
