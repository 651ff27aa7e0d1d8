// DosInterrupt and VideoInterrupt (interrupt.h): one routine around INT 21h
// and INT 10h that keeps every register the caller had.
//
// Stack after the saves, from SP up: GS FS ES DS (2 bytes each), the eight
// 32-bit registers of pushal (EDI first), EFLAGS, the vector (4 bytes), the
// caller's 32-bit return address, the Registers pointer (4 bytes).
// Registers: AX BX CX DX SI DI ES FLAGS, 16 bits each.
#include "platform/dos/keep_registers.inc"
	.code16
	.text
	.globl	DosInterrupt
	.globl	VideoInterrupt
DosInterrupt:
	pushl	$0x21
	jmp	interrupt_call
VideoInterrupt:
	pushl	$0x10
interrupt_call:
	SaveAll
	movw	52(%bp), %si
	movw	12(%si), %es
	movw	(%si), %ax
	movw	2(%si), %bx
	movw	4(%si), %cx
	movw	6(%si), %dx
	movw	10(%si), %di
	cmpb	$0x21, 44(%bp)
	movw	8(%si), %si
	je	1f
	int	$0x10
	jmp	2f
1:	int	$0x21
	// SP is back where it was; its high half, BP and DS may not be.
2:	movzwl	%sp, %esp
	pushw	%si
	pushfw
	movw	%sp, %bp
	movw	10(%bp), %ds
	movw	56(%bp), %si
	movw	%ax, (%si)
	movw	%bx, 2(%si)
	movw	%cx, 4(%si)
	movw	%dx, 6(%si)
	movw	%di, 10(%si)
	popw	14(%si)
	popw	8(%si)
	RestoreAll
	addw	$4, %sp
	retl

	.section .note.GNU-stack,"",@progbits
