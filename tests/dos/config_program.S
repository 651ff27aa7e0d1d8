// CONFIG.EXE for the end-to-end tests: an MZ program (header by mkexe) that
// records how it was started and ends with exit code 42. It writes
// CONFIG.OUT in the current directory: "TAIL=" and the command tail's
// length as two hex digits, then "PATH=" and its own path from behind the
// environment, each line ended by CR LF. It ends with its registers changed
// (the high half of ESP, the segment registers), which DOS does not mend.
	.code16
	.section .start, "ax"
	.globl	_start
_start:
	jmp	begin
	.balign	4
	.ascii	"VXLT"
	.word	0			// data segment: the code's own
	.word	__image_bytes
	.word	256			// start-up stack
	.word	0			// entry
	.word	0			// no data segment of its own
begin:
	cld
	movw	%ds, %bp		// the PSP
	movw	%ss, %ax		// SS is the load segment
	movw	%ax, %ds
	movw	%ax, %es
	// Command tail length as two hex digits.
	movw	%bp, %fs
	movb	%fs:0x80, %al
	movb	%al, %ah
	shrb	$4, %ah
	andb	$0x0F, %al
	movw	$hex, %bx
	xlatb
	movb	%al, tail_digits + 1
	movb	%ah, %al
	xlatb
	movb	%al, tail_digits
	// The path behind the environment: skip the strings, their empty end
	// and the word count.
	movw	%fs:0x2C, %ax
	movw	%ax, %fs
	xorw	%si, %si
1:	cmpb	$0, %fs:(%si)
	je	3f
2:	incw	%si
	cmpb	$0, %fs:(%si)
	jne	2b
	incw	%si
	jmp	1b
3:	addw	$3, %si
	movw	$path_text, %di
4:	movb	%fs:(%si), %al
	testb	%al, %al
	je	5f
	movb	%al, (%di)
	incw	%si
	incw	%di
	cmpw	$path_end, %di
	jb	4b
5:	movw	$0x0A0D, (%di)
	addw	$2, %di
	movw	%di, %bp		// end of the text
	// INT 21h AH=3Ch create CONFIG.OUT; AH=40h write; AH=3Eh close.
	movb	$0x3C, %ah
	xorw	%cx, %cx
	movw	$out_name, %dx
	int	$0x21
	jc	6f
	movw	%ax, %bx
	movb	$0x40, %ah
	movw	$text, %dx
	movw	%bp, %cx
	subw	%dx, %cx
	int	$0x21
	movb	$0x3E, %ah
	int	$0x21
	// Leave the registers as a program may: the high half of ESP, EBP,
	// ESI, EDI and every segment register but CS and SS changed; then INT
	// 21h AH=4Ch, exit code 42.
6:	movl	%esp, %eax
	orl	$0x5A5A0000, %eax
	movl	%eax, %esp
	movl	$0x5A5A5A5A, %ebp
	movl	%ebp, %esi
	movl	%ebp, %edi
	movw	%bp, %ds
	movw	%bp, %es
	movw	%bp, %fs
	movw	%bp, %gs
	movw	$0x4C2A, %ax
	int	$0x21

hex:	.ascii	"0123456789ABCDEF"
out_name:	.asciz	"CONFIG.OUT"
text:	.ascii	"TAIL="
tail_digits:	.ascii	"00\r\nPATH="
path_text:	.skip	80
path_end:	.skip	2

	.section .note.GNU-stack,"",@progbits
