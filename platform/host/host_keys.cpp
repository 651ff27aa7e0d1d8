// Keyboard, speaker and timer of the host emulation. In a scripted run keys
// come from the key script, tones and pauses are recorded and pauses are
// counted, not waited; otherwise the front end's hooks supply the keys.
#include <time.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/host/host_state.h"
#include "platform/video.h"

namespace host {
namespace {

enum { kCtrlC = 3 };

bool HaveTyped() { return M().typedRead < M().typed.size(); }

// The next line that types, from nextLine on past the disk lines; the
// count of lines when there is none.
size_t NextTyping() {
  const auto& keys = M().config.keys;
  size_t k = M().nextLine;
  while (k < keys.size() && keys[k].diskDrive) ++k;
  return k;
}

// Changes the disks that the disk lines before line k ask for, then types
// line k.
void Type(size_t k) {
  const auto& keys = M().config.keys;
  for (; M().nextLine < k; ++M().nextLine) ChangeDisk(keys[M().nextLine].diskDrive, keys[M().nextLine].disk);
  TakeCapture();
  M().typed.insert(M().typed.end(), keys[k].codes.begin(), keys[k].codes.end());
  M().nextLine = k + 1;
}

[[noreturn]] void KeysRanOut() {
  std::fprintf(stderr, "vexarun: the key script ran out while the installer waits for a key\n");
  M().end = EndKind::kKeysRanOut;
  TakeCapture();
  throw ProgramEnded{65};
}

void ScreenChanged() {
  SyncCursor();
  if (M().hooks.screenChanged) M().hooks.screenChanged();
}

}  // namespace
}  // namespace host

using host::M;

int16_t ReadKey() {
  host::ScreenChanged();
  if (!host::HaveTyped()) {
    if (!M().config.scripted)
      return static_cast<int16_t>(M().hooks.readKey ? M().hooks.readKey() & 0xFF : 27);
    // A plain line may type nothing (""); the wait goes on with the next.
    const auto& keys = M().config.keys;
    while (!host::HaveTyped()) {
      size_t k = host::NextTyping();
      if (k >= keys.size() || keys[k].poll != 0) host::KeysRanOut();
      host::Type(k);
    }
  }
  return M().typed[M().typedRead++];
}

int16_t KeyWaiting() {
  ++M().polls;
  host::ScreenChanged();
  if (!M().config.scripted) {
    bool waiting = M().hooks.keyWaiting && M().hooks.keyWaiting();
    if (waiting && M().hooks.readKey) {
      // Peeking is reading here: keep the key for the next ReadKey.
      int key = M().hooks.readKey();
      if (key == host::kCtrlC) {
        M().end = host::EndKind::kBreak;
        throw host::ProgramEnded{0};
      }
      M().typed.push_back(static_cast<uint8_t>(key));
    }
  } else {
    const auto& keys = M().config.keys;
    size_t k = host::NextTyping();
    if (k < keys.size() && keys[k].poll == M().polls) host::Type(k);
  }
  if (host::HaveTyped() && M().typed[M().typedRead] == host::kCtrlC) {
    // The system's break handling takes the Ctrl-C and ends the program.
    ++M().typedRead;
    M().end = host::EndKind::kBreak;
    host::TakeCapture();
    throw host::ProgramEnded{0};
  }
  return host::HaveTyped() ? 1 : 0;
}

void Tone(uint16_t hz) {
  if (hz < 19) return;
  host::Record(host::Event::kTone, hz);
  if (M().hooks.onSound) M().hooks.onSound();
}

void ToneOff() { host::Record(host::Event::kToneOff, 0); }

void Pause(uint16_t ms) {
  host::Record(host::Event::kPause, ms);
  if (M().hooks.onPause) M().hooks.onPause(ms);
  if (M().config.realTime || !M().config.scripted) {
    host::ScreenChanged();
    struct timespec ts = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
  }
}
