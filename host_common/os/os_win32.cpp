// The host seam on 64-bit Windows (MinGW-w64). Paths arrive as UTF-8 and
// go to the wide (W) functions; a long path gets the \\?\ form, so that
// nothing depends on the system's 260-character limit. Descriptors are the
// C runtime's, over handles opened here in binary mode and shared for
// reading, writing and deleting as POSIX files are.
#include "host_common/os/os.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

namespace os {
namespace {

// ---- Text and errors --------------------------------------------------------

std::wstring WideOf(const std::string& text) {
  // The conversion calls reject a length of 0, so empty text returns early here and in Utf8Of.
  if (text.empty()) return std::wstring();
  // The first call measures, the second converts. With flags 0 a malformed UTF-8 sequence becomes
  // U+FFFD instead of failing the call.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

// Takes an explicit size and converts in two calls as WideOf does, so text need not end in a null.
std::string Utf8Of(const wchar_t* text, size_t size) {
  if (size == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), &out[0], n, nullptr, nullptr);
  return out;
}

std::string Utf8Of(const std::wstring& text) { return Utf8Of(text.data(), text.size()); }

// errno for the last Win32 error, so that callers' strerror lines read as
// on POSIX.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_BAD_EXE_FORMAT:
      return ENOEXEC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    // Codes without a case of their own read as a plain I/O error, so a caller still gets a
    // nonzero errno.
    default:
      return EIO;
  }
}

// Returns false so that a bool function can end in "return Failed()". It reads the thread's last
// error, so no other Win32 call that could overwrite that value may come between the failing call
// and this one.
bool Failed() {
  errno = ErrnoOf(GetLastError());
  return false;
}

