// Loader, key members, samples and file openers of one form.
#include "form_code.h"

#include <algorithm>
#include <cctype>

#include "c_text.h"
#include "generator.h"
#include "korvane/forms.h"
#include "korvane/screen.h"
#include "kv/files.h"
#include "member_list.h"

namespace part {
namespace {

std::string num(long n) { return std::to_string(n); }

std::string lowered(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The base name of a path (after its last '\' or ':', up to '.'), lowered;
// any byte that cannot stand in a C name becomes '_', so that a file name
// never breaks the generated function names.
std::string base_name(const std::string &path, int k) {
  const std::size_t from = path.find_last_of("\\:");
  std::string base = path.substr(from == std::string::npos ? 0 : from + 1);
  base = lowered(base.substr(0, base.find('.')));
  for (char &c : base)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  // A C name can neither be empty nor start with a digit: 2024.ndx with k 3 gives index32024. The
  // lookup and the opener of a file must pass the same k, or the generated call and function get
  // different names.
  if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0]))) base = "index" + num(k) + base;
  return base;
}

std::string extension(const std::string &path) {
  // Goes by the last '.', where base_name stops at the first. A '.' left of the last separator
  // belongs to a folder: C:\A.B\SHOP has no extension.
  const std::size_t dot = path.find_last_of('.');
  const std::size_t sep = path.find_last_of("\\:");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return "";
  return lowered(path.substr(dot + 1));
}

bool is_key(int t) { return t >= 25 && t <= 31; }
bool is_unique_key(int t) { return t == 28 || t == 29; }

// The low byte as two digits, for the comparisons in the generated C: 28 splits into 1 and 12 and
// gives 0x1c; 27 gives 0x1b, the code spelled out for type 27 below.
std::string hex_code(int t) {
  static const char digits[] = "0123456789abcdef";
  std::string s = "0x";
  s += digits[(t >> 4) & 15];
  s += digits[t & 15];
  return s;
}

constexpr int kNoComma = -1;

// The offset of the last comma after a name key's loop, kNoComma when none.
int comma_offset(const char *l) {
  const std::string text = l;
  const std::string loop = member_loop(l);
  const std::size_t at = text.find(loop);
  // An empty loop needs its own test, because find reports it at offset 0. After the loop exactly
  // one space and then a digit must follow.
  if (loop.empty() || at == std::string::npos) return kNoComma;
  std::size_t p = at + loop.size();
  if (p >= text.size() || text[p] != ' ') return kNoComma;
  ++p;
  if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return kNoComma;
  return std::atoi(text.c_str() + p);
}

// What the writers below know of one key member. k is its subscript in the generated RDBMS and
// Korvane arrays, f the form's in CurDat and CurDHdr, fn the number in the load_form_ call. t is
// the type as hex text, and ix the base name of ixpath that Select_ and open_ end in.
struct Key {
  std::string s, m;  // <S>, <M>
  int d = 0, size = 0, type = 0, k = 0, f = 0, fn = 0;
  std::string ixpath, ix, t;
  int comma = -1;
};

void put_lines(OutputFile &out, std::initializer_list<std::string> lines) {
  for (const std::string &l : lines) {
    // The first three characters are dropped, so a comment string needs a blank after its slashes.
    // A comment further along a code line stays in that line.
    if (l.starts_with("//")) put_comment(out, std::string_view(l).substr(3));
    else put_line(out, l);
  }
}

// E: the form loader.
void write_loader(OutputFile &out) {
  auto &g = gen();
  const std::string title = c_comment_text(g.title.substr(0, g.title.find(' ')));
  // FPT is the byte offset of the form's slot, so slots the scan passed over count too: the form
  // at 2 * kFormBytes gets load_form_3.
  const int n = FPT / kFormBytes + 1;
  put_comment(out, "Loads Form # " + title + ".");
  put_comment(out, "@" + title + "$FPT=" + num(FPT) + ";load_form_" + num(n) + "(HWND hwnd);");
  put_lines(out, {"int load_form_" + num(n) + "(HWND hwnd)", "{", FPT == 0 ? "FPT = 0;" : "FPT=" + num(FPT) + ";",
                  "memset(fmname,'\\0',max_col);", "strcpy(fmname, \"" + c_string_text(g.form_file) + "\");",
                  "WinShowCursor(hwnd,FALSE);", "form_rd(hwnd);", "return errcde;", "}"});
  put_blank_lines(out);
}

