// Start-up of the installer in real mode. Starting a program, the one
// service that cannot be written in C++, is in dos_exec.S.
//
// DOS enters with CS:IP = load segment:0, SS:SP from the MZ header (SS the
// data segment, SP a small start-up stack just past the load image, which
// the header's minimum allocation covers) and DS = ES = the PSP. The data
// segment holds .rodata, .data, .bss (heap included) and the stack, all
// addressed through DS = SS = ES.
//
// Everything from _start to cpu_386 runs on an 8086 (the assembler holds it
// to the 8086's instructions): it finds out whether the processor is a 386
// or later before any other instruction runs.
// The preprocessor of an i386 target defines i386 as 1.
#undef i386
#include "platform/dos/keep_registers.inc"
	.code16
	.arch	i8086
	.section .start, "ax"
	.globl _start
_start:
	jmp	begin
	.balign	4
// Layout table read by mkexe when it writes the MZ header.
	.ascii	"VXLT"
	.word	__data_paragraph	// data segment, in paragraphs from the image start
	.word	__image_data_bytes	// bytes of the data segment held in the image
	.word	__start_stack_bytes	// start-up stack past the image
	.word	0			// entry offset
	.word	__data_segment_paragraphs	// data segment with heap and stack
// FLAGS bits 12-15 tell the processors apart: an 8086 or 80186 keeps them
// all set, an 80286 in real mode keeps them all clear, a 386 lets a program
// set and clear them (IOPL and NT). FLAGS are left as DOS gave them.
begin:
	pushf
	pushf
	popw	%ax
	andw	$0x0FFF, %ax
	pushw	%ax
	popf
	pushf
	popw	%ax
	andw	$0xF000, %ax
	cmpw	$0xF000, %ax
	je	too_old
	pushf
	popw	%ax
	orw	$0xF000, %ax
	pushw	%ax
	popf
	pushf
	popw	%ax
	popf
	testw	$0xF000, %ax
	jnz	cpu_386
// INT 21h AH=40h write to handle 2, then INT 21h AH=4Ch with exit code 5.
too_old:
	movw	%ss, %ax
	movw	%ax, %ds
	movb	$0x40, %ah
	movw	$2, %bx
	movw	$too_old_text, %dx
	movw	$too_old_length, %cx
	int	$0x21
	movw	$0x4C05, %ax
	int	$0x21

	.arch	i386
cpu_386:
	cld
	movw	%ds, %bx		// the PSP
	movw	%ss, %ax		// DOS has set SS to the data segment
	movw	%ax, %ds
	movw	%ax, %es
	// Memory check: the block DOS gave us ends at PSP:0002 (a segment).
	movw	%bx, %fs
	movw	%fs:2, %dx
	addw	$__data_segment_paragraphs, %ax
	jc	abnormal
	cmpw	%ax, %dx
	jb	abnormal
	// The real stack at the top of the data segment; SS stays.
	movl	$__stack_top, %esp
	xorl	%ebp, %ebp
	// Zero .bss: DOS does not clear the memory past the load image.
	movw	$__bss_start, %di
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	movw	%bx, gPspSegment
	calll	DosMain
1:	hlt
	jmp	1b

// INT 21h AH=40h write to handle 2, then INT 21h AH=4Ch with exit code 3.
abnormal:
	movb	$0x40, %ah
	movw	$2, %bx
	movw	$abnormal_text, %dx
	movw	$abnormal_length, %cx
	int	$0x21
	movw	$0x4C03, %ax
	int	$0x21

	.section .rodata
abnormal_text:
	.ascii	"Abnormal program termination\r\n"
	.set	abnormal_length, . - abnormal_text
too_old_text:
	.ascii	"This install program needs an 80386 or later processor.\r\n"
	.set	too_old_length, . - too_old_text


	.section .note.GNU-stack,"",@progbits
