// The folder that receives a run's screen captures.
#ifndef VEXA_TOOLS_VEXARUN_SCREENS_FOLDER_H
#define VEXA_TOOLS_VEXARUN_SCREENS_FOLDER_H

#include <string>

namespace vexarun {

// Makes dir (and its parents) when missing, checks that a file can be
// created in it, and removes the captures of an earlier run (NNNN.scr,
// NNNN.txt and NNNN.png, four digits or more), so that the folder holds
// this run's captures only; other files stay. False with a message naming the option
// and the folder when dir cannot receive captures.
bool PrepareScreensFolder(const std::string& dir, std::string* error);

}  // namespace vexarun

#endif
