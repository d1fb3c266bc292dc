// What the test driver can see besides the cells: every message box shown
// (with the cells of its buttons) and the dialog on top with its items.
// Written on the program's thread, read on the test's; guarded by a mutex.
#pragma once

#include <os2.h>

#include <optional>
#include <string>
#include <vector>

namespace kv::win::observed {

struct Button {
  ULONG id = 0;
  int row = 0, col = 0, width = 0;  // desktop cells
};

struct Box {
  std::string text, title;
  ULONG style = 0;
  ULONG result = 0;
  bool open = false;
  std::vector<Button> buttons;
};

struct Item {
  ULONG id = 0;
  std::string kind, text;
  bool checked = false, focused = false;
  int row = 0, col = 0, width = 0, height = 0;
};

struct Dialog {
  std::string title;
  int row = 0, col = 0, width = 0, height = 0;
  std::vector<Item> items;
};

int box_opened(const Box& box);
void box_closed(int index, ULONG result);
std::vector<Box> boxes();
void publish_dialog(std::optional<Dialog> dialog);
std::optional<Dialog> dialog();
void reset();

}  // namespace kv::win::observed
