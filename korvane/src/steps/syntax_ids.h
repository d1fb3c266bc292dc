// Dialog template 4, "Syntax": its id and the ids of its controls.
#pragma once

#include <os2.h>

namespace korvane {

enum SyntaxDialogItem : USHORT {
  IDD_SYNTAX = 4,
  SYN_FORM = 331,
  SYN_LOAD = 332,
  SYN_FLOAT = 333,
  SYN_STORE = 334,
  SYN_ADD = 336,
  SYN_SUBTRACT = 337,
  SYN_MULTIPLY = 338,
  SYN_DIVIDE = 339,
  SYN_PERCENT_BUTTON = 340,  // "%": the percentage, chosen when the dialog opens
  SYN_PERCENT = 341,         // entry field after "%"
  SYN_EQ = 342,
  SYN_NE = 343,
  SYN_GT = 344,
  SYN_GE = 345,
  SYN_LT = 346,
  SYN_LE = 347,
  SYN_IFF_TEXT = 348,
  SYN_IFF = 349,  // entry field after "IFF"
  SYN_SEARCH = 351,
  SYN_GET = 352,
  SYN_INSERT = 353,
  SYN_UPDATE = 354,
  SYN_DELETE = 355,
  SYN_CLOSE = 356,
  SYN_CLS = 357,
  SYN_PRINTER = 358,
  SYN_FF = 359,
  SYN_LF = 360,
  SYN_CR = 361,
  SYN_SPACE_TEXT = 362,
  SYN_SPACE = 363,  // entry field after "SPACE"
  SYN_PRINT = 364,
  SYN_COMMENT_START = 365,
  SYN_COMMENT_END = 366,
  SYN_DUE_BUTTON = 367,
  SYN_DUE = 369,  // entry field after "DUE"
  SYN_GOTO_TEXT = 370,
  SYN_GOTO = 371,  // entry field after "GOTO"
  SYN_GOSUB_TEXT = 372,
  SYN_GOSUB = 373,  // entry field after "GOSUB"
  SYN_RETURN = 374,
  SYN_HALT = 375,
  SYN_MOVE = 377,
  SYN_TO = 378,
  SYN_STRCMP = 379,
  SYN_WITH = 380,
  SYN_ENTER = 381,
  SYN_CANCEL = 382,
  SYN_TEXT = 384,  // entry field between "/*" and "*/": comment text or a constant
  SYN_OPERATORS_GROUP = 385,
  SYN_BTREE_GROUP = 386,
  SYN_STRINGS_GROUP = 387,
};

}  // namespace korvane
