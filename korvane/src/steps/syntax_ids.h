// Dialog template 4, "Syntax": its id and the ids of its controls.
#pragma once

#include <os2.h>

namespace korvane {

enum SyntaxDialogItem : USHORT {
  IDD_SYNTAX = 4,
  SID_FORM = 331,
  SID_LOAD = 332,
  SID_FLOAT = 333,
  SID_STORE = 334,
  SID_ADD = 336,
  SID_SUBTRACT = 337,
  SID_MULTIPLY = 338,
  SID_DIVIDE = 339,
  SID_PERCENT_TEXT = 340,
  SID_PERCENT = 341,  // entry field after "%"
  SID_EQ = 342,
  SID_NE = 343,
  SID_GT = 344,
  SID_GE = 345,
  SID_LT = 346,
  SID_LE = 347,
  SID_IFF_TEXT = 348,
  SID_IFF = 349,  // entry field after "IFF"
  SID_SEARCH = 351,
  SID_GET = 352,
  SID_INSERT = 353,
  SID_UPDATE = 354,
  SID_DELETE = 355,
  SID_CLOSE = 356,
  SID_CLS = 357,
  SID_PRINTER = 358,
  SID_FF = 359,
  SID_LF = 360,
  SID_CR = 361,
  SID_SPACE_TEXT = 362,
  SID_SPACE = 363,  // entry field after "SPACE"
  SID_PRINT = 364,
  SID_COMMENT_START = 365,
  SID_COMMENT_END = 366,
  SID_DUE_BUTTON = 367,
  SID_DUE = 369,  // entry field after "DUE"
  SID_GOTO_TEXT = 370,
  SID_GOTO = 371,  // entry field after "GOTO"
  SID_GOSUB_TEXT = 372,
  SID_GOSUB = 373,  // entry field after "GOSUB"
  SID_RETURN = 374,
  SID_HALT = 375,
  SID_MOVE = 377,
  SID_TO = 378,
  SID_STRCMP = 379,
  SID_WITH = 380,
  SID_ENTER = 381,
  SID_CANCEL = 382,
  SID_TEXT = 384,  // entry field between "/*" and "*/": comment text or a constant
  SID_OPERATORS_GROUP = 385,
  SID_BTREE_GROUP = 386,
  SID_STRINGS_GROUP = 387,
};

}  // namespace korvane
