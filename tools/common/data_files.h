// The files the tools carry beside their programs (the DOS stub, the DOS
// key helper): in a build tree in dos/ beside the program, once installed
// in the data folder that the install layout places beside bin/.
#ifndef VEXA_TOOLS_COMMON_DATA_FILES_H
#define VEXA_TOOLS_COMMON_DATA_FILES_H

#include <string>

namespace data_files {

// The folder of the running program.
std::string OwnFolder();

// The path of the data file name: the first of OWN/dos/NAME and
// OWN/../share/vexa/NAME (as the install layout places it) that exists;
// empty when neither does.
std::string Find(const std::string& name);

// Where Find looks, for a message: "OWN/dos/ nor PREFIX/share/vexa/".
std::string Places();

}  // namespace data_files

#endif