// F1: the entry box.
void write_entry_box(OutputFile &out, const Key &key) {
  const std::string caption = "SELECT  " + key.s + "_" + key.m;
  const int length = static_cast<int>(caption.size());
  const bool duplicate = key.type == 25 || key.type == 26 || key.type == 30 || key.type == 31;
  // The input field starts in column 18, the caption in column 10. size + 9 carries the pink box
  // past the last input cell, length + 1 leaves a blank after the caption. For SELECT  CUST_NAME
  // (17 characters) and size 20, w is max(29, 18) = 29; a unique key then gets right 39, col 15
  // and right2 38.
  int w = std::max(key.size + 9, length + 1);
  if (duplicate && key.size + 9 == length) w = key.size + 9;
  int right = 0, col = 0, left = 9, right2 = 0;
  if (key.type == 27) {
    right = key.size + 19;
    col = key.size - 5;
    right2 = key.size + 18;
  } else if (duplicate) {
    // A box too narrow for the prompt is widened to hold it from column 10.
    right = w >= 25 ? w + 11 : std::max(w + 11, 34);
    // The prompt has 25 characters, so from right - 24 it ends in column right. The other branches
    // come to the same: size + 19 - 24 is size - 5, and w + 10 - 24 is w - 14.
    col = right - 24;
    right2 = right - 1;
  } else {
    right = w + 10;
    col = w - 14;
    right2 = w + 9;
  }
  put_comment(out, "Field entry box # " + num(key.d));
  // buf holds the kind of a cell and dbuf its character. The written loop marks size cells with
  // the key's type code, by which the key mover later finds the end of the field. After the loop i
  // equals size, so the 0x15 lands one cell past the last.
  put_lines(out, {"void sql_" + key.s + "_" + key.m + "(HWND hwnd)", "{", "int i,row,col;", "row = 5;", "col = 10;",
                  // A form loaded by an earlier lookup leaves its fields in
                  // buf: hom_cur would find them before the box.
                  "memset(wbuf,'\\0',max_row * max_col); // the box is the only field",
                  "init_pair(CLR_WHITE,CLR_BLACK);", "fill_area(hwnd,5,9,10," + num(right) + ");",
                  "mvaddstr(hwnd,9," + num(col) + ",\"Click left mouse button 1\");", "init_pair(CLR_BLACK,CLR_PINK);",
                  "fill_area(hwnd,4,8," + num(left) + "," + num(right2) + ");", "init_pair(CLR_DARKBLUE,CLR_PINK);",
                  "mvaddstr(hwnd,row,col,\"" + c_string_text(caption) + "\");", "cur_row=row+2;", "cur_col=col+8;",
                  "mvaddstr(hwnd,cur_row,col+2,\"FROM\");", "init_pair(CLR_BLACK,CLR_CYAN);",
                  "for (i=0;i < " + num(key.size) + ";i++) {",
                  "buf(cur_row,(cur_col+i)) = " + (key.type == 27 ? std::string("0x1b") : key.t) + ";",
                  "dbuf(cur_row,(cur_col+i)) = ' ';", "mvaddch(hwnd,cur_row,cur_col+i,' ');", "} // i++",
                  "dbuf(cur_row,(cur_col+i)) = 0x15;"});
  // The comma's buf cell keeps 0x1b, so the mover copies it along with the name. Offset 0 is
  // valid; -1 means no comma.
  if (key.type == 27 && key.comma >= 0)
    put_lines(out, {"dbuf(cur_row,(cur_col+" + num(key.comma) + ")) = ',';", "init_pair(CLR_DARKBLUE,CLR_PINK);",
                    "mvaddch(hwnd,cur_row,cur_col+" + num(key.comma) + ",',');"});
  put_lines(out, {"blink=TRUE; // protected mode", "}"});
  put_blank_lines(out);
}

