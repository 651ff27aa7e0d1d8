// DOS file names: which characters a name may hold, the 8.3 shape, device
// names, and the form DOS gives a name. The one place for these rules in the
// host engine's drives, vexapack and the DOSBox runner; freestanding, so the
// installer may use it too.
#ifndef VEXA_FORMAT_DOS_NAME_H
#define VEXA_FORMAT_DOS_NAME_H

#include <stdint.h>

#include "format/upper_case.h"

enum { kDosBaseMax = 8, kDosExtensionMax = 3, kDosNameMax = 12 };

// True for the bytes DOS refuses in any name: control characters and
// " * + , / : ; < = > ? [ \ ] |.
inline bool IsDosReservedChar(uint8_t c) {
  if (c < 0x20) return true;
  for (const char* p = "\"*+,/:;<=>?[\\]|"; *p; ++p)
    if (static_cast<uint8_t>(*p) == c) return true;
  return false;
}

// True for the characters a name may hold on every DOS and every host:
// ASCII letters (either case), digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
inline bool IsPortableDosNameChar(uint8_t c) {
  return c > 0x20 && c < 0x7F && c != '.' && !IsDosReservedChar(c);
}

// True when the base name (length characters, either case) is one that DOS
// opens as a device whatever the extension, so that no file can have it:
// CON, PRN, AUX, NUL, CLOCK$, COM1 to COM9 and LPT1 to LPT9. DOS pads a base
// with blanks to 8 characters, so "CON " and "NUL  " name the devices too.
inline bool IsDosDeviceName(const char* base, uint16_t length) {
  while (length > 0 && base[length - 1] == ' ') --length;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "COM#", "LPT#"};
  for (const char* device : kDevices) {
    uint16_t i = 0;
    for (; i < length && device[i] != '\0'; ++i) {
      char c = UpperCase(base[i]);
      if (device[i] == '#' ? c < '1' || c > '9' : c != device[i]) break;
    }
    if (i == length && device[i] == '\0') return true;
  }
  return false;
}

// The form DOS gives name (length bytes): upper case, the base cut at 8
// characters and the extension at 3, as DOS cuts a longer name it is
// handed. Writes it NUL-terminated to out (kDosNameMax + 1 bytes) and
// returns its length, or -1 when no DOS name comes of it (an empty base, a
// second dot, a reserved character).
inline int16_t CutDosName(const char* name, uint16_t length, char* out) {
  int16_t n = 0, base = 0, extension = -1;
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (IsDosReservedChar(c)) return -1;
    if (c == '.') {
      if (extension >= 0) return -1;
      extension = 0;
    } else if (extension < 0 ? base++ < kDosBaseMax : extension++ < kDosExtensionMax) {
      if (extension == 1) out[n++] = '.';
      out[n++] = static_cast<char>(UpperCase(c));
    }
  }
  if (base == 0) return -1;
  out[n] = '\0';
  return n;
}

enum class DosNameFault : int16_t { kOk = 0, kNotShaped = 1, kBadChar = 2, kDevice = 3 };
// Checks that name (length bytes) is a DOS 8.3 name as it stands: a base of
// 1 to 8 characters, optionally a dot and an extension of 1 to 3
// (emptyExtension also allows a dot with none behind it), only portable
// characters, no device name. No fault, with the name upper-cased in out
// (kDosNameMax + 1 bytes, NUL-terminated); otherwise the first fault found,
// the shape before the characters before the device names. Never cuts.
inline DosNameFault CheckDosName(const char* name, uint16_t length, char* out, bool emptyExtension = false) {
  uint16_t dot = 0;
  while (dot < length && name[dot] != '.') ++dot;
  uint16_t extension = dot < length ? static_cast<uint16_t>(length - dot - 1) : 0;
  if (dot == 0 || dot > kDosBaseMax || extension > kDosExtensionMax) return DosNameFault::kNotShaped;
  if (dot < length && extension == 0 && !emptyExtension) return DosNameFault::kNotShaped;
  for (uint16_t i = dot + 1; i < length; ++i)
    if (name[i] == '.') return DosNameFault::kNotShaped;
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (i != dot && !IsPortableDosNameChar(c)) return DosNameFault::kBadChar;
    out[i] = static_cast<char>(UpperCase(c));
  }
  out[length] = '\0';
  return IsDosDeviceName(name, dot) ? DosNameFault::kDevice : DosNameFault::kOk;
}

#endif
