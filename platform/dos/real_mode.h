// Real-mode access for platform/dos/ only: near offsets of pointers, bytes
// and words in other segments, and I/O ports. Under -m16 a pointer is a
// 32-bit value whose low 16 bits are the offset in DS (= SS = ES).
#ifndef VEXA_PLATFORM_DOS_REAL_MODE_H
#define VEXA_PLATFORM_DOS_REAL_MODE_H

#include <stdint.h>

// The PSP's segment, stored by the start-up code.
extern "C" uint16_t gPspSegment;

inline uint16_t NearOffset(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// FS is not used by the compiler; these load it for each access.
inline uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value) : "r"(segment), "r"(static_cast<uint32_t>(offset)));
  return value;
}

inline uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
               : "=r"(value) : "r"(segment), "r"(static_cast<uint32_t>(offset)));
  return value;
}

inline void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%k2)"
               : : "r"(segment), "r"(value), "r"(static_cast<uint32_t>(offset)) : "memory");
}

inline uint8_t InPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

inline void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

#endif
