// The host setup on POSIX systems: an X server for DOSBox's window, the
// Debian packages of DOSBox and the console font.
#include "tools/vexarun/host_setup.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "tools/common/command_line.h"
#include "tools/vexarun/console_font.h"

namespace vexarun {
namespace {

enum { kConnectMs = 2000, kX11Port = 6000 };

// connect() that gives up after kConnectMs.
bool ConnectsInTime(int fd, const sockaddr* address, socklen_t length) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (connect(fd, address, length) == 0) return true;
  if (errno != EINPROGRESS) return false;
  struct pollfd p = {fd, POLLOUT, 0};
  int error = 0;
  socklen_t size = sizeof error;
  return poll(&p, 1, kConnectMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// The local server's socket, in the file system or, as Linux X servers
// also listen, in the abstract namespace.
bool LocalServerAnswers(const std::string& path) {
  for (bool abstract : {false, true}) {
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() + 2 > sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && ConnectsInTime(fd, reinterpret_cast<sockaddr*>(&address), length);
    if (fd >= 0) close(fd);
    if (ok) return true;
  }
  return false;
}

bool RemoteServerAnswers(const std::string& host, int port) {
  struct addrinfo hints = {};
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (struct addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    ok = fd >= 0 && ConnectsInTime(fd, a->ai_addr, a->ai_addrlen);
    if (fd >= 0) close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

// DISPLAY is [host]:number[.screen]; an empty host or "unix" is this
// machine's socket /tmp/.X11-unix/X<number>, a path is the socket itself.
bool ServerAnswers(const std::string& display) {
  if (!display.empty() && display[0] == '/') return LocalServerAnswers(display);
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon), rest = display.substr(colon + 1);
  int64_t number;
  std::string why;
  if (!command_line::ParseNumber(rest.substr(0, rest.find('.')), 0, 59535, &number, &why)) return false;
  if (host.empty() || host == "unix") return LocalServerAnswers("/tmp/.X11-unix/X" + std::to_string(number));
  return RemoteServerAnswers(host, kX11Port + static_cast<int>(number));
}

}  // namespace

bool CanOpenWindow(std::string* why) {
  const char* driver = getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;
  const char* display = getenv("DISPLAY");
  if (!display || !*display) {
    *why = "DISPLAY is not set";
    return false;
  }
  if (ServerAnswers(display)) return true;
  *why = std::string("no X server answers at DISPLAY ") + display;
  return false;
}

std::string NoDosboxAdvice() { return "dosbox is not installed (apt-get install dosbox)"; }

std::string ConsoleFontPath() { return kDefaultConsoleFont; }

std::string NoFontAdvice() { return "apt-get install console-data"; }

}  // namespace vexarun
