// The host's operating system, as the tools, pack/ and the host engine
// reach it: files, folders, child processes, time zones, the terminal and
// the program's own path. One header, two definitions chosen by the build:
// os_posix.cpp (Linux, and any POSIX system: nothing Linux-only without a
// portable fall-back) and os_win32.cpp (64-bit Windows through MinGW-w64).
//
// Paths are UTF-8 on every host. Files are open in binary mode. A
// descriptor is a small int (the C runtime's on Windows); functions that
// fail leave errno set, as the POSIX call they stand for does, so that
// std::strerror(errno) names the reason on both hosts.
#ifndef VEXA_HOST_COMMON_OS_OS_H
#define VEXA_HOST_COMMON_OS_OS_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace os {

// The program's arguments as UTF-8 (on Windows from the wide command
// line, whatever the code page; on POSIX argv as it is). On Windows the
// console is also switched to UTF-8 output, so that names print as given,
// and standard output and error to binary mode: the same bytes as on
// POSIX.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// ---- Files ----------------------------------------------------------------

// For reading; a named pipe or device opens without waiting for a writer
// (the callers refuse what is no regular file). -1 on failure.
int OpenRead(const std::string& path);
// For reading and writing, created when missing (mode 0666 less the
// umask) and truncated.
int CreateTruncate(const std::string& path);
// For reading and writing an existing file, unchanged.
int OpenReadWrite(const std::string& path);
bool Close(int fd);

// Up to size bytes at the file position, or at offset without moving it
// (pread, pwrite). The count (0 at the end of the file), -1 on failure;
// interruptions by signals are retried.
int64_t Read(int fd, void* data, size_t size);
int64_t Write(int fd, const void* data, size_t size);
int64_t ReadAt(int fd, void* data, size_t size, uint64_t offset);
int64_t WriteAt(int fd, const void* data, size_t size, uint64_t offset);
// lseek: SEEK_SET, SEEK_CUR or SEEK_END; the new position or -1.
int64_t Seek(int fd, int64_t offset, int whence);
bool Truncate(int fd, uint64_t size);

enum class Kind { kMissing, kFile, kFolder, kOther };
struct FileInfo {
  Kind kind = Kind::kMissing;
  uint64_t size = 0;
  std::time_t mtime = 0;
  uint32_t mtimeNanos = 0;  // the part of a second past mtime (in 100 ns steps on Windows)
  bool writable = true;  // the mode bits (or the read-only attribute) allow writing
};
// What path is, links followed. False (kind kMissing) when it cannot be
// looked at.
bool Info(const std::string& path, FileInfo* info);
bool InfoOf(int fd, FileInfo* info);

// Sets the modification (and access) time, to the second.
bool SetModified(int fd, std::time_t mtime);
bool SetModifiedAt(const std::string& path, std::time_t mtime);

// Renames from to to, replacing a file there; on the same file system the
// replacement is atomic (rename, MoveFileEx with replace-existing).
bool Rename(const std::string& from, const std::string& to);
// Removes a file (unlink).
bool Remove(const std::string& path);
// Creates one folder (mode 0777 less the umask); false when it exists.
bool MakeFolder(const std::string& path);
// The names in folder, "." and ".." left out, in the order the system
// gives them. False when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>* names);

// A new file from *pattern, whose trailing XXXXXX it fills in (mkstemp),
// with the mode a file created under the umask gets. The descriptor, or
// -1 with no file left.
int CreateTemp(std::string* pattern);
// A new folder from *pattern, whose trailing XXXXXX it fills in (mkdtemp).
bool MakeTempFolder(std::string* pattern);
// The system's folder for temporary files: TMPDIR or /tmp; on Windows
// GetTempPath's. No trailing separator.
std::string TempFolder();
// An unnamed file for reading and writing in TempFolder(), gone when it
// is closed or the program ends. -1 on failure.
int OpenSpool();

// Free and total bytes of the file system that holds path.
bool FreeSpace(const std::string& path, uint64_t* available, uint64_t* total);

// The running program's own path (absolute); empty when unknown.
std::string OwnPath();
// What the names of programs end in: "" on POSIX, ".exe" on Windows.
const char* ExecutableSuffix();

// Two paths as the host compares them: on Windows both separators are
// one and letters compare without case; on POSIX byte for byte.
bool SamePathText(const std::string& a, const std::string& b);
// The host's path separators ("/", on Windows "/\\").
const char* Separators();
// True where file names (any bytes but / and NUL) and a program's
// arguments are bytes (POSIX), so that they need not be UTF-8; false where
// they are Unicode (Windows).
bool NamesAreBytes();

// ---- Time -------------------------------------------------------------------

