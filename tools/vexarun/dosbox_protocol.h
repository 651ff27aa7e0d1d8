// What vexarun --dosbox and its resident key helper inside DOSBox
// (dos_helper/helper.cpp) exchange through files on the helper's drive. Plain
// constants only: the helper is built for real mode.
//
// The compiled key script (KEYS.BIN):
//   4 bytes  "VXK1"
//   1 byte   1 when keys are scripted, 0 when the keyboard is the user's
//            (the helper then only takes the final capture)
//   1 byte   options: bit 0 set, the helper changes every register a call
//            may change on the way back from each of the installer's calls
//   2 bytes  number of lines
//   per line: 4 bytes poll number (0 for a plain line), 2 bytes count,
//             then that many key codes
// A line whose poll number is kDiskLinePoll is a disk line: the disk in a
// drive changes just before the next line that types is typed. Its bytes
// are the drive's letter, then DOSBox commands, each NUL-terminated
// ("MOUNT -u A", "IMGMOUNT A /tmp/.../A2.IMG -t floppy"). The helper
// first closes the installer's files on that drive (DOSBox would read an
// unmounted image through them), then runs each command as Z:\NAME.COM
// with the rest as the command tail and its standard output on NUL; the
// current drive stays what it was when it is mounted again.
// All numbers little-endian.
//
// The captures (CAPTURE.BIN): one 4,004-byte screen capture after the
// other, as platform/host/capture_file.h lays a capture out.
//
// RANOUT.FLG exists when the key script ran out while the installer waited;
// the helper then ended the installer with kExitKeysRanOut.
//
// READS.BIN, beside the captures, written when the run ends: what the
// installer's reads (INT 21h AH=3Fh) delivered in all (4 bytes), how many
// reads it made (2 bytes) and how many moves (AH=42h, 2 bytes).
//
// HOOKED.FLG, beside the captures, exists when the installer ended (AH=4Ch)
// or started a program (AX=4B00h) with INT 23h or INT 24h other than its
// PSP kept them from its start: it did not give its handlers back.
#ifndef VEXA_TOOLS_VEXARUN_DOSBOX_PROTOCOL_H
#define VEXA_TOOLS_VEXARUN_DOSBOX_PROTOCOL_H

namespace dosbox_protocol {

enum {
  kKeysHeaderBytes = 8,
  kOptionsAt = 5,
  kClobberRegisters = 0x01,
  kLineHeaderBytes = 6,
  kCaptureBytes = 4004,
  kExitKeysRanOut = 65,
  // The largest compiled key script the helper keeps.
  kMaxKeysBytes = 16384,
  // The longest DOSBox command of a disk line: a command tail's 126
  // characters behind the program's name.
  kMaxDiskCommand = 120,
};
const unsigned long kDiskLinePoll = 0xFFFFFFFFul;

}  // namespace dosbox_protocol

#endif
