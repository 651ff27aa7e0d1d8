// TICKS.COM for the DOS benchmarks: appends the BIOS tick count (the dword
// at 0040:006Ch, 18.2 per second) to the file named by its command tail,
// as 4 bytes little-endian.
	.code16
	.text
	.globl	_start
_start:
	// The name: the tail at 81h without leading blanks, cut at CR.
	movw	$0x81, %si
1:	cmpb	$' ', (%si)
	jne	2f
	incw	%si
	jmp	1b
2:	movw	%si, %di
3:	cmpb	$0x0D, (%di)
	je	4f
	cmpb	$' ', (%di)
	je	4f
	incw	%di
	jmp	3b
4:	movb	$0, (%di)
	movw	$0x40, %ax
	movw	%ax, %fs
	movl	%fs:0x6C, %eax
	movl	%eax, ticks
	// INT 21h AX=3D01h open for writing, else AH=3Ch create; AX=4202h to
	// the end; AH=40h write 4 bytes; AH=3Eh close; AH=4Ch exit.
	movw	$0x3D01, %ax
	movw	%si, %dx
	int	$0x21
	jnc	5f
	movb	$0x3C, %ah
	xorw	%cx, %cx
	int	$0x21
	jc	6f
5:	movw	%ax, %bx
	movw	$0x4202, %ax
	xorw	%cx, %cx
	xorw	%dx, %dx
	int	$0x21
	movb	$0x40, %ah
	movw	$4, %cx
	movw	$ticks, %dx
	int	$0x21
	movb	$0x3E, %ah
	int	$0x21
6:	movw	$0x4C00, %ax
	int	$0x21
ticks:	.long	0

	.section .note.GNU-stack,"",@progbits
