// The state of the form designer: the field type chosen last in the Field
// types dialog and the colours its painted cells are drawn in.
#pragma once

#include <os2.h>

#include "disk_error.h"
#include "program_states.h"

namespace korvane {

constexpr unsigned char kNoTypeChosen = 127;  // before the first Form-Field

struct DesignerState {
  unsigned char field_type = kNoTypeChosen;
  LONG paint_fore = CLR_BLACK;
  LONG paint_back = CLR_WHITE;
};

DesignerState &designer_state();

// The Field types dialog (template 3).
enum FieldTypesDialogItem : USHORT {
  IDD_FIELD_TYPES = 3,
  FID_TYPES_GROUP = 116,
  FID_NULL = 136,
  FID_END_OF_DATA = 137,
  FID_SET = 138,   // kept in AUTO: keys paint field cells
  FID_TEXT = 139,  // kept in AUTO: keys type label text
};

static_assert(FID_SET == static_cast<int>(PendingCommand::kPaintFields));
static_assert(FID_TEXT == static_cast<int>(PendingCommand::kTypeText));

MRESULT EXPENTRY FieldTypesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The last step of character entry: a printable character typed at the
// form cursor (a label in unprotected mode), then on to the next cell.
MRESULT type_character(HWND hwnd, char ch);

// Beep and "Form file is not opened.": the answer of the Form commands
// while no form file is in use.
MRESULT form_file_not_opened(HWND hwnd);

}  // namespace korvane
