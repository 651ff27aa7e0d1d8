// The DOS services the installer takes from the system: files, directories,
// disk space, memory, starting a program and ending the process. Declared
// once; platform/host/ and platform/dos/ each define them.
//
// Handles are small non-negative integers; failure is -1 unless said
// otherwise. LastDiskFault tells a failure of the drive or its disk from
// any other.
#ifndef VEXA_PLATFORM_DOS_SERVICES_H
#define VEXA_PLATFORM_DOS_SERVICES_H

#include <stdint.h>

// Full path of the running executable ("A:\INSTALL.EXE"); empty, never null,
// when the system does not provide it.
const char* ProgramPath();

// Opens path for reading only, binary. Handle or -1.
int16_t OpenRead(const char* path);
// Reads up to count bytes. Bytes read, 0 at the end of the file, -1 on error.
int16_t Read(int16_t handle, void* buffer, uint16_t count);
// Writes count bytes. Bytes written (fewer, without failure, when the disk is
// full) or -1.
int16_t Write(int16_t handle, const void* buffer, uint16_t count);

enum { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };
// Moves the position by offset from the start, the position or the end.
// New position, or -1.
int32_t Seek(int16_t handle, int32_t offset, int16_t from);
// Seek(handle, 0, kSeekCurrent).
int32_t Tell(int16_t handle);
// The file's length in bytes, its position left where it stood; -1 on
// failure.
int32_t FileSize(int16_t handle);

enum { kAttributeArchive = 0x20 };
// Creates the file, or empties an existing one; open for reading and
// writing. Fails for a read-only file, a directory of that name, or a device
// (the name of a character device, whatever its extension: nothing is
// written to it).
int16_t CreateFile(const char* name, uint16_t attribute);
// Sets the DOS time and date words, kept when the file is closed. 0 or -1.
int16_t SetFileTime(int16_t handle, uint16_t time, uint16_t date);
// 0 or -1.
int16_t Close(int16_t handle);
// Removes the file name (closed) from its directory. 0 or -1.
int16_t DeleteFile(const char* name);

struct DiskSpace {
  uint16_t sectorsPerCluster;  // 0xFFFF for an invalid drive
  uint16_t availableClusters;
  uint16_t bytesPerSector;
  uint16_t totalClusters;
};
// Free space of drive (1 = A, 0 = current drive).
void DiskFree(uint8_t drive, DiskSpace* space);

// Current drive, 0 = A.
int16_t CurrentDrive();
// Makes drive (0 = A) current; an invalid drive leaves the current one.
void SelectDrive(int16_t drive);
// Changes the current directory of the current drive. 0 or -1.
int16_t ChangeDir(const char* path);
// Creates a directory. 0 or -1. The current drive stays.
int16_t MakeDir(const char* path);
// The length of the current directory's path on the current drive from the
// root, its leading '\' counted and the drive not ("\" alone: 1); -1 when
// the system cannot say.
int16_t CurrentDirLength();

// One block of size bytes from the heap, or null when there is none.
void* Allocate(uint16_t size);
void Free(void* block);

// Takes over the system's handling of breaks and disk faults until
// RunProgram starts a program or Terminate ends the process, which give it
// back. Meanwhile a Ctrl-C or Ctrl-Break that the system notices ends
// nothing: TakeBreak reports it. A disk fault (a drive not ready, a
// write-protected disk, a sector that cannot be read or written) asks the
// user nothing either: the call that met it fails, and LastDiskFault tells
// why.
void TakeOverBreaksAndFaults();
// True when a break came since the last call.
bool TakeBreak();

enum class DiskFault : int16_t {
  kNone = 0,            // the failure was not the disk's (no such file, ...)
  kNotReady = 1,        // no disk in the drive, or its door open
  kWriteProtected = 2,  // the disk cannot be written
  kUnreadable = 3,      // any other fault of the drive or its disk
};
// Asked right after a call that failed: whether the drive or its disk made
// it fail, the cause a caller can ask the user to mend before a retry.
DiskFault LastDiskFault();

// Starts the program name from the current directory of the current drive
// (no PATH search, no extension added) with an empty command tail, in this
// program's place: on success it never returns and the process ends with
// the program's exit code. Returns -1 when the program cannot be started.
int16_t RunProgram(const char* name);

// Ends the process with the low 8 bits of code as its exit code.
[[noreturn]] void Terminate(int16_t code);

#endif
