// A headless display that plays a script of input events, for tests that run
// a program as a process of its own (a generated program built for another
// ABI than the tests). KORVANE_HEADLESS_SCRIPT names the script; each line is
//
//   key NAME [shift] [ctrl] [alt]   NAME: F1..F12, Up, Down, Left, Right,
//                                   PageUp, PageDown, Home, End, Insert,
//                                   Delete, Tab, BackTab, Enter, Esc,
//                                   Backspace, Space
//   type TEXT                       one character event each
//   click ROW COL [BUTTON]          desktop cell, button 1 unless given
//   screen                          writes the desktop as it is now
//
// An event is handed out only when the program waits for input, so a screen
// line shows the effect of everything before it. When the script is played
// the desktop is written once more and the display goes away, which ends the
// program. Screens go to the file KORVANE_HEADLESS_SCREENS (else standard
// output): 29 lines of 80 characters, then a line "-- screen".
#include "headless/scripted_display.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv::display::headless {
namespace {

constexpr std::pair<std::string_view, Key> kKeys[] = {
    {"F1", Key::F1},         {"F2", Key::F2},         {"F3", Key::F3},
    {"F4", Key::F4},         {"F5", Key::F5},         {"F6", Key::F6},
    {"F7", Key::F7},         {"F8", Key::F8},         {"F9", Key::F9},
    {"F10", Key::F10},       {"F11", Key::F11},       {"F12", Key::F12},
    {"Up", Key::Up},         {"Down", Key::Down},     {"Left", Key::Left},
    {"Right", Key::Right},   {"PageUp", Key::PageUp}, {"PageDown", Key::PageDown},
    {"Home", Key::Home},     {"End", Key::End},       {"Insert", Key::Insert},
    {"Delete", Key::Delete}, {"Tab", Key::Tab},       {"BackTab", Key::BackTab},
    {"Enter", Key::Enter},   {"Esc", Key::Esc},       {"Backspace", Key::Backspace},
    {"Space", Key::Space},
};

// One step of the script: an input event, or a screen to write.
struct Step {
  bool screen = false;
  InputEvent event;
};

bool parse_key(std::istringstream &words, InputEvent &ev) {
  std::string name;
  words >> name;
  bool known = false;
  for (const auto &[text, key] : kKeys)
    if (text == name) {
      ev.key = key;
      known = true;
    }
  for (std::string mod; words >> mod;) {
    if (mod == "shift") ev.mods |= kShift;
    else if (mod == "ctrl") ev.mods |= kCtrl;
    else if (mod == "alt") ev.mods |= kAlt;
    else return false;
  }
  return known;
}

// Reads the script; a line it cannot read is reported and ends the script there.
std::vector<Step> read_script(const char *path) {
  std::vector<Step> steps;
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "headless script %s: cannot be read\n", path);
    return steps;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    Step step;
    if (verb.empty() || verb[0] == '#') continue;
    if (verb == "screen") {
      step.screen = true;
    } else if (verb == "type") {
      const std::size_t start = line.find("type") + 5;
      for (std::size_t i = start; i < line.size(); ++i) {
        Step ch;
        ch.event.kind = InputEvent::Kind::Key;
        ch.event.ch = static_cast<std::uint8_t>(line[i]);
        steps.push_back(ch);
      }
      continue;
    } else if (verb == "key" && parse_key(words, step.event)) {
      step.event.kind = InputEvent::Kind::Key;
    } else if (verb == "click" && (words >> step.event.row >> step.event.col)) {
      step.event.kind = InputEvent::Kind::Mouse;
      if (!(words >> step.event.button)) step.event.button = 1;
    } else {
      std::fprintf(stderr, "headless script %s:%d: cannot read \"%s\"\n", path, number, line.c_str());
      break;
    }
    steps.push_back(step);
  }
  return steps;
}

class ScriptedDisplay : public Display {
 public:
  ScriptedDisplay(std::vector<Step> steps, const char *screens)
      : steps_(std::move(steps)), out_(screens != nullptr ? std::fopen(screens, "w") : stdout) {
    if (out_ == nullptr) {
      std::fprintf(stderr, "headless screens %s: cannot be written\n", screens);
      out_ = stdout;
    }
  }
  ~ScriptedDisplay() override {
    if (out_ != stdout) std::fclose(out_);
  }

  void present(const Screen &screen, const Cursor &) override { screen_ = screen; }

  bool next_event(InputEvent &event, int timeout_ms) override {
    if (timeout_ms == 0) return false;  // a poll: the program is not waiting yet
    while (next_ < steps_.size() && steps_[next_].screen) {
      write_screen();
      ++next_;
    }
    if (next_ == steps_.size()) {
      if (!finished_) write_screen();
      finished_ = true;
      return false;
    }
    event = steps_[next_++].event;
    return true;
  }

  void bell() override {}

 private:
  void write_screen() {
    for (int r = 0; r < kRows; ++r) {
      std::array<char, kColumns + 1> line{};
      for (int c = 0; c < kColumns; ++c) {
        const std::uint8_t ch = screen_[r * kColumns + c].ch;
        line[c] = ch >= 0x20 && ch < 0x7f ? static_cast<char>(ch) : ' ';
      }
      std::fprintf(out_, "%s\n", line.data());
    }
    std::fprintf(out_, "-- screen\n");
    std::fflush(out_);
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool finished_ = false;
  Screen screen_{};
  std::FILE *out_;
};

}  // namespace

std::unique_ptr<Display> make_scripted_display() {
  const char *script = std::getenv("KORVANE_HEADLESS_SCRIPT");
  if (script == nullptr || *script == '\0') return nullptr;
  return std::make_unique<ScriptedDisplay>(read_script(script), std::getenv("KORVANE_HEADLESS_SCREENS"));
}

}  // namespace kv::display::headless
