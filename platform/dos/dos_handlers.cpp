// The installer's own break handler (INT 23h) and critical-error handler
// (INT 24h), and giving the system's back (dos_handlers.h).
#include "platform/dos/dos_handlers.h"

#include "platform/dos/interrupt.h"
#include "platform/dos/real_mode.h"
#include "platform/dos_services.h"

// DOS enters both handlers from within an INT 21h call, with that call's
// registers but for what the handler is told in them; DS is not relied on,
// so the break's mark lives in the code segment.
// INT 23h: an IRET tells DOS to go on with the call (it starts it again),
// so a file being written is finished; the mark tells the program.
// INT 24h: AL = 3 (Fail) makes the call fail with CF set, and INT 21h
// AH=59h then gives 13h plus the fault's code. Every register but AL is
// kept, as DOS requires.
//
// The vectors of INT 23h and 24h are 4 bytes each (offset, segment) from
// 0000:008Ch; the PSP keeps both as they were at the start from offset
// 0Eh, in the same layout. The table is written directly, through FS
// (which the compiled code does not use): INT 21h AH=25h takes the handler
// in DS:DX, and the call gate's DS is always the data segment. No hardware
// interrupt uses these two vectors, so no CLI is needed between the words.
// EAX, ECX and EDX are the caller's to lose. The two routines carry the
// C++ names of TakeOverBreaksAndFaults and GiveBackBreaksAndFaults.
asm(R"(
	.text
	.globl	_Z23TakeOverBreaksAndFaultsv
	.globl	_Z23GiveBackBreaksAndFaultsv
BreakHandler:
	movb	$1, %cs:break_seen
	iretw
CriticalErrorHandler:
	movb	$3, %al
	iretw
break_seen:
	.byte	0

_Z23TakeOverBreaksAndFaultsv:
	xorw	%ax, %ax
	movw	%ax, %fs
	movw	$BreakHandler, %fs:0x8C
	movw	%cs, %fs:0x8E
	movw	$CriticalErrorHandler, %fs:0x90
	movw	%cs, %fs:0x92
	retl

_Z23GiveBackBreaksAndFaultsv:
	movw	gPspSegment, %ax
	movw	%ax, %fs
	movl	%fs:0x0E, %eax
	movl	%fs:0x12, %edx
	xorw	%cx, %cx
	movw	%cx, %fs
	movl	%eax, %fs:0x8C
	movl	%edx, %fs:0x90
	retl
)");

bool TakeBreak() {
  uint8_t seen = 0;
  asm volatile("xchgb %0, %%cs:break_seen" : "+q"(seen) : : "memory");
  return seen != 0;
}

// INT 21h AH=59h BX=0000h get extended error information. In: BX = 0.
// Out: AX = the extended error code of the last call that failed (a
// critical error: 13h plus its code, so 13h write-protected disk, 15h
// drive not ready, up to 1Fh general failure; 22h invalid disk change),
// BH = class, BL = suggested action, CH = locus; CL, DX, SI, DI, BP, DS
// and ES changed.
DiskFault LastDiskFault() {
  Registers r = CallRegisters(0x5900);
  DosInterrupt(&r);
  if (r.ax == 0x13) return DiskFault::kWriteProtected;
  if (r.ax == 0x15) return DiskFault::kNotReady;
  return (r.ax > 0x13 && r.ax <= 0x1F) || r.ax == 0x22 ? DiskFault::kUnreadable : DiskFault::kNone;
}
