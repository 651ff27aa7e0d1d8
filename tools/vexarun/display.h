// Whether DOSBox can open its window here.
#ifndef VEXA_TOOLS_VEXARUN_DISPLAY_H
#define VEXA_TOOLS_VEXARUN_DISPLAY_H

#include <string>

namespace vexarun {

// True when SDL_VIDEODRIVER names a driver (the user chose one) or DISPLAY
// names an X server that accepts a connection. DOSBox's SDL finds no other
// window: without one it quietly falls back to drawing text nobody sees.
// False with the reason in why ("DISPLAY is not set", "no X server
// answers at DISPLAY :1").
bool CanOpenWindow(std::string* why);

}  // namespace vexarun

#endif
