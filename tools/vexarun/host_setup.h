// What vexarun needs of the host beyond its operating-system seam, and
// what to tell a user who lacks it: a window for DOSBox, DOSBox itself and
// the console font of --png. One header, a POSIX and a Windows file chosen
// by the build.
#ifndef VEXA_TOOLS_VEXARUN_HOST_SETUP_H
#define VEXA_TOOLS_VEXARUN_HOST_SETUP_H

#include <string>

namespace vexarun {

// Whether DOSBox can open its window here. On POSIX true when
// SDL_VIDEODRIVER names a driver (the user chose one) or DISPLAY names an X
// server that accepts a connection: DOSBox's SDL finds no other window, and
// without one it quietly falls back to drawing text nobody sees. False with
// the reason in why ("DISPLAY is not set", "no X server answers at DISPLAY
// :1"). On Windows always true: the desktop is there.
bool CanOpenWindow(std::string* why);

// What a user without DOSBox is told: "dosbox is not installed (apt-get
// install dosbox)" on Linux.
std::string NoDosboxAdvice();

// The console font of --png: Debian's console-data on Linux; on Windows
// the copy the tools carry as a data file (its name when there is none).
std::string ConsoleFontPath();
// How to come by the font, for the message when it cannot be read.
std::string NoFontAdvice();

}  // namespace vexarun

#endif
