// Starting a program with INT 21h 4B00h, after which DOS 2 keeps no
// register but CS:IP: the one DOS service that cannot be written in C++.
// Linked into the installer and into the DOS test helper (tests/dos/).
// The preprocessor of an i386 target defines i386 as 1.
#undef i386
#include "platform/dos/keep_registers.inc"
	.code16

// int32_t DosExec(uint16_t name, uint16_t parameterBlock)
// INT 21h AX=4B00h load and execute. In: DS:DX = ASCIIZ program name,
// ES:BX = parameter block (environment segment, command tail and two FCBs
// as far pointers). Out: CF clear when the program ran and ended (its exit
// code then comes from AH=4Dh); CF set with AX = error code when it could
// not be loaded. DOS 2 keeps neither SS:SP nor the other registers, and
// later versions give back only SP's 16 bits, so SS and the whole ESP are
// saved in the code segment and every other register on the stack.
// Returns 0 or -1.
	.text
	.globl	DosExec
DosExec:
	SaveAll
	movw	48(%bp), %dx
	movw	52(%bp), %bx
	movw	%ss, %cs:saved_ss
	movl	%esp, %cs:saved_esp
	movw	$0x4B00, %ax
	int	$0x21
	cli
	movw	%cs:saved_ss, %ss
	movl	%cs:saved_esp, %esp
	sti
	sbbw	%ax, %ax
	movw	%ax, %cs:exec_result
	RestoreAll
	movswl	%cs:exec_result, %eax
	retl
saved_ss:	.word 0
saved_esp:	.long 0
exec_result:	.word 0

	.section .note.GNU-stack,"",@progbits
