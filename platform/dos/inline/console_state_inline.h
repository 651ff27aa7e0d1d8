// TheConsole() for DOS (contract in platform/console_state.h): the one
// program's console, a zero-initialised global (dos_video.cpp), so that no
// constructor runs before StartConsole.
#ifndef VEXA_PLATFORM_DOS_INLINE_CONSOLE_STATE_INLINE_H
#define VEXA_PLATFORM_DOS_INLINE_CONSOLE_STATE_INLINE_H

extern ConsoleState gConsole;

inline ConsoleState& TheConsole() { return gConsole; }

#endif
