// Resource ids of generated programs, as their header numbers them.
#pragma once

#include <os2.h>

namespace kv::program {

inline constexpr ULONG kMainWindowId = 1;      // ID_WINDOWINTERNAL_WIN
inline constexpr ULONG kPathFileDialogId = 2;  // ID_PANELPATHFILE
inline constexpr USHORT kMenuFile = 20000;
inline constexpr USHORT kMenuFileNew = 20001;
inline constexpr USHORT kMenuFileOpen = 20002;
inline constexpr USHORT kMenuFileSave = 20003;
inline constexpr USHORT kMenuFileSaveAs = 20004;
inline constexpr USHORT kMenuFileExit = 20005;
inline constexpr USHORT kPathFileLabel = 101;
inline constexpr USHORT kPathFileEntry = 102;

void install_program_resources();

}  // namespace kv::program
