// Keyboard, speaker and timer of the host emulation. In a scripted run keys
// come from the key script, tones and pauses are recorded and pauses are
// counted, not waited; otherwise the front end's hooks supply the keys.
#include <time.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/host/host_machine.h"
#include "platform/pc_keys.h"
#include "platform/video.h"

namespace host {
namespace {

enum { kCtrlC = kPcCtrlC };

bool HaveTyped(const Machine& m) { return m.typedRead < m.typed.size(); }

// The next line that types, from nextLine on past the disk lines; the
// count of lines when there is none.
size_t NextTyping(const Machine& m) {
  const auto& keys = m.config.keys;
  size_t k = m.nextLine;
  while (k < keys.size() && keys[k].diskDrive) ++k;
  return k;
}

// Changes the disks that the disk lines before line k ask for, then types
// line k.
void Type(Machine& m, size_t k) {
  const auto& keys = m.config.keys;
  for (; m.nextLine < k; ++m.nextLine) m.ChangeDisk(keys[m.nextLine].diskDrive, keys[m.nextLine].disk);
  m.TakeCapture();
  m.typed.insert(m.typed.end(), keys[k].codes.begin(), keys[k].codes.end());
  m.nextLine = k + 1;
}

[[noreturn]] void KeysRanOut(Machine& m) {
  std::fprintf(stderr, "vexarun: the key script ran out while the installer waits for a key\n");
  m.end = EndKind::kKeysRanOut;
  m.TakeCapture();
  // As Esc at a disk prompt would: the file cut short there goes.
  m.files.RemoveUnfinished();
  throw ProgramEnded{65};
}

// The system's break handling takes the Ctrl-C and ends the program.
[[noreturn]] void Break(Machine& m) {
  m.end = EndKind::kBreak;
  m.TakeCapture();
  throw ProgramEnded{0};
}

void ScreenChanged(Machine& m) {
  SyncCursor();
  if (m.hooks.screenChanged) m.hooks.screenChanged();
}

}  // namespace
}  // namespace host

int16_t ReadKey() {
  host::Machine& m = host::Bound();
  host::ScreenChanged(m);
  if (!host::HaveTyped(m)) {
    if (!m.config.scripted) return static_cast<int16_t>(m.hooks.readKey ? m.hooks.readKey() & 0xFF : 27);
    // A plain line may type nothing (""); the wait goes on with the next.
    const auto& keys = m.config.keys;
    while (!host::HaveTyped(m)) {
      size_t k = host::NextTyping(m);
      if (k >= keys.size() || keys[k].poll != 0) host::KeysRanOut(m);
      host::Type(m, k);
    }
  }
  return m.typed[m.typedRead++];
}

int16_t KeyWaiting() {
  host::Machine& m = host::Bound();
  ++m.polls;
  host::ScreenChanged(m);
  if (!m.config.scripted) {
    bool waiting = m.hooks.keyWaiting && m.hooks.keyWaiting();
    if (waiting && m.hooks.readKey) {
      // Peeking is reading here: keep the key for the next ReadKey.
      int key = m.hooks.readKey();
      if (key == host::kCtrlC && !m.ownHandlers) {
        m.end = host::EndKind::kBreak;
        throw host::ProgramEnded{0};
      }
      m.typed.push_back(static_cast<uint8_t>(key));
    }
  } else {
    const auto& keys = m.config.keys;
    size_t k = host::NextTyping(m);
    // A poll line whose check went by while the line before it waited
    // for a prompt is typed at this one.
    if (k < keys.size() && keys[k].poll != 0 && keys[k].poll <= m.polls) host::Type(m, k);
  }
  if (host::HaveTyped(m) && m.typed[m.typedRead] == host::kCtrlC) {
    // DOS takes the Ctrl-C. The system's break handling ends the program;
    // the installer's own notes it, and DOS asks again.
    ++m.typedRead;
    if (!m.ownHandlers) host::Break(m);
    m.breakSeen = true;
  }
  return host::HaveTyped(m) ? 1 : 0;
}

void TakeOverBreaksAndFaults() { host::Bound().ownHandlers = true; }

bool TakeBreak() {
  host::Machine& m = host::Bound();
  bool seen = m.breakSeen;
  m.breakSeen = false;
  return seen;
}

void Tone(uint16_t hz) {
  if (hz < 19) return;
  host::Machine& m = host::Bound();
  m.Record(host::Event::kTone, hz);
  if (m.hooks.onSound) m.hooks.onSound();
}

void ToneOff() { host::Bound().Record(host::Event::kToneOff, 0); }

void Pause(uint16_t ms) {
  host::Machine& m = host::Bound();
  m.Record(host::Event::kPause, ms);
  if (m.hooks.onPause) m.hooks.onPause(ms);
  if (m.config.realTime || !m.config.scripted) {
    host::ScreenChanged(m);
    struct timespec ts = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
  }
}
