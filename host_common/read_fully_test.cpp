// A read of a whole run: pieces that come in short counts and across a
// signal are joined, the file's end gives the bytes that are there, and a
// failed read is told apart from an end.
#include "host_common/read_fully.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host_common/os/os.h"

namespace {

#ifndef _WIN32
// A pipe gives its bytes as they are written, in short counts.
std::atomic<bool> gSignalled{false};
void OnSignal(int) { gSignalled = true; }

TEST(ReadFully, JoinsShortPiecesAndReadsOnAcrossASignal) {
  // No SA_RESTART: a read waiting on the pipe returns with EINTR.
  struct sigaction action = {}, before;
  action.sa_handler = OnSignal;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::vector<uint8_t> got(10, 0);
  int64_t n = -2;
  int readErrno = 0;
  std::thread reader([&] {
    n = host::ReadFully(ends[0], got.data(), got.size());
    readErrno = errno;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  while (!gSignalled) {
    pthread_kill(reader.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const char* piece : {"abc", "defg", "hijk"}) {
    ASSERT_GT(write(ends[1], piece, std::char_traits<char>::length(piece)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reader.join();
  EXPECT_EQ(n, 10) << std::strerror(readErrno);
  EXPECT_EQ(std::string(got.begin(), got.end()), "abcdefghij");
  // The end of the stream gives what is left.
  close(ends[1]);
  EXPECT_EQ(host::ReadFully(ends[0], got.data(), got.size()), 1);
  EXPECT_EQ(got[0], 'k');
  EXPECT_EQ(host::ReadFully(ends[0], got.data(), got.size()), 0);
  close(ends[0]);
  sigaction(SIGUSR1, &before, nullptr);
  // A descriptor that cannot be read is a fault, not an end.
  errno = 0;
  EXPECT_EQ(host::ReadFully(ends[0], got.data(), 1), -1);
  EXPECT_EQ(host::ReadFullyAt(ends[0], got.data(), 1, 0), -1);
  EXPECT_EQ(errno, EBADF);
}

#endif

TEST(ReadFully, AtAnOffsetLeavesThePositionAndStopsAtTheEnd) {
  std::string path = os::TempFolder() + "/read-fully-XXXXXX";
  int fd = os::CreateTemp(&path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(os::Write(fd, "0123456789", 10), 10);
  ASSERT_EQ(os::Seek(fd, 2, SEEK_SET), 2);
  char got[8] = {};
  EXPECT_EQ(host::ReadFullyAt(fd, got, 4, 5), 4);
  EXPECT_EQ(std::string(got, 4), "5678");
  EXPECT_EQ(host::ReadFullyAt(fd, got, 8, 7), 3);
  EXPECT_EQ(host::ReadFullyAt(fd, got, 8, 40), 0);
  EXPECT_EQ(host::ReadFully(fd, got, 3), 3);
  EXPECT_EQ(std::string(got, 3), "234");
  os::Close(fd);
  os::Remove(path);
}

}  // namespace
