// DOS names for files going into an installer.
#ifndef VEXA_TOOLS_VEXAPACK_DOS_FILE_NAME_H
#define VEXA_TOOLS_VEXAPACK_DOS_FILE_NAME_H

#include <string>

namespace vexapack {

// The DOS name of a host file name: hostName upper-cased, when it is a valid
// 8.3 name (a base of 1 to 8 characters, optionally a dot and an extension
// of 1 to 3, only ASCII letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~,
// and not a device name such as CON or LPT1). Never shortens: false with
// the reason in why when the name does not fit.
bool DosFileName(const std::string& hostName, std::string* dosName, std::string* why);

// True when DOS starts the file of dosName (a DOS name) as a program: its
// extension is .EXE or .COM.
bool StartsAsProgram(const std::string& dosName);

}  // namespace vexapack

#endif
