// The speaker on the timer's channel 2 (input clock 1,193,182 Hz) and the
// speaker port 61h.
#include "platform/console.h"
#include "platform/dos/real_mode.h"

namespace {

enum : uint16_t { kTimerControl = 0x43, kTimerChannel2 = 0x42, kSpeakerPort = 0x61 };
// Channel 2, low byte then high byte, mode 3 (square wave), binary.
enum : uint8_t { kChannel2SquareWave = 0xB6, kSpeakerBits = 0x03 };
const uint32_t kTimerHz = 1193182;

}  // namespace

void Tone(uint16_t hz) {
  // Below 19 Hz the divisor would not fit in 16 bits.
  if (hz < 19) return;
  uint16_t divisor = static_cast<uint16_t>(kTimerHz / hz);
  OutPort(kTimerControl, kChannel2SquareWave);
  OutPort(kTimerChannel2, static_cast<uint8_t>(divisor));
  OutPort(kTimerChannel2, static_cast<uint8_t>(divisor >> 8));
  OutPort(kSpeakerPort, static_cast<uint8_t>(InPort(kSpeakerPort) | kSpeakerBits));
}

void ToneOff() {
  OutPort(kSpeakerPort, static_cast<uint8_t>(InPort(kSpeakerPort) & ~kSpeakerBits));
}
