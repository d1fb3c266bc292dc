// Colours of the window system's own parts (0xRRGGBB).
#pragma once

#include <cstdint>

namespace kv::win::theme {

// Gives the window system's drawing code its colours and character codes as plain constants. Most
// colours come in pairs, Fg for the character and Bg for the cell behind it, which go together
// into a display::Cell. The desktop has one colour, used for both.
inline constexpr std::uint32_t kDesktop = 0x008080;
inline constexpr std::uint32_t kBorderFg = 0x000000;
inline constexpr std::uint32_t kBorderBg = 0xCCCCCC;
inline constexpr std::uint32_t kTitleFg = 0xFFFFFF;
inline constexpr std::uint32_t kTitleBg = 0x000080;
inline constexpr std::uint32_t kInactiveTitleFg = 0x000000;
inline constexpr std::uint32_t kInactiveTitleBg = 0xCCCCCC;
inline constexpr std::uint32_t kMenuFg = 0x000000;
inline constexpr std::uint32_t kMenuBg = 0xFFFFFF;
inline constexpr std::uint32_t kMnemonicFg = 0x800000;
// Equal to the title colours but separate from them, so a change to one pair leaves the other
// alone.
inline constexpr std::uint32_t kSelectFg = 0xFFFFFF;
inline constexpr std::uint32_t kSelectBg = 0x000080;
inline constexpr std::uint32_t kDisabledFg = 0x808080;
inline constexpr std::uint32_t kDialogFg = 0x000000;
inline constexpr std::uint32_t kDialogBg = 0xCCCCCC;
inline constexpr std::uint32_t kEntryFg = 0x000000;
inline constexpr std::uint32_t kEntryBg = 0xFFFFFF;
inline constexpr std::uint32_t kButtonFg = 0x000000;
inline constexpr std::uint32_t kButtonBg = 0xFFFFFF;
inline constexpr std::uint32_t kBoxFg = 0x000000;
inline constexpr std::uint32_t kBoxBg = 0xFFFFFF;
inline constexpr std::uint32_t kErrorIcon = 0xFF0000;
inline constexpr std::uint32_t kInfoIcon = 0x0000FF;
inline constexpr std::uint32_t kQueryIcon = 0x008000;
inline constexpr std::uint32_t kWarningIcon = 0x808000;

// Code page 437 box-drawing characters.
inline constexpr unsigned char kH = 0xC4, kV = 0xB3, kTL = 0xDA, kTR = 0xBF, kBL = 0xC0, kBR = 0xD9;
// Tees that join a horizontal line to the left and the right side of a box.
inline constexpr unsigned char kTeeL = 0xC3, kTeeR = 0xB4;
// Shown as three bars, a down triangle, an up triangle and an up-down arrow. The last three are
// control codes in ASCII, so they are meant for screen cells, not for plain text output.
inline constexpr unsigned char kSysMenu = 0xF0, kMinimize = 0x1F, kMaximize = 0x1E, kRestore = 0x12;
inline constexpr unsigned char kBullet = 0x07;

}  // namespace kv::win::theme
