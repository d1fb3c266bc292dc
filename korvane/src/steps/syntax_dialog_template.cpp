// Template 4, "Syntax": 320 by 144 dialog units (80 by 18 cells). The
// radio buttons form one group, so that one statement is chosen at a time;
// the entry fields stand after the texts that name them. The percentage,
// which the dialog opens with, has a button of its own before its field, as
// DUE has, so that the chosen statement is always the one shown.
#include "dialog_templates.h"
#include "steps/syntax_ids.h"

namespace korvane {
namespace {

// A radio button is its label and four cells for the mark.
constexpr SHORT radio_width(const char *label) {
  int n = 0;
  while (label[n] != '\0') ++n;
  // "FORM" takes 4 + 4 = 8 cells and "+" takes 5. A longer label widens its button, so check the
  // column where its neighbour starts.
  return col(n + 4);
}

// Sets no window style, so a button made with it joins the group already open and does not start
// one.
#define RADIO(id, label, c, r) \
  { kAutoRadio, id, label, col(c), row(r), radio_width(label), row(1) }

const kv::res::DialogItem kItems[] = {
    {kAutoRadio, SYN_FORM, "FORM", col(2), row(15), radio_width("FORM"), row(1), WS_GROUP | WS_TABSTOP},
    RADIO(SYN_LOAD, "LOAD", 11, 15),
    RADIO(SYN_FLOAT, "FLOAT", 20, 15),
    RADIO(SYN_STORE, "STORE", 30, 15),
    RADIO(SYN_PERCENT_BUTTON, "%", 41, 15),
    {kEntryField, SYN_PERCENT, "", col(46), row(15), col(6), row(1), WS_TABSTOP, 5},
    RADIO(SYN_DUE_BUTTON, "DUE", 53, 15),
    {kEntryField, SYN_DUE, "", col(61), row(15), col(4), row(1), WS_TABSTOP, 2},

    {kGroupBox, SYN_OPERATORS_GROUP, "Operators", col(1), row(10), col(45), row(5)},
    RADIO(SYN_ADD, "+", 3, 13),
    RADIO(SYN_SUBTRACT, "-", 9, 13),
    RADIO(SYN_MULTIPLY, "*", 15, 13),
    RADIO(SYN_DIVIDE, "/", 21, 13),
    RADIO(SYN_EQ, "EQ", 3, 12),
    RADIO(SYN_NE, "NE", 10, 12),
    RADIO(SYN_GT, "GT", 17, 12),
    RADIO(SYN_GE, "GE", 24, 12),
    RADIO(SYN_LT, "LT", 31, 12),
    RADIO(SYN_LE, "LE", 38, 12),
    {kStatic, SYN_IFF_TEXT, "IFF", col(3), row(11), col(3), row(1), DT_LEFT},
    {kEntryField, SYN_IFF, "", col(7), row(11), col(5), row(1), WS_TABSTOP, 3},

    {kGroupBox, SYN_BTREE_GROUP, "B-tree", col(47), row(10), col(31), row(5)},
    RADIO(SYN_SEARCH, "SEARCH", 49, 13),
    RADIO(SYN_GET, "GET", 62, 13),
    RADIO(SYN_INSERT, "INSERT", 49, 12),
    RADIO(SYN_UPDATE, "UPDATE", 62, 12),
    RADIO(SYN_DELETE, "DELETE", 49, 11),

    RADIO(SYN_CLOSE, "CLOSE", 2, 9),
    RADIO(SYN_CLS, "CLS", 12, 9),
    RADIO(SYN_PRINTER, "PRINTER", 20, 9),
    RADIO(SYN_FF, "FF", 32, 9),
    RADIO(SYN_LF, "LF", 39, 9),
    RADIO(SYN_CR, "CR", 46, 9),
    {kStatic, SYN_SPACE_TEXT, "SPACE", col(54), row(9), col(5), row(1), DT_LEFT},
    {kEntryField, SYN_SPACE, "", col(60), row(9), col(4), row(1), WS_TABSTOP, 2},
    RADIO(SYN_PRINT, "PRINT", 66, 9),

    {kStatic, SYN_GOTO_TEXT, "GOTO", col(2), row(8), col(4), row(1), DT_LEFT},
    {kEntryField, SYN_GOTO, "", col(7), row(8), col(5), row(1), WS_TABSTOP, 3},
    {kStatic, SYN_GOSUB_TEXT, "GOSUB", col(14), row(8), col(5), row(1), DT_LEFT},
    {kEntryField, SYN_GOSUB, "", col(20), row(8), col(5), row(1), WS_TABSTOP, 3},
    RADIO(SYN_RETURN, "RETURN", 27, 8),
    RADIO(SYN_HALT, "HALT", 39, 8),

    {kGroupBox, SYN_STRINGS_GROUP, "Strings", col(1), row(4), col(45), row(4)},
    RADIO(SYN_MOVE, "MOVE", 3, 6),
    RADIO(SYN_TO, "TO", 13, 6),
    RADIO(SYN_STRCMP, "STRCMP", 3, 5),
    RADIO(SYN_WITH, "WITH", 16, 5),

    RADIO(SYN_COMMENT_START, "/*", 48, 6),
    {kEntryField, SYN_TEXT, "", col(55), row(6), col(13), row(1), WS_TABSTOP, 11},
    RADIO(SYN_COMMENT_END, "*/", 70, 6),

    {kPushButton, SYN_ENTER, "Enter", col(25), row(2), col(9), row(1), WS_GROUP | WS_TABSTOP | BS_DEFAULT},
    {kPushButton, SYN_CANCEL, "Cancel", col(40), row(2), col(9), row(1), WS_TABSTOP},
};

#undef RADIO

// 80 cells of 4 units and 18 cells of 8 units give 320 by 144. The rightmost item, the B-tree box,
// ends at cell 47 + 31 = 78, which leaves two columns free.
const kv::res::Dialog kSyntaxDialog = {IDD_SYNTAX, "Syntax", 320, 144, kItems};

}  // namespace

// The template has static storage, so the reference stays valid for the whole run.
const kv::res::Dialog &syntax_dialog_template() { return kSyntaxDialog; }

}  // namespace korvane