// F2: the key mover.
void write_key_mover(OutputFile &out, const Key &key) {
  put_comment(out, "Move field entry box # " + num(key.d) + " to indexKey");
  // The assignment after the for line is the loop's body. When the loop ends, col is one past the
  // last cell copied and the NUL goes there: five marked cells fill indexKey[0] to [4], the NUL is
  // [5]. The - 1 in the bound keeps a byte free for it.
  put_lines(out,
            {"void " + key.m + "_indexKey(HWND hwnd)", "{", "int col;", "hom_cur(hwnd);",
             // A key as wide as a row runs on into the next: the copy
             // stops where indexKey ends.
             key.type == 27
                 ? "for (col=cur_col;col-cur_col < (int)sizeof(indexKey)-1 && "
                   "(buf(cur_row,col) == 0x1b || buf(cur_row,col) == ',');col++)"
                 : "for (col=cur_col;col-cur_col < (int)sizeof(indexKey)-1 && buf(cur_row,col) == " + key.t + ";col++)",
             "indexKey[col-cur_col] = dbuf(cur_row,col);", "indexKey[col-cur_col] = '\\0';", "}"});
  put_blank_lines(out);
}

// F3: the model block. `out` is flushed first: the model may come from
// what it has just written.
void write_model_block(OutputFile &out, const FormCode &form, const Key &key, const std::string &comment) {
  out.flush();
  const std::string model = model_line(form.code_file);
  if (model.empty()) return;
  put_comment(out, comment);
  put_comment(out, "SET <set item information> ::=");
  put_comment(out, "    <descriptor item name> <equals operator> <simple value specification>");
  // The comments above need just a model, the calls below also the declaring form. position counts
  // from 0 and declaring_form from 1, with 0 for none, so declaring_form 2 matches position 1.
  const int declaring = gen().declaring_form;
  if (declaring == 0 || declaring != form.position + 1) return;
  // A text member's model is the call that shows it.
  if (model.find('=') == std::string::npos) {
    const std::size_t dollar = model.find('$');
    put_line(out, dollar == std::string::npos ? model : model.substr(dollar + 1));
    return;
  }
  // Two calls come out of the model. void A_B(x)=C_D(y) is cut at its first '(' and closed, then
  // loses its first word: A_B();. From the last '=' on, the part from '_' to the next '(' is _D,
  // so structure CUST gives CUST_DTOdbuf(hwnd);.
  std::string call = model;
  if (const std::size_t open = call.find('('); open != std::string::npos) call = call.substr(0, open + 1) + ");";
  const std::size_t blank = call.find(' ');
  put_line(out, blank == std::string::npos ? call : call.substr(blank + 1));
  const std::size_t eq = model.rfind('=');
  const std::size_t under = model.find('_', eq == std::string::npos ? 0 : eq);
  const std::size_t open = model.find('(', under == std::string::npos ? 0 : under);
  const std::string member = under == std::string::npos
                                 ? ""
                                 : model.substr(under, open == std::string::npos ? std::string::npos : open - under);
  put_line(out, key.s + member + "TOdbuf(hwnd);");
}

void write_locate(OutputFile &out, const Key &key) {
  const std::string k = num(key.k);
  // The written text deals with -1 itself and leaves -2, key not found, to the caller. Both
  // lookups jump back to its ioerr label from further down, so it may stand only once in a
  // function.
  put_lines(out,
            {"RDBMS[" + k + "].SaveKey = locate_index(" + k + ",(unsigned char *)indexKey);",
             "if (RDBMS[" + k + "].SaveKey == -1L) {", "ioerr:", "WinMessageBox(HWND_DESKTOP,hwnd,\"Disk I/O error.\",",
             "              \"" + c_string_text(lowered(key.ixpath)) + "\",0,MB_OK | MB_ERROR);", "return -1;", "}"});
}

void write_dbf_read(OutputFile &out, const Key &key) {
  const std::string k = num(key.k), f = num(key.f);
  // seek_at and record are halves of one expression; the brackets left open in the first close in
  // the second. Records count from 0: with hdr_size 98 and rec_size 40, record 3 lies at 98 + 3 *
  // 40 = 218. rc, Local and dbRead must be in scope wherever this text is placed.
  const std::string seek_at = "((long)(CurDHdr[" + f + "].hdr_size+";
  const std::string record = "RDBMS[" + k + "].SaveKey*CurDHdr[" + f + "].rec_size)),";
  const auto seek = [&] {
    put_lines(out, {"rc = DosSetFilePtr(CurDat[" + f + "].File,", "                   " + seek_at,
                    "                   " + record, "                   FILE_BEGIN,&Local);"});
  };
  put_comment(out, "Locate .dbf record.");
  seek();
  put_lines(out, {"rc = lock(CurDat[" + f + "].locked,", "          " + seek_at, "          " + record,
                  "          (long)CurDHdr[" + f + "].rec_size);"});
  put_comment(out, "Read .dbf record.");
  put_lines(out, {"rc = DosRead(CurDat[" + f + "].File,(PVOID)&" + key.s + ",",
                  "             (ULONG)sizeof(" + key.s + "),&dbRead);"});
  seek();
  put_lines(out, {"rc = unlock(CurDat[" + f + "].locked,", "            " + seek_at, "            " + record,
                  "            (long)CurDHdr[" + f + "].rec_size);"});
}

