// The test driver of kv/headless.h. It sees the program only through the
// platform's public interface: the headless display it installs and the
// window-system observer it records the message boxes and dialogs with.
#include <chrono>
#include <thread>

#include "desktop_record.h"
#include "kv/fonts.h"
#include "kv/headless.h"
#include "kv/headless_display.h"
#include "kv/window_system.h"

namespace kv::headless {

namespace hd = kv::display::headless;

namespace {
// Upper limits, not delays: a wait ends as soon as its condition holds, and only a program that
// hangs uses up the full time.
constexpr auto kIdleTimeout = std::chrono::seconds(30);
constexpr auto kEndTimeout = std::chrono::seconds(10);
}  // namespace

// The program thread holds its own reference to hs, so the display state outlives the Session if
// that thread has to be left running.
struct Session::State {
  std::shared_ptr<hd::State> hs = std::make_shared<hd::State>();
  std::shared_ptr<DesktopRecord> record = std::make_shared<DesktopRecord>();
  std::thread thread;
};

Session::Session(std::function<int()> main_fn) : state_(std::make_shared<State>()) {
  // The observer and the display must be in place before the thread starts, since the program may
  // open windows at once.
  kv::win::reset_window_system();
  kv::win::set_observer(state_->record);
  kv::display::install(std::make_unique<hd::HeadlessDisplay>(state_->hs));
  auto hs = state_->hs;
  state_->thread = std::thread([hs, fn = std::move(main_fn)] {
    // Stays -1 when Abandoned unwinds the program before it returns a code.
    int rc = -1;
    try {
      rc = fn();
    } catch (const hd::Abandoned &) {}
    std::lock_guard lock(hs->mutex);
    hs->exit_code = rc;
    hs->ended = true;
    hs->changed.notify_all();
  });
  // The constructor returns once the program waits for its first input, has ended or has used up
  // the idle timeout, so a test can send keys straight away.
  wait_idle();
}

Session::~Session() {
  auto &hs = *state_->hs;
  {
    std::unique_lock lock(hs.mutex);
    if (!hs.ended) {
      // Set under the mutex and then notified, so a display call waiting on changed wakes and can
      // see the request.
      hs.abandon = true;
      hs.changed.notify_all();
    }
    hs.changed.wait_for(lock, kEndTimeout, [&] { return hs.ended; });
    if (!hs.ended) {
      lock.unlock();
      // Destroying a std::thread that is still joinable terminates the process, so it is detached.
      // The return also skips the resets below while the program may still be running.
      state_->thread.detach();  // stuck outside the display: leave it
      return;
    }
  }
  state_->thread.join();
  // The program is gone: leave no window and no observer behind for what
  // this process runs next (a window system still pointing at this
  // session's display would use it after it is replaced).
  kv::win::reset_window_system();
  kv::win::set_observer(nullptr);
}

bool Session::wait_idle() {
  auto &hs = *state_->hs;
  std::unique_lock lock(hs.mutex);
  // An empty queue is not enough, because the last event may have been taken but still be in work;
  // idle covers that. An ended program counts as well, as it takes no more input. False means the
  // timeout ran out.
  return hs.changed.wait_for(lock, kIdleTimeout, [&] { return hs.ended || (hs.idle && hs.events.empty()); });
}

bool Session::ended() const {
  std::lock_guard lock(state_->hs->mutex);
  return state_->hs->ended;
}

int Session::exit_code() const {
  std::lock_guard lock(state_->hs->mutex);
  return state_->hs->exit_code;
}

namespace {

void push(hd::State &hs, const display::InputEvent &ev) {
  std::lock_guard lock(hs.mutex);
  // Input after the end is dropped; queued, it would never be taken.
  if (hs.ended) return;
  hs.events.push_back(ev);
  // Cleared in the same locked step as the push, so the wait_idle that follows cannot take the
  // idle state from before this event for its result.
  hs.idle = false;
  hs.changed.notify_all();
}

}  // namespace

void Session::key(display::Key key, unsigned mods) {
  display::InputEvent ev;
  ev.kind = display::InputEvent::Kind::Key;
  ev.key = key;
  ev.mods = mods;
  push(*state_->hs, ev);
  wait_idle();
}

void Session::chr(char ch, unsigned mods) {
  display::InputEvent ev;
  ev.kind = display::InputEvent::Kind::Key;
  ev.key = display::Key::None;
  // Through uint8_t, a byte such as 0x80 becomes 128 even where char is signed.
  ev.ch = static_cast<std::uint8_t>(ch);
  ev.mods = mods;
  push(*state_->hs, ev);
  wait_idle();
}

void Session::type(std::string_view text) {
  // Each character is a separate event that is waited for, so "A\n" is handled as A and then
  // Enter, in that order.
  for (char c : text) {
    if (c == '\n') key(display::Key::Enter);
    else chr(c);
  }
}

void Session::click(int row, int col, int button) {
  display::InputEvent ev;
  ev.kind = display::InputEvent::Kind::Mouse;
  ev.button = button;
  ev.row = row;
  ev.col = col;
  push(*state_->hs, ev);
  wait_idle();
}

display::Cell Session::cell(int row, int col) const {
  if (row < 0 || row >= display::kRows || col < 0 || col >= display::kColumns) return {};
  std::lock_guard lock(state_->hs->mutex);
  // The screen is stored row by row: row 2, column 5 is at 2 * kColumns + 5.
  return state_->hs->screen[static_cast<size_t>(row * display::kColumns + col)];
}

std::string Session::row_text(int row) const { return text(row, 0, display::kColumns); }

std::string Session::text(int row, int col, int length) const {
  std::string out;
  // Held for the whole loop, so the text comes from one state of the screen.
  std::lock_guard lock(state_->hs->mutex);
  for (int c = col; c < col + length; ++c) {
    // Stops at the edge instead of padding: 10 cells asked for from column kColumns - 3 give 3
    // characters, and a negative start gives an empty string.
    if (row < 0 || row >= display::kRows || c < 0 || c >= display::kColumns) break;
    out += static_cast<char>(state_->hs->screen[static_cast<size_t>(row * display::kColumns + c)].ch);
  }
  return out;
}

display::Screen Session::screen() const {
  std::lock_guard lock(state_->hs->mutex);
  return state_->hs->screen;
}

display::Cursor Session::cursor() const {
  std::lock_guard lock(state_->hs->mutex);
  return state_->hs->cursor;
}

int Session::bells() const {
  std::lock_guard lock(state_->hs->mutex);
  return state_->hs->bells;
}

std::vector<MessageBoxInfo> Session::message_boxes() const {
  std::vector<MessageBoxInfo> out;
  for (const auto &b : state_->record->boxes())
    out.push_back(MessageBoxInfo{b.shown.text, b.shown.title, b.shown.style, b.result, b.open});
  return out;
}

std::optional<MessageBoxInfo> Session::open_message_box() const {
  auto all = message_boxes();
  // Searched from the back, so the latest listed of several open boxes is found.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->open) return *it;
  return std::nullopt;
}

bool Session::answer(ULONG mbid) {
  auto all = state_->record->boxes();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (!it->open) continue;
    for (const auto &b : it->shown.buttons) {
      if (b.id != mbid) continue;
      // Aims at the middle of the button: column 10 with width 6 is clicked at column 13.
      click(b.row, b.col + b.width / 2);
      return true;
    }
    // Only the last open box is considered; if it lacks the button, nothing is clicked, even when
    // an earlier open box has it.
    return false;
  }
  return false;
}

