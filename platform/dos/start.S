// Start-up of the installer in real mode, and the one service that cannot be
// written in C++: starting a program with INT 21h 4B00h, after which DOS 2
// keeps no register but CS:IP.
//
// DOS enters with CS:IP = load segment:0, SS:SP from the MZ header (SS the
// data segment, SP a small start-up stack just past the load image, which
// the header's minimum allocation covers) and DS = ES = the PSP. The data
// segment holds .rodata, .data, .bss (heap included) and the stack, all
// addressed through DS = SS = ES.
	.code16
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
begin:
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

// int32_t DosExec(uint16_t name, uint16_t parameterBlock)
// INT 21h AX=4B00h load and execute. In: DS:DX = ASCIIZ program name,
// ES:BX = parameter block (environment segment, command tail and two FCBs
// as far pointers). Out: CF clear when the program ran and ended (its exit
// code then comes from AH=4Dh); CF set with AX = error code when it could
// not be loaded. DOS 2 keeps neither SS:SP nor the other registers, so they
// are saved in the code segment. Returns 0 or -1.
	.text
	.globl	DosExec
DosExec:
	pushal
	pushw	%ds
	pushw	%es
	movw	%sp, %bp
	movw	40(%bp), %dx
	movw	44(%bp), %bx
	movw	%ss, %cs:saved_ss
	movw	%sp, %cs:saved_sp
	movw	$0x4B00, %ax
	int	$0x21
	cli
	movw	%cs:saved_ss, %ss
	movw	%cs:saved_sp, %sp
	sti
	sbbw	%ax, %ax
	movw	%ax, %cs:exec_result
	popw	%es
	popw	%ds
	popal
	movswl	%cs:exec_result, %eax
	retl
saved_ss:	.word 0
saved_sp:	.word 0
exec_result:	.word 0

	.section .note.GNU-stack,"",@progbits