// F4a: the paged listing of a duplicate key.
void write_duplicate_lookup(OutputFile &out, const Key &key) {
  // The generated listing has two entry points: slist starts a node just read, with k back at 0,
  // and loop resumes inside a node at entry k after a page break. With max_row 25 a page fills
  // rows 0 to 23.
  const std::string k = num(key.k);
  put_comment(out, "SELECT (duplicate key-record) FROM " + c_comment_text(lowered(key.ixpath)));
  put_lines(out, {"int Select_" + key.ix + "(HWND hwnd)", "{", "APIRET rc;", "ULONG Local;", "int k,n;",
                  "extern int open_" + key.ix + "(void);", "// Open an index file", "open_" + key.ix + "();",
                  "// SELECT DISTINCT"});
  write_locate(out, key);
  // An index entry is the key, its NUL and a long record number: for indexKey SMITH, STRLEN_ is 6
  // and the next entry begins 6 + LSIZE bytes on. A match stores its record number in SaveKey, a
  // later one overwriting it, and sets AUTO to -VK_F2, which step 2 of the sample handler tests.
  // The listing goes on after a match.
  put_lines(
      out,
      {"if (RDBMS[" + k + "].SaveKey == -2L) {", "WinMessageBox(HWND_DESKTOP,hwnd,",
       "              \"Key record could not be found.\",", "indexKey,0,MB_OK | MB_ERROR);", "return -1;", "}",
       "// Macros", "#define STRLEN_  ((size_t)(strlen((const char *)indexKey)+1))",
       "#define CONCAT_  ((size_t)(STRLEN_+LSIZE))", "slot = RDBMS[" + k + "].Curr_Node;",
       // A page goes on from one node to the next: only a full
       // page starts a new one.
       "cur_row = 0;", "cur_col = 0;", "slist:", "k_cnt = k = 0;", "getnode = (unsigned char *)B_tree->buffer;",
       "saveof = (unsigned char *)B_tree->buffer;", "savenoads = *((long *)(getnode + STRLEN_));",
       "loop:", "for (last_ln=max_row,k_cnt=k;(unsigned int)k_cnt < B_tree->Used;k_cnt++)", "{",
       "if (cur_row >= max_row-1)", "{",
       // The key on hand is the first of the next page: the
       // page break does not move past it.
       "k = k_cnt;", "DosSleep(5000);  // sleep 5 seconds", "del_lne(hwnd);   // clear screen",
       // Clearing the screen moves the cursor home: the next page starts
       // on row 0 all the same.
       "cur_row = 0;", "cur_col = 0;", "goto loop;", "} // cur_row >= max_row-1",
       "init_pair(CLR_DARKBLUE,CLR_DARKCYAN);", "mvaddstr(hwnd,cur_row,cur_col,(char *)getnode);",
       "WinShowCursor(hwnd,FALSE);", "// PROGRAMMERS MAY ADD CODE HERE.",
       "// <where clause> :: = WHERE <SEARCH CONDITION>", "// <condition action> :: =", "// condition | <go to>",
       "n = strlen(indexKey);", "n = memcmp(getnode,indexKey,n);", "// The current duplicate key-record number.",
       "if (n == 0) {", "RDBMS[" + k + "].SaveKey = savenoads;", "AUTO = -VK_F2; // set flag for mouse bottom",
       "} // n == 0", "// Next key & record no.", "getnode += CONCAT_;", "saveof += CONCAT_;",
       "savenoads = *((long *)(saveof + STRLEN_));", "++cur_row;", "} // k_cnt < B_tree->Used", "rdagain:",
       // The leaves are chained in key order; the nodes of the
       // file are not (splits and released nodes).
       "// Next slot", "slot = B_tree->RChild;", "if (slot == 0L || slot > Korvane[" + k + "].End_Node) {", "goto ret;",
       "}", "// If it is a Parent's slot, skip listing.", "if (slot == B_tree->Parent) {", "goto rdagain;", "}"});
  // Nodes are numbered from 1 and lie BUFSIZ bytes apart: slot 1 is at Tree_Head, slot 3 at
  // Tree_Head + 2 * BUFSIZ. Slot 0 is thus free to mean the end of the chain.
  const auto seek = [&] {
    put_lines(out, {"rc = DosSetFilePtr(RDBMS[" + k + "].Handle,",
                    "                   (long)(Tree_Head+(slot-1)*BUFSIZ),", "                   FILE_BEGIN,&Local);"});
  };
  seek();
  put_lines(out, {"rc = lock(Korvane[" + k + "].locked,", "          (long)(Tree_Head+(slot-1)*BUFSIZ),",
                  "          (long)BUFSIZ);", "n = fread_((AVL_TREE *)B_tree,RDBMS[" + k + "].Handle);"});
  seek();
  put_lines(out, {"rc = unlock(Korvane[" + k + "].locked,", "            (long)(Tree_Head+(slot-1)*BUFSIZ),",
                  // A node that cannot be read is a disk error, never a
                  // page of whatever the buffer held.
                  "            (long)BUFSIZ);", "if (n != 0)goto ioerr;", "goto slist;", "ret: Beep();", "(void)rc;",
                  "return 0;", "}"});
  put_blank_lines(out);
}