std::optional<DialogInfo> Session::dialog() const { return state_->record->dialog(); }

bool Session::click_item(ULONG id) {
  auto d = dialog();
  if (!d) return false;
  for (const auto &i : d->items) {
    if (i.id != id) continue;
    int col = i.kind == "button" ? i.col + i.width / 2 : i.col;
    // A button is hit near its centre: at column 20, 9 wide and 3 high, the click lands on column
    // 24, one row down. Other items are clicked on their first cell.
    click(i.row + (i.kind == "button" ? (i.height - 1) / 2 : 0), col);
    return true;
  }
  return false;
}

bool Session::fill_entry(ULONG id, std::string_view text) {
  auto d = dialog();
  if (!d) return false;
  for (const auto &i : d->items) {
    if (i.id != id || i.kind != "entry") continue;
    // The click on the entry's bottom row comes first, so that the keys after it go to this entry.
    click(i.row + i.height - 1, i.col);
    key(display::Key::End);
    // End puts the cursor behind the old text, and one Backspace per character then empties it.
    // The count comes from the copy in d, read before the click, so it does not shrink as the
    // entry is emptied.
    for (size_t k = 0; k < i.text.size(); ++k) key(display::Key::Backspace);
    type(text);
    return true;
  }
  return false;
}

void replace_fonts(std::vector<FONTMETRICS> inventory) { kv::gpi::set_fonts(std::move(inventory)); }

FONTMETRICS bitmap_font(const char *face, int points, LONG match) {
  FONTMETRICS fm = kv::gpi::make_font(face, points, false);
  // Replaces the value from make_font, so the caller decides the match number.
  fm.lMatch = match;
  return fm;
}

}  // namespace kv::headless