// ---- Paths --------------------------------------------------------------------

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The wide form of path for the W functions. A path near or past MAX_PATH
// is made absolute and given the \\?\ prefix (which takes only
// backslashes and no . or .. parts, as GetFullPathName leaves it).
std::wstring PathOf(const std::string& path) {
  std::wstring wide = WideOf(path);
  // The threshold lies below 260 because CreateDirectoryW already stops at 248 characters, and
  // ListFolder still adds up to two characters to the result. A path that already has the prefix
  // passes unchanged.
  if (wide.size() < 240 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // Called with no buffer, this returns the size needed with the final null; the second call
  // returns the length without it, and resize then drops the spare null.
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
  full.resize(n);
  // A share needs its own form: \\server\share\f becomes \\?\UNC\server\share\f, with the two
  // leading separators cut off. A drive path such as C:\d\f just gets the prefix in front.
  if (full.size() >= 2 && IsSeparator(full[0]) && IsSeparator(full[1])) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The handle still belongs to the descriptor, so callers must not close it. A bad descriptor gives
// INVALID_HANDLE_VALUE.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Takes ownership of h: on success _close on the descriptor closes the handle too, and when the
// runtime has no descriptor left the handle is closed here. An invalid h is the failed open
// itself, so the last error must still be the one CreateFileW left.
int Descriptor(HANDLE h, int flags) {
  if (h == INVALID_HANDLE_VALUE) return Failed(), -1;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
  }
  return fd;
}

// ---- Times ---------------------------------------------------------------------

// 100 ns intervals between 1601-01-01 and 1970-01-01.
const int64_t kEpochDifference = 116444736000000000LL;

// Scales seconds to 100 ns units and moves the epoch: t = 0 gives 116444736000000000 and t = 1
// gives 116444736010000000. The result is then split into its two 32-bit halves.
FILETIME FileTimeOf(std::time_t t) {
  uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(t) * 10000000LL + kEpochDifference);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

// The inverse of FileTimeOf; the part below a second is dropped here and comes from NanosOf.
std::time_t TimeOf(const FILETIME& ft) {
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return static_cast<std::time_t>((v - kEpochDifference) / 10000000LL);
}

// The distance between the epochs is a whole number of seconds (11644473600), so the remainder
// within a second can be taken without subtracting it. A remainder of 1234567 units gives
// 123456700 ns.
uint32_t NanosOf(const FILETIME& ft) {
  uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<uint32_t>(v % 10000000ULL) * 100;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Output is UTF-8 throughout, so the console has to decode it as such.
  SetConsoleOutputCP(CP_UTF8);
  // The same bytes as on POSIX, \n line ends included (the console takes
  // them as new lines).
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  int n = 0;
  // The arguments are parsed again from the wide command line, since argv holds them in the
  // process's ANSI code page, which may lack some characters. argv serves as the fallback when
  // that parse fails.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(Utf8Of(wide[i], wcslen(wide[i])));
  // The pointer array and its strings are one allocation, so a single LocalFree releases both.
  LocalFree(wide);
  return args;
}

// ---- Files ------------------------------------------------------------------------

int OpenRead(const std::string& path) {
  // Backup semantics: a folder opens too, and is refused as no regular file.
  return Descriptor(CreateFileW(PathOf(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                    _O_RDONLY);
}

// An existing file is emptied, a missing one created. Read access is asked for as well, so the
// content can be read back through the same descriptor.
int CreateTruncate(const std::string& path) {
  return Descriptor(CreateFileW(PathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                    _O_RDWR);
}

// Opens what exists and keeps its content; a missing file fails with ENOENT instead of being
// created.
int OpenReadWrite(const std::string& path) {
  return Descriptor(CreateFileW(PathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                    _O_RDWR);
}

// Also closes the Win32 handle beneath the descriptor.
bool Close(int fd) { return _close(fd) == 0; }

namespace {

// The C runtime counts in unsigned int; larger requests go in pieces
// through the callers' loops.
unsigned Piece(size_t size) { return static_cast<unsigned>(std::min<size_t>(size, 1u << 30)); }

// A read or write at an offset on a handle opened for synchronous use
// moves its file position, which pread and pwrite leave as it was: the
// position is put back, under one lock, so that transfers of several
// threads at once do not put back each other's.
std::mutex transferLock;

// Returns the bytes moved, possibly fewer than size, 0 for a read at the end of the file, or -1
// with errno set.
int64_t Transfer(int fd, void* data, size_t size, uint64_t offset, bool write) {
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return errno = EBADF, -1;
  OVERLAPPED at = {};
  // The 64-bit offset travels in two halves: 0x100000002 becomes Offset 2 and OffsetHigh 1. The
  // handle is synchronous, so the OVERLAPPED only carries the offset and the call still waits for
  // the transfer.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  // Held from reading the position until it is put back. Read, Write and Seek do not take this
  // lock, so they must not run on the same file at the same time as a transfer.
  std::lock_guard<std::mutex> hold(transferLock);
  LARGE_INTEGER zero = {}, position = {};
  // Moving by zero from the current position just reports it. On a handle that cannot seek this
  // fails, and the restore below is left out.
  bool seekable = SetFilePointerEx(h, zero, &position, FILE_CURRENT) != 0;
  BOOL ok = write ? WriteFile(h, data, Piece(size), &done, &at) : ReadFile(h, data, Piece(size), &done, &at);
  // Saved at once, because the SetFilePointerEx below may replace the last error; it is put back
  // before Failed reads it.
  DWORD error = GetLastError();
  if (seekable) SetFilePointerEx(h, position, nullptr, FILE_BEGIN);
  if (ok) return done;
  // ReadFile with an offset at or past the end fails with this code, where pread returns 0.
  if (!write && error == ERROR_HANDLE_EOF) return 0;
  SetLastError(error);
  Failed();
  return -1;
}

}  // namespace

// May return fewer bytes than asked for; 0 means the end of the file and -1 an error with errno
// set by the runtime.
int64_t Read(int fd, void* data, size_t size) { return _read(fd, data, Piece(size)); }

int64_t Write(int fd, const void* data, size_t size) { return _write(fd, data, Piece(size)); }

// Leaves the descriptor's file position where it was, unlike Read.
int64_t ReadAt(int fd, void* data, size_t size, uint64_t offset) { return Transfer(fd, data, size, offset, false); }

int64_t WriteAt(int fd, const void* data, size_t size, uint64_t offset) {
  // The cast serves the shared signature; with write set, Transfer just hands data to WriteFile,
  // which does not modify it.
  return Transfer(fd, const_cast<void*>(data), size, offset, true);
}

int64_t Seek(int fd, int64_t offset, int whence) { return _lseeki64(fd, offset, whence); }

// _chsize_s works both ways: a size past the end extends the file with zeros.
bool Truncate(int fd, uint64_t size) { return _chsize_s(fd, static_cast<int64_t>(size)) == 0; }

namespace {

// What both ways of asking for a file's facts answer alike.
void FillInfo(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written, FileInfo* info) {
  bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info->kind = folder ? Kind::kFolder : Kind::kFile;
  // A folder reports size 0, whatever the system stores there. For a file the halves join to 64
  // bits: high 1 and low 5 give 4294967301.
  info->size = folder ? 0 : (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  info->mtime = TimeOf(written);
  info->mtimeNanos = NanosOf(written);
  // Judged by the read-only attribute alone; access control lists are not consulted, so an open
  // for writing can still be refused.
  info->writable = (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

}  // namespace

// Asks by path without opening the file. *info is reset first, so after a failure it holds
// defaults and not an earlier file's facts.
bool Info(const std::string& path, FileInfo* info) {
  *info = FileInfo();
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(PathOf(path).c_str(), GetFileExInfoStandard, &data)) return Failed();
  FillInfo(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime, info);
  return true;
}

bool InfoOf(int fd, FileInfo* info) {
  *info = FileInfo();
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return errno = EBADF, false;
  // Pipes and consoles have no file information to ask for, so they are answered as kOther with
  // the remaining fields at their defaults, and that counts as success.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    info->kind = Kind::kOther;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(h, &data)) return Failed();
  FillInfo(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime, info);
  return true;
}

// Sets the access time along with the write time and leaves the creation time alone. The
// descriptor needs write access, such as CreateTruncate or OpenReadWrite give; one from OpenRead
// is refused.
bool SetModified(int fd, std::time_t mtime) {
  FILETIME ft = FileTimeOf(mtime);
  HANDLE h = HandleOf(fd);
  if (h == INVALID_HANDLE_VALUE) return errno = EBADF, false;
  return SetFileTime(h, nullptr, &ft, &ft) ? true : Failed();
}

bool SetModifiedAt(const std::string& path, std::time_t mtime) {
  // Asks just for the right to change attributes, so a read-only file can be stamped too; the
  // backup flag lets a folder be opened.
  HANDLE h = CreateFileW(PathOf(path).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failed();
  FILETIME ft = FileTimeOf(mtime);
  bool ok = SetFileTime(h, nullptr, &ft, &ft) != 0;
  // Before CloseHandle, so that errno describes the failed SetFileTime.
  if (!ok) Failed();
  CloseHandle(h);
  return ok;
}

bool Rename(const std::string& from, const std::string& to) {
  // Replaces an existing target file. MOVEFILE_COPY_ALLOWED is not given, so a move to another
  // volume fails instead of turning into a copy.
  return MoveFileExW(PathOf(from).c_str(), PathOf(to).c_str(), MOVEFILE_REPLACE_EXISTING) ? true : Failed();
}

// For files; DeleteFileW does not remove folders.
bool Remove(const std::string& path) {
  std::wstring wide = PathOf(path);
  if (DeleteFileW(wide.c_str())) return true;
  // unlink removes a read-only file too (its folder's permission counts).
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (GetLastError() == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) &&
      SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) &&
      DeleteFileW(wide.c_str()))
    return true;
  return Failed();
}

// Makes a single level: a missing parent gives ENOENT and an existing name EEXIST.
bool MakeFolder(const std::string& path) { return CreateDirectoryW(PathOf(path).c_str(), nullptr) ? true : Failed(); }

// Names come without their folder and in the order the file system returns them, so a caller that
// needs a fixed order must sort them.
bool ListFolder(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  std::wstring pattern = PathOf(folder);
  if (!pattern.empty() && !IsSeparator(pattern.back())) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry;
  // FindExInfoBasic leaves out the short 8.3 names, which are not used here.
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  // The root of an empty drive has no . and .. entries, so nothing matches "*" and the search ends
  // in this error: an empty list, not a failure. A folder that does not exist gives
  // ERROR_PATH_NOT_FOUND and fails with ENOENT.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? true : Failed();
  do {
    std::string name = Utf8Of(entry.cFileName, wcslen(entry.cFileName));
    if (name != "." && name != "..") names->push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return true;
}

namespace {

// Fills the trailing XXXXXX of *pattern anew; false when there is none.
bool FillPattern(std::string* pattern) {
  // 62 letters, the base of the digits taken from z below.
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  if (pattern->size() < 6 || pattern->compare(pattern->size() - 6, 6, "XXXXXX") != 0) return errno = EINVAL, false;
  // splitmix64 over the process, the clock and a count: distinct names
  // without a generator per thread (no thread-exit destructors).
  static std::atomic<uint64_t> count{0};
  // The count separates calls that see the same clock value, and the process id separates
  // processes. The names are distinct, not secret: it is the creating call that must refuse a name
  // already taken.
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  uint64_t z = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ static_cast<uint64_t>(now.QuadPart) ^
               (++count * 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  // Each position takes the lowest base-62 digit of z and divides it away; six digits give 62^6,
  // about 56.8 billion names.
  for (size_t i = pattern->size() - 6; i < pattern->size(); ++i, z /= 62) (*pattern)[i] = kLetters[z % 62];
  return true;
}

}  // namespace

int CreateTemp(std::string* pattern) {
  // Kept because FillPattern overwrites the XXXXXX it looks for; each attempt has to start from
  // the unfilled text. On success *pattern holds the name created.
  std::string base = *pattern;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *pattern = base;
    if (!FillPattern(pattern)) return -1;
    // CREATE_NEW checks and creates in one step, so two processes that pick the same name cannot
    // both get the file.
    HANDLE h = CreateFileW(PathOf(*pattern).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A taken name alone is worth another try; another error, such as a missing folder, goes to
    // Descriptor and ends the loop.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
    return Descriptor(h, _O_RDWR);
  }
  errno = EEXIST;
  return -1;
}

bool MakeTempFolder(std::string* pattern) {
  // Works as CreateTemp does, with CreateDirectoryW as the step that refuses an existing name.
  std::string base = *pattern;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *pattern = base;
    if (!FillPattern(pattern)) return false;
    if (CreateDirectoryW(PathOf(*pattern).c_str(), nullptr)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return Failed();
  }
  errno = EEXIST;
  return false;
}

std::string TempFolder() {
  wchar_t buf[MAX_PATH + 2];
  DWORD n = GetTempPathW(MAX_PATH + 2, buf);
  // On success n is the length without the null; a larger n would be the buffer size needed, and
  // the current folder stands in then as it does on failure. Trailing separators are cut, but not
  // below three characters: "C:\Temp\" becomes "C:\Temp" while "C:\" stays a root.
  std::string folder = n > 0 && n <= MAX_PATH + 1 ? Utf8Of(buf, n) : std::string(".");
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

int OpenSpool() {
  std::string pattern = TempFolder() + "\\vexapack-XXXXXX";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = pattern;
    if (!FillPattern(&path)) return -1;
    // The system deletes the file once its last handle is closed, even if the process ends early,
    // so the path is not returned. The temporary attribute asks the cache to avoid writing to disk
    // while memory allows.
    HANDLE h = CreateFileW(PathOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
    return Descriptor(h, _O_RDWR);
  }
  errno = EEXIST;
  return -1;
}

bool FreeSpace(const std::string& path, uint64_t* available, uint64_t* total) {
  ULARGE_INTEGER free, all;
  // The first figure is what the calling user may still use, which a quota can make smaller than
  // the free space of the volume.
  if (!GetDiskFreeSpaceExW(PathOf(path).c_str(), &free, &all, nullptr)) return Failed();
  *available = free.QuadPart;
  *total = all.QuadPart;
  return true;
}

std::string OwnPath() {
  std::wstring buf(32768, L'\0');
  // The buffer holds the longest path Windows allows. A result equal to the buffer's size means
  // the path was cut off, so it is answered with an empty string like a failure.
  DWORD n = GetModuleFileNameW(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
  if (n == 0 || n >= buf.size()) return "";
  buf.resize(n);
  if (buf.rfind(L"\\\\?\\", 0) == 0) buf.erase(0, 4);
  return Utf8Of(buf);
}

const char* ExecutableSuffix() { return ".exe"; }

// Compares text alone, ignoring case and the kind of slash: "C:\Dir\a" equals "c:/dir/A". Nothing
// is looked up on disk, so relative parts, . and .. and links are not resolved.
bool SamePathText(const std::string& a, const std::string& b) {
  std::wstring wa = WideOf(a), wb = WideOf(b);
  std::replace(wa.begin(), wa.end(), L'\\', L'/');
  std::replace(wb.begin(), wb.end(), L'\\', L'/');
  return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()), TRUE) ==
         CSTR_EQUAL;
}

const char* Separators() { return "/\\"; }

// ---- Time ---------------------------------------------------------------------------

namespace {

// True when TZ holds what the C runtime reads: a standard zone's name,
// its offset, and optionally a summer zone's name ("CET-1CEST",
// "EST5EDT", "UTC0"). Anything else (a zone's name such as
// "Europe/Berlin", a POSIX rule) it misreads, and the system's zone
// counts instead.
bool RuntimeReadsTz() {
  const char* tz = std::getenv("TZ");
  if (!tz || !*tz) return false;
  const char* p = tz;
  int letters = 0;
  while (std::isalpha(static_cast<unsigned char>(*p))) ++p, ++letters;
  // "CET-1CEST" passes with three letters, a sign, one digit and four letters. "Europe/Berlin"
  // gets past this check with six letters and fails at the slash, where a digit must come.
  if (letters < 3) return false;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
  if (digits < 1 || digits > 2) return false;
  // Up to two more parts, minutes and seconds, of exactly two digits each, as in "IST-5:30". When
  // p[1] is the final null the test ends there, so p[2] is not read past the string.
  for (int part = 0; part < 2 && *p == ':'; ++part) {
    if (!std::isdigit(static_cast<unsigned char>(p[1])) || !std::isdigit(static_cast<unsigned char>(p[2]))) return false;
    p += 3;
  }
  letters = 0;
  while (std::isalpha(static_cast<unsigned char>(*p))) ++p, ++letters;
  // The whole string must be used up: the comma of a POSIX rule such as "EST5EDT,M3.2.0,M11.1.0"
  // makes this false.
  return *p == '\0' && (letters == 0 || letters >= 3);
}

// tm counts years from 1900 and months from 0, SYSTEMTIME from year 0 and month 1. tm_yday stays 0
// and tm_isdst is -1 (not known), so callers must not rely on either.
void FieldsOf(const SYSTEMTIME& st, std::tm* out) {
  std::memset(out, 0, sizeof *out);
  out->tm_year = st.wYear - 1900;
  out->tm_mon = st.wMonth - 1;
  out->tm_mday = st.wDay;
  out->tm_hour = st.wHour;
  out->tm_min = st.wMinute;
  out->tm_sec = st.wSecond;
  out->tm_wday = st.wDayOfWeek;
  out->tm_isdst = -1;
}

bool SystemTimeOf(std::time_t t, SYSTEMTIME* st) {
  FILETIME ft = FileTimeOf(t);
  // The bound is 1601-01-01, where FILETIME begins; an earlier time would wrap to a huge unsigned
  // value.
  return t >= -11644473600LL && FileTimeToSystemTime(&ft, st);
}

// Days from 1970-01-01 to the civil date (any month and day: they carry).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // m counts from 0 as tm_mon does. Month 12 of 2023 becomes month 0 of 2024; month -1 leaves a
  // remainder of -1, which the correction below turns into month 11 of the year before.
  y += m / 12;
  m %= 12;
  if (m < 0) m += 12, --y;
  ++m;  // 1..12
  // The year is taken to start in March, so that a leap day falls at its end and the month lengths
  // follow one formula; January and February belong to the year before.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days, and 719468 moves day 0 to 1970-01-01. For that date era
  // is 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The zone's rules for year (the years of a zone's history differ).
bool ZoneOfYear(int year, TIME_ZONE_INFORMATION* zone) {
  return GetTimeZoneInformationForYear(static_cast<USHORT>(year), nullptr, zone) != 0;
}

}  // namespace

bool LocalTime(std::time_t t, std::tm* out) {
  if (RuntimeReadsTz()) {
    // Has the runtime read TZ again, in case it changed since the last conversion.
    _tzset();
    __time64_t t64 = t;
    return _localtime64_s(out, &t64) == 0;
  }
  SYSTEMTIME utc, local;
  TIME_ZONE_INFORMATION zone;
  // The rules are picked by the UTC year first, since the local year is not known until a
  // conversion has been made.
  if (!SystemTimeOf(t, &utc) || !ZoneOfYear(utc.wYear, &zone) ||
      !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local))
    return false;
  // Near New Year the local year's rules count.
  if (local.wYear != utc.wYear &&
      (!ZoneOfYear(local.wYear, &zone) || !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)))
    return false;
  FieldsOf(local, out);
  return true;
}

std::time_t FromLocalTime(std::tm* fields) {
  if (RuntimeReadsTz()) {
    // On this path _mktime64 also normalises *fields and honours tm_isdst; the system path below
    // just reads the fields, and the zone's rules decide about summer time.
    _tzset();
    return static_cast<std::time_t>(_mktime64(fields));
  }
  // The fields as if they were UTC, which carries days past a month's end
  // as mktime does, then the zone's own conversion of that local time.
  std::time_t asUtc = static_cast<std::time_t>(
      DaysFromCivil(fields->tm_year + 1900LL, fields->tm_mon, fields->tm_mday) * 86400LL + fields->tm_hour * 3600LL +
      fields->tm_min * 60LL + fields->tm_sec);
  SYSTEMTIME local, utc;
  TIME_ZONE_INFORMATION zone;
  FILETIME ft;
  // local is the wanted wall-clock time, merely passed through SystemTimeOf to get valid calendar
  // fields. For example, 31 April arrives here as 1 May.
  if (!SystemTimeOf(asUtc, &local) || !ZoneOfYear(local.wYear, &zone) ||
      !TzSpecificLocalTimeToSystemTime(&zone, &local, &utc) || !SystemTimeToFileTime(&utc, &ft))
    return static_cast<std::time_t>(-1);
  return TimeOf(ft);
}

bool UtcTime(std::time_t t, std::tm* out) {
  __time64_t t64 = t;
  return _gmtime64_s(out, &t64) == 0;
}

// ---- Terminal -------------------------------------------------------------------------

namespace {

HANDLE ConsoleOf(std::FILE* stream) {
  HANDLE h = HandleOf(_fileno(stream));
  DWORD mode;
  // GetConsoleMode succeeds for console handles alone, which tells a console from a stream
  // redirected to a file or pipe.
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) ? h : INVALID_HANDLE_VALUE;
}

}  // namespace

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != INVALID_HANDLE_VALUE; }

// 0 means the width is not known. The visible window counts, not the buffer, which can be wider;
// its edges are inclusive, so 0 to 79 is 80 columns.
int TerminalWidth(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE h = ConsoleOf(stream);
  if (h == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(h, &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void RedrawLine(std::FILE* stream, const std::string& text) {
  HANDLE h = ConsoleOf(stream);
  std::fprintf(stream, "\r%s", text.c_str());
  // The text must have reached the console before the cursor is asked for, or the blanks would
  // start at the old position and wipe out the text.
  std::fflush(stream);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(h, &info)) {
    // No console (a pipe to a terminal program): its escape, as on POSIX.
    std::fputs("\x1b[K", stream);
    std::fflush(stream);
    return;
  }
  // Blanks from the cursor to the end of the line: what a longer line
  // before left there.
  DWORD written;
  // A buffer 120 columns wide with the cursor at 30 needs 90 blanks. Filling cells does not move
  // the cursor, so later output goes on right after the text.
  DWORD rest = static_cast<DWORD>(std::max(0, info.dwSize.X - info.dwCursorPosition.X));
  FillConsoleOutputCharacterW(h, L' ', rest, info.dwCursorPosition, &written);
}

// ---- Child processes ----------------------------------------------------------------

namespace {

// Environment names on Windows ignore case, so a change to "path" must replace "Path". The size
// test also keeps std::equal from reading past the end of b.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string NameOf(const std::string& entry) {
  // Windows keeps per-drive folders as "=C:=C:\..."; the name is what
  // comes before the first = after the first character.
  size_t eq = entry.find('=', 1);
  // Without an = the whole entry is the name. "=C:=C:\work" has its second = at position 3, which
  // gives "=C:".
  return entry.substr(0, eq);
}

// One argument as the C runtime's parser of a command line reads it back
// (backslashes doubled before a quote, the argument quoted when it holds
// a blank or a quote or is empty).
void AppendQuoted(const std::wstring& arg, std::wstring* line) {
  if (!line->empty()) *line += L' ';
  // An empty argument falls through to the quoted form; added bare it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    *line += arg;
    return;
  }
  *line += L'"';
  // No end condition here: the pass at the end of arg must still run, to write out any backslashes
  // collected just before it.
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') ++i, ++backslashes;
    if (i == arg.size()) {
      line->append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      // Doubled for themselves plus one for the quote: a\"b, with one backslash, becomes "a\\\"b"
      // with three. Backslashes before other characters stay single.
      line->append(backslashes * 2 + 1, L'\\');
    } else {
      line->append(backslashes, L'\\');
    }
    *line += arg[i];
  }
  *line += L'"';
}

// Each entry ends in a null and one more null ends the block. The string carries these nulls
// inside it, so it must be passed on by pointer and not rebuilt from c_str().
std::wstring EnvironmentBlock(const std::vector<std::string>& changes) {
  std::wstring block;
  for (const std::string& entry : Environment(changes)) {
    block += WideOf(entry);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// Makes an inheritable copy and leaves the parent's own handle as it is. The copy belongs to the
// caller. A process without that standard stream passes null or an invalid handle, and gets
// INVALID_HANDLE_VALUE.
HANDLE Inheritable(HANDLE h) {
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (h == nullptr || h == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return INVALID_HANDLE_VALUE;
  return copy;
}

HANDLE OpenStream(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  // The null device goes around PathOf, since NUL is a device name and not a path. For writing,
  // CREATE_ALWAYS empties an existing file.
  std::wstring wide = path == "/dev/null" ? std::wstring(L"NUL") : PathOf(path);
  return CreateFileW(wide.c_str(), write ? GENERIC_WRITE : GENERIC_READ, kShareAll, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the child with the three handles as its standard streams (each
// inheritable; the caller closes them after).
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges, HANDLE in, HANDLE out,
          HANDLE err, ChildId* id) {
  // Errors come back as errno values, with 0 for success; errno itself is not set, and *id is
  // written on success alone.
  if (argv.empty()) return EINVAL;
  std::wstring line;
  for (const std::string& arg : argv) AppendQuoted(WideOf(arg), &line);
  std::wstring env = EnvironmentBlock(envChanges);
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in;
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION process;
  // CreateProcessW may write into the command line, so it gets the string's own buffer. With no
  // application name given, the program is found from the first argument. TRUE hands down every
  // inheritable handle of the process, not just the three streams.
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, &env[0], nullptr, &start,
                      &process))
    return ErrnoOf(GetLastError());
  // Only the process handle is needed from here on; it becomes the id and stays open until
  // WaitChild closes it.
  CloseHandle(process.hThread);
  *id = reinterpret_cast<ChildId>(process.hProcess);
  return 0;
}

// Skips the invalid values that Inheritable and OpenStream return on failure, so callers can pass
// what they got.
void CloseAll(std::initializer_list<HANDLE> handles) {
  for (HANDLE h : handles)
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
}

// Ends when ReadFile fails, which on a pipe happens once the last handle to its write end is
// closed and the data is used up.
void ReadAll(HANDLE from, std::string* into) {
  char buf[4096];
  DWORD n;
  while (ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0) into->append(buf, n);
}

}  // namespace

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  wchar_t* block = GetEnvironmentStringsW();
  // The block is a run of null-terminated strings closed by an empty one, so each step skips the
  // text and its null.
  for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1) {
    std::string entry = Utf8Of(e, wcslen(e));
    bool changed = false;
    for (const std::string& c : changes) changed = changed || SameName(NameOf(c), NameOf(entry));
    if (!changed) env.push_back(entry);
  }
  if (block) FreeEnvironmentStringsW(block);
  // A change without an = after its first character removes the variable: "FOO" drops it, "FOO="
  // sets it to empty text, and "FOO=1" replaces or adds it.
  for (const std::string& c : changes)
    if (c.find('=', 1) != std::string::npos) env.push_back(c);
  return env;
}

int StartChild(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges,
               const Streams& streams, ChildId* id) {
  HANDLE in = streams.in.empty() ? Inheritable(GetStdHandle(STD_INPUT_HANDLE)) : OpenStream(streams.in, false);
  HANDLE out = streams.out.empty() ? Inheritable(GetStdHandle(STD_OUTPUT_HANDLE)) : OpenStream(streams.out, true);
  // Copied from out, so this must come after out is set. Both handles then share one file position
  // and the two streams append to each other; a second open of the same file would have them
  // overwrite each other.
  HANDLE err = streams.errToOut      ? Inheritable(out)
               : streams.err.empty() ? Inheritable(GetStdHandle(STD_ERROR_HANDLE))
                                     : OpenStream(streams.err, true);
  int started = Spawn(argv, envChanges, in, out, err, id);
  // The child holds handles of its own by now. These are closed whether or not it started.
  CloseAll({in, out, err});
  return started;
}

// Closes the process handle, so an id may be waited for once and not used afterwards. Exit codes
// above INT_MAX come out negative: 0xC0000005, an access violation, becomes -1073741819. -1 also
// stands for a failed wait.
int WaitChild(ChildId id) {
  HANDLE process = reinterpret_cast<HANDLE>(id);
  DWORD code = 0;
  bool ok = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return ok ? static_cast<int>(code) : -1;
}

ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& envChanges) {
  ChildResult r;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (argv.empty() || !CreatePipe(&outRead, &outWrite, &inherit, 0)) return r;
  if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    CloseAll({outRead, outWrite});
    return r;
  }
  // Only the child's ends are inherited.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  // If the child inherited the read ends, it would keep its own pipes open from both sides and
  // would not notice when the parent stops reading.
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE in = OpenStream("/dev/null", false);
  ChildId id = 0;
  r.startError = Spawn(argv, envChanges, in, outWrite, errWrite, &id);
  r.started = r.startError == 0;
  // Must come before the reading: while the parent still holds a write end, the pipes never reach
  // their end and ReadAll would wait forever.
  CloseAll({in, outWrite, errWrite});
  if (r.started) {
    // Both pipes read to their ends side by side, so that a child filling
    // one of them never blocks.
    std::thread errReader(ReadAll, errRead, &r.err);
    ReadAll(outRead, &r.out);
    // r.err belongs to the other thread until this join.
    errReader.join();
    r.code = WaitChild(id);
  }
  CloseAll({outRead, errRead});
  return r;
}

bool StartsHostPrograms() { return false; }

bool NamesAreBytes() { return false; }

// Not offered on this platform; the caller gets -1 with ENOSYS.
int ExecutableCopy(const std::string&, int) {
  errno = ENOSYS;
  return -1;
}

int RunExecutableCopy(int image, const std::string&, const std::string&) {
  // The descriptor is taken over and closed even though nothing is run.
  _close(image);
  return 2;
}

bool OnPath(const std::string& name) {
  // The empty extension comes first, so a name that already carries its own, such as "tool.exe",
  // is found as given.
  std::vector<std::string> extensions = {""};
  const char* pathext = std::getenv("PATHEXT");
  std::string exts = pathext ? pathext : ".COM;.EXE;.BAT;.CMD";
  for (size_t at = 0; at <= exts.size();) {
    size_t end = exts.find(';', at);
    if (end == std::string::npos) end = exts.size();
    if (end > at) extensions.push_back(exts.substr(at, end - at));
    at = end + 1;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(';', at);
    if (end == std::string::npos) end = dirs.size();
    // An empty part of PATH counts as the current folder: "C:\a;;D:\b" searches C:\a, then ., then
    // D:\b. An unset or empty PATH therefore still searches the current folder once.
    std::string dir = end > at ? dirs.substr(at, end - at) : ".";
    for (const std::string& ext : extensions) {
      FileInfo info;
      // A folder of that name does not count.
      if (Info(dir + "\\" + name + ext, &info) && info.kind == Kind::kFile) return true;
    }
    at = end + 1;
  }
  return false;
}

namespace {

// Atomic because Windows runs the console handler on a thread of its own. 0 means no stop so far.
std::atomic<int> stopCaught{0};
HANDLE stopEvent = nullptr;
// How long a closed console waits for the program to clean up; Windows
// ends it when the handler returns.
const DWORD kCloseGraceMs = 3000;

BOOL WINAPI NoteStop(DWORD event) {
  int signal = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
  int none = 0;
  // Stores the signal only over 0, so the first stop stays the reported one when others follow. It
  // is stored before the event is set, so a waiter woken by the event finds it.
  stopCaught.compare_exchange_strong(none, signal);
  if (stopEvent) SetEvent(stopEvent);
  if (signal == SIGTERM) Sleep(kCloseGraceMs);
  // TRUE marks the event as handled; otherwise the default handler would end the process on
  // Ctrl+C.
  return TRUE;
}

}  // namespace

// Clears an earlier stop before installing the handler. The event is manual-reset: once set it
// stays so, and each later AwaitChild returns at once until this is called again.
void CatchStops() {
  stopCaught = 0;
  if (!stopEvent) stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stopEvent) ResetEvent(stopEvent);
  SetConsoleCtrlHandler(NoteStop, TRUE);
}

void ReleaseStops() { SetConsoleCtrlHandler(NoteStop, FALSE); }

int StopCaught() { return stopCaught; }

// The id stays open, so a child that ended still has to go through ReapChild. A negative timeout
// waits without limit, and without an event the child alone is waited for.
ChildWait AwaitChild(ChildId id, int timeoutMs) {
  HANDLE waits[2] = {reinterpret_cast<HANDLE>(id), stopEvent};
  DWORD n = stopEvent ? 2 : 1;
  DWORD got = WaitForMultipleObjects(n, waits, FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  // Asked first, so a stop wins even when the child ended at the same moment, as it may when
  // Ctrl+C reaches both in one console.
  if (stopCaught) return ChildWait::kStopped;
  return got == WAIT_OBJECT_0 ? ChildWait::kEnded : ChildWait::kTimedOut;
}

// The child is ended at once with exit code 1 and gets no chance to clean up; graceMs just limits
// the wait until it is gone. The handle stays open for ReapChild.
void EndChild(ChildId id, int graceMs) {
  HANDLE process = reinterpret_cast<HANDLE>(id);
  TerminateProcess(process, 1);
  WaitForSingleObject(process, static_cast<DWORD>(graceMs));
}

// Waits without limit if the child still runs, and closes the id through WaitChild. Fields of the
// result other than code keep their defaults.
ChildExit ReapChild(ChildId id) {
  ChildExit end;
  end.code = WaitChild(id);
  return end;
}

}  // namespace os