// F4b: the record of a unique key, then the records after it.
void write_unique_lookup(OutputFile &out, const FormCode &form, const Key &key) {
  const std::string k = num(key.k), f = num(key.f);
  put_comment(out, "SELECT (unique key-record) FROM " + c_comment_text(lowered(key.ixpath)));
  put_lines(out, {"int Select_" + key.ix + "(HWND hwnd)", "{", "APIRET rc;", "ULONG Local,dbRead;",
                  "extern int open_" + key.ix + "(void);", "extern int open_" + key.s + "(void);",
                  "// Open an index file", "open_" + key.ix + "();", "// SELECT DISTINCT"});
  write_locate(out, key);
  put_lines(out, {"savenodeads = RDBMS[" + k + "].Curr_Node;", "if (RDBMS[" + k + "].SaveKey == -2L) {",
                  "WinMessageBox(HWND_DESKTOP,hwnd,", "              \"Key record could not be found.\",",
                  "              indexKey,0,", "              MB_OK | MB_ERROR);", "return -1;", "}",
                  "savecurnoads = RDBMS[" + k + "].Curr_No;", "open_" + key.s + "();", "loop:"});
  write_dbf_read(out, key);
  write_model_block(out, form, key, "PROGRAMMERS MAY MODIFY CODE HERE.");
  // With num_recs 10 the walk stops after record 9, as 9 + 1 > 10 - 1. After to_next, -2 must be
  // tested before the general test for negative numbers, which it would meet as well.
  put_lines(
      out,
      {"// PROGRAMMERS MAY ADD CODE HERE.", "// <where clause> ::= WHERE <search condition>",
       "// <condition action> ::=", "// CONTINUE | <go to>",
       "if ((unsigned long)(RDBMS[" + k + "].SaveKey+1L) > CurDHdr[" + f + "].num_recs-1L)goto ret; // if last record",
       "to_next(" + k + "," + f + "); // next record",
       // The last key need not be the last record: past it the
       // walk ends, it is no disk error.
       "if (RDBMS[" + k + "].SaveKey == -2L)goto ret; // past the last key",
       "if (0L > RDBMS[" + k + "].SaveKey)goto ioerr;", "goto loop;", "ret: Beep();", "(void)rc;", "return 0;", "}"});
  put_blank_lines(out);
}

