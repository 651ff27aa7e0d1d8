// The codes of a PC keyboard as the BIOS and DOS deliver them: a plain key
// is its character; an extended key is 0, then its scan code on the next
// read. Plain constants only: the installer, its programs and the tools
// share them.
#ifndef VEXA_PLATFORM_PC_KEYS_H
#define VEXA_PLATFORM_PC_KEYS_H

enum PcKey : int {
  kPcCtrlC = 3,
  kPcBackspace = 8,
  kPcTab = 9,
  kPcEnter = 13,
  kPcEsc = 27,
  kPcSpace = 32,
  kPcExtended = 0,  // the first code of an extended key
};

// Scan codes of the extended keys.
enum PcScan : int {
  kScanF1 = 59,  // F1 to F10 follow one another: kScanF1 + 9 is F10
  kScanF10 = 68,
  kScanHome = 71,
  kScanUp = 72,
  kScanPageUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPageDown = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanF11 = 133,
  kScanF12 = 134,
};

#endif