// t in the local time zone (localtime_r). On Windows the zone is the
// system's, through its time-zone functions, and TZ only counts in the
// form the C runtime understands ("CET-1CEST"), so that a TZ such as
// "Europe/Berlin" is not misread. False when t cannot be shown.
bool LocalTime(std::time_t t, std::tm* out);
// The inverse: the fields as local time (tm_isdst -1 lets the zone say).
std::time_t FromLocalTime(std::tm* fields);
bool UtcTime(std::time_t t, std::tm* out);

// ---- Terminal ---------------------------------------------------------------

bool IsTerminal(std::FILE* stream);
// Columns of the terminal behind stream; 0 when unknown.
int TerminalWidth(std::FILE* stream);
// Shows text as the one line at the cursor, over what was there (a
// carriage return and clearing to the end of the line; on a Windows
// console its own cursor and fill). Empty text clears the line.
void RedrawLine(std::FILE* stream, const std::string& text);

// ---- Child processes --------------------------------------------------------

// A process id on POSIX, a process handle on Windows (pid_t is 64 bits there).
using ChildId = pid_t;

// The environment of a child: ours, with each NAME=VALUE of changes in
// place of the variable NAME, and each bare NAME of changes removed.
std::vector<std::string> Environment(const std::vector<std::string>& changes);

// Where a started child's standard streams go. Files are created or
// truncated; an empty path leaves the stream as ours is. "/dev/null" is
// the null device on every host.
struct Streams {
  std::string in = "/dev/null";
  std::string out, err;
  bool errToOut = false;  // standard error joins standard output
};

// Starts argv[0] (searched on PATH unless it holds a separator) with
// argv, the environment changed by envChanges and the streams. Returns 0
// with *id set, or the reason it did not start (ENOENT when there is no
// such program). The arguments reach the child as they are (no shell).
int StartChild(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges,
               const Streams& streams, ChildId* id);
// Waits for the child to end. Its exit code; 128 + the signal when a
// signal ended it; -1 when it cannot be waited for.
int WaitChild(ChildId id);

struct ChildResult {
  bool started = false;  // false: the program was not found or could not start
  int startError = 0;    // why it did not start: ENOENT when not found on PATH
  int code = -1;         // exit code; 128 + signal when killed
  std::string out, err;  // what it wrote on standard output and error
};
// Runs argv with standard input from the null device and waits for it,
// collecting what it writes.
ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges = {});

// A copy of the file at path, its first skip bytes left out, that can be
// executed whatever the file's mode bits (extracted files carry none); not
// closed in children, so that a script's interpreter can open it. -1 when
// it cannot be made, and always on Windows, where the host engine starts
// no host program (ENOSYS).
int ExecutableCopy(const std::string& path, int skip);
// False where ExecutableCopy always fails (Windows).
bool StartsHostPrograms();
// Runs the copy in folder with argv {name} and the environment as ours,
// closes it and waits: the program's exit code, 128 + the signal that
// ended it, 2 when it could not start.
int RunExecutableCopy(int image, const std::string& folder, const std::string& name);

// True when name is on PATH as a program this host can start (an
// execute bit; on Windows with PATHEXT's extensions too).
bool OnPath(const std::string& name);

// ---- Stop requests ----------------------------------------------------------

// While they are caught, a request to stop the program (Ctrl-C, SIGTERM or
// SIGHUP; on Windows the console's Ctrl-C, Ctrl-Break and close events) is
// noted instead of ending it, so that it can end its child and clean up
// first. CatchStops begins and forgets an earlier request; ReleaseStops
// brings the earlier handling back. One catcher at a time.
void CatchStops();
void ReleaseStops();
// The first request caught, as its signal (SIGINT for Ctrl-C and
// Ctrl-Break, SIGTERM for a closed console), or 0.
int StopCaught();

enum class ChildWait { kEnded, kTimedOut, kStopped };
// Waits at most timeoutMs (-1: no limit) for the child to end; kStopped as
// soon as a stop request is caught. The child is not reaped (ReapChild).
ChildWait AwaitChild(ChildId id, int timeoutMs);
// Ends the child: asked to (SIGTERM), then forced (SIGKILL) when it has not
// ended within graceMs; on Windows forced at once. Not reaped.
void EndChild(ChildId id, int graceMs);

struct ChildExit {
  int code = -1;           // exit code, 128 + the signal; -1 when it cannot be waited for
  int signal = 0;          // the signal that ended it, else 0 (always on Windows)
  std::string signalName;  // what the system calls that signal
};
// Waits for the child to end, stop requests or not, and reaps it.
ChildExit ReapChild(ChildId id);

}  // namespace os

#endif