// F5: the sample handler of the key, its two sections each ended by "!".
void write_sample(OutputFile &code, const FormCode &form, const Key &key, bool unique) {
  // The model block reads the code file back from disk but flushes just the file it is given, here
  // the sample. Closing code first puts its text on disk; it is reopened for appending at the end
  // so that the caller can go on.
  code.close();
  OutputFile out;
  // The two sample paths stay the same for the whole run, so the last key of its kind supplies the
  // sample finish_run picks up.
  out.open_replace(unique ? form.sample_1 : form.sample_2);
  if (unique) {
    // AUTO links the rounds: section 2 shows the entry box, sets VK_F1 and leaves by b1; section 1
    // then finds VK_F1, fills indexKey and jumps to vkf1. The goto crosses sections, so both must
    // end up in one function.
    put_lines(out, {"// SQL Example # 1:", "if (AUTO == VK_F1) {", "hom_cur(hwnd);", key.m + "_indexKey(hwnd);",
                    "goto vkf1;", "}"});
    put_char_line(out, '!');
    put_lines(out, {"// SQL Example # 1:", "sql_" + key.s + "_" + key.m + "(hwnd);", "AUTO = VK_F1;", "goto b1;",
                    "vkf1: load_form_" + num(key.fn) + "(hwnd);", "Select_" + key.ix + "(hwnd);"});
  } else {
    // One round more than for a unique key: step 1 fills indexKey and jumps to vkf2, where Select_
    // lists the entries and sets -VK_F2 on a match. Step 2 then loads the form and reads the
    // record whose number the listing left in SaveKey.
    put_lines(out, {"// SQL Example # 2:", "if (AUTO == VK_F2) {  // step 1", "hom_cur(hwnd);",
                    key.m + "_indexKey(hwnd);", "goto vkf2;", "}", "if (AUTO == -VK_F2) { // step 2",
                    "load_form_" + num(key.fn) + "(hwnd);", "open_" + key.s + "();"});
    write_dbf_read(out, key);
    write_model_block(out, form, key, "PROGRAMMERS MAY MODIFY CODE HERE");
    put_char_line(out, '}');
    put_char_line(out, '!');
    put_lines(out, {"// SQL Example # 2:", "sql_" + key.s + "_" + key.m + "(hwnd);", "AUTO = VK_F2;", "goto b1;",
                    "vkf2: blink = FALSE; // unprotected mode", "del_lne(hwnd);", "WinShowCursor(hwnd,FALSE);",
                    "Select_" + key.ix + "(hwnd);"});
  }
  put_blank_lines(out);
  put_char_line(out, '!');
  out.close();
  code.open_append(form.code_file);
}

// Every lookup opens its files again (the header it reads may have grown
// since): the handle the last one opened is closed first, or a long
// session runs out of handles. Nothing is locked between transfers, so
// closing drops no lock anyone holds.
std::string close_earlier(const std::string &handle) {
  // 0 stands for no open handle. The openers zero the handle right after this line, so when
  // DosOpen fails the next call does not close the old one again.
  return "if (" + handle + " != 0)DosClose(" + handle + "); // the last lookup's handle";
}

// G1: the data file's opener.
void write_data_opener(OutputFile &out, const std::string &path, const std::string &s, int position) {
  const std::string f = num(position);
  const std::string file = "CurDat[" + f + "].File";
  const std::string seek = "rc = DosSetFilePtr(" + file + ",0L,FILE_BEGIN,&Local);";
  // These reads follow one another without a seek, so their order is the header's layout: type at
  // byte 0, mark at 1, num_recs at 4, hdr_size at 8, rec_size at 12. With 4-byte long and int that
  // makes the 16 bytes nbytes locks.
  const auto read = [&](const std::string &into, const char *size) {
    put_lines(out, {"rc = DosRead(" + file + ",", "             (PVOID)&" + into + ",",
                    std::string("             (ULONG)sizeof(") + size + "),&dbRead);"});
  };
  put_comment(out, "Opens data file : " + c_comment_text(lowered(path)));
  put_lines(out, {"int open_" + s + "(void)",
                  "{",
                  "ULONG Local,Action,dbRead;",
                  "APIRET rc;",
                  "int nbytes;",
                  "char mark[3];",
                  close_earlier(file),
                  file + " = 0;",
                  "rc = DosOpen(\"" + c_string_text(path) + "\",",
                  "             &" + file + ",&Action,0,",
                  "             FILE_NORMAL,FILE_OPEN,",
                  "             OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,",
                  "             (PEAOP2)NULL);",
                  "if (rc != 0)return(errcde = -1);",
                  seek,
                  "if (rc != 0)return(errcde = -2);",
                  "CurDat[" + f + "].locked = " + file + ";",
                  "nbytes = (long)(sizeof(char)*4+sizeof(unsigned long)+",
                  "         sizeof(unsigned int)*2);",
                  "rc = lock(CurDat[" + f + "].locked,0L,nbytes);",
                  "if (rc != 0)return(errcde = -3);"});
  const std::string header = "CurDHdr[" + f + "].";
  read(header + "dbf_type", "char");
  // A failed first read falls into dbulk and later ones jump there, so one place unlocks the
  // header and returns -5. The other codes name the failed step: -1 open, -2 seek, -3 lock, -4
  // unlock.
  put_lines(out, {"if (rc != 0) {", "dbulk:", seek, "if (rc != 0)return(errcde = -2);",
                  "rc = unlock(CurDat[" + f + "].locked,0L,nbytes);", "if (rc != 0)return(errcde = -4);",
                  "return(errcde = -5);", "}"});
  // The three bytes after the type are reserved: num_recs is at byte 4.
  read("mark", "mark");
  put_line(out, "if (rc != 0)goto dbulk;");
  read(header + "num_recs", "unsigned long");
  put_line(out, "if (rc != 0)goto dbulk;");
  read(header + "hdr_size", "unsigned int");
  put_line(out, "if (rc != 0)goto dbulk;");
  read(header + "rec_size", "unsigned int");
  put_line(out, "if (rc != 0)goto dbulk;");
  put_lines(out, {seek, "if (rc != 0)return(errcde = -2);", "rc = unlock(CurDat[" + f + "].locked,0L,nbytes);",
                  "if (rc != 0)return(errcde = -4);", "return(errcde = 0);", "}"});
  put_blank_lines(out);
}

// G2: an index file's opener.
void write_index_opener(OutputFile &out, const std::string &path, const std::string &ix, int position) {
  const std::string k = num(position);
  const std::string handle = "RDBMS[" + k + "].Handle";
  const std::string seek = "rc = DosSetFilePtr(" + handle + ",0L,FILE_BEGIN,&Local);";
  put_comment(out, "Opens index file : " + c_comment_text(lowered(path)));
  put_lines(out, {"int open_" + ix + "(void)",
                  "{",
                  "ULONG Local,dbRead,Action;",
                  "APIRET rc;",
                  "int fd;",
                  close_earlier(handle),
                  handle + " = 0;",
                  "rc = DosOpen(\"" + c_string_text(path) + "\",",
                  "             &" + handle + ",",
                  "             &Action,0,FILE_NORMAL,FILE_OPEN,",
                  "             OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,(PEAOP2)NULL);",
                  "if (rc != 0)return(errcde = -1);",
                  seek,
                  "if (rc != 0)return(errcde = -2);",
                  "Korvane[" + k + "].locked = " + handle + ";",
                  "rc = lock(Korvane[" + k + "].locked,0L,(long)Tree_Head);",
                  "if (rc != 0)return(errcde = -3);",
                  "rc = DosRead(" + handle + ",(PVOID)&fd,(ULONG)sizeof(int),&dbRead);",
                  "if (rc != 0) {",
                  "rdulk:",
                  seek,
                  "if (rc != 0)return(errcde = -2);",
                  "rc = unlock(Korvane[" + k + "].locked,0L,(long)Tree_Head);",
                  "if (rc != 0)return(errcde = -4);",
                  "return(errcde = -5);",
                  "}"});
  // The list must stay in file order, as each read starts where the one before ended, the first of
  // them after the int read into fd. The size picked for a field decides where the next one is
  // read.
  for (const char *field : {"Root", "Key_Len", "Max_Obj", "Nxt_Node", "End_Node", "L_Justified", "R_Justified"}) {
    const bool word = std::string_view(field) == "Key_Len" || std::string_view(field) == "Max_Obj";
    put_lines(out, {"rc = DosRead(" + handle + ",(PVOID)&Korvane[" + k + "]." + field + ",",
                    std::string("             (ULONG)sizeof(") + (word ? "unsigned int" : "long") + "),&dbRead);",
                    "if (rc != 0)goto rdulk;"});
  }
  // The header is unlocked again, as the data file's is: a lock kept for
  // the life of the program would shut every other program out of the
  // index (korvane could no longer open the form).
  put_lines(out, {seek, "if (rc != 0)return(errcde = -2);",
                  "rc = unlock(Korvane[" + k + "].locked,0L,(long)Tree_Head);", "if (rc != 0)return(errcde = -4);",
                  "TARGET = " + k + ";  // an array index no. or a field no.", "return(errcde=0);", "}"});
  put_blank_lines(out);
}

}  // namespace

// False means the file could not be opened. An empty file gives true and empty bytes.
bool read_all(const std::string &path, std::string &bytes) {
  bytes.clear();
  kv::files::File file;
  if (kv::files::open_existing(path, file.out(), kv::files::Access::kReadOnly) != NO_ERROR) return false;
  char block[4096];
  ULONG got = 0;
  while (DosRead(file.get(), block, sizeof block, &got) == NO_ERROR && got > 0) bytes.append(block, got);
  return true;
}

std::string model_line(const std::string &code_file) {
  std::string bytes;
  if (!read_all(code_file, bytes)) return "";
  // An '@' beyond the first 160 bytes is not taken for a model. The result runs from after the '@'
  // to the end of its line, cut at kNameChars.
  const std::size_t at = bytes.substr(0, 160).find('@');
  if (at == std::string::npos) return "";
  const std::size_t end = bytes.find('\n', at);
  std::string model = bytes.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  if (model.size() > kNameChars) model.resize(kNameChars);
  return model;
}

void write_form_code(OutputFile &code, const FormCode &form, SampleFlags &flags) {
  auto &g = gen();
  write_loader(code);
  int k = 0;
  for (int n = 1; n <= g.member_count; ++n) {
    const char *l = line(n).data();
    const int t = member_type(l);
    if (!is_key(t)) continue;
    Key key;
    key.s = structure_name();
    key.m = member_name(l);
    key.d = n;
    key.size = member_size(l);
    key.type = t;
    key.t = hex_code(t);
    key.k = k;
    key.f = form.position;
    key.fn = g.form_number;
    key.ixpath = k < static_cast<int>(form.names.size()) ? form.names[static_cast<std::size_t>(k)] : "";
    key.ix = base_name(key.ixpath, k);
    key.comma = comma_offset(l);
    // Counted before the skips below, so a key that writes nothing still uses up its number. The
    // openers are numbered by place in the same form.names, which makes RDBMS[k] the same element
    // in a lookup and in its opener.
    ++k;
    // A key the set file names no index for has nothing to open: its
    // lookup would call an opener that is never written.
    if (key.ixpath.empty()) continue;
    // A key of another form, type 27 apart, withdraws the declaring form: at 0 write_model_block
    // writes no calls, and this function does not set it again.
    if (t != 27 && g.declaring_form != 0 && form_own_number() != g.declaring_form) g.declaring_form = 0;
    // The set outlives the form, since C function names must not repeat across the whole program.
    // The third name is entered only if the first two were new; a key that fails a test writes
    // none of its functions.
    const bool first_lookup = flags.defined.insert("Select_" + key.ix).second;
    const bool first_box = flags.defined.insert("sql_" + key.s + "_" + key.m).second;
    if (!first_lookup || !first_box || !flags.defined.insert(key.m + "_indexKey").second) continue;
    if (is_unique_key(t)) {
      write_unique_lookup(code, form, key);
      write_entry_box(code, key);
      write_key_mover(code, key);
      write_sample(code, form, key, true);
      flags.unique = true;
    } else {
      write_entry_box(code, key);
      write_key_mover(code, key);
      write_duplicate_lookup(code, key);
      write_sample(code, form, key, false);
      flags.duplicate = true;
    }
  }
  // The openers follow the lookups that call them, so Select_ declares them extern itself. A .dbf
  // opener takes the structure's name, matching the open_ call built from key.s; an index opener
  // takes base_name with its place in the list, matching key.ix.
  for (std::size_t i = 0; i < form.names.size(); ++i) {
    const std::string &name = form.names[i];
    const bool data = extension(name) == "dbf";
    const std::string function = data ? structure_name() : base_name(name, static_cast<int>(i));
    if (!flags.defined.insert("open_" + function).second) continue;
    if (data) write_data_opener(code, name, function, form.position);
    else write_index_opener(code, name, function, static_cast<int>(i));
  }
}

}  // namespace part
