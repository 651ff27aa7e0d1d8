// DISKERR.COM for the DOSBox tests of the installer's critical-error
// handler (DOSBox itself never raises INT 24h). Started as
//
//   DISKERR NAME
//
// it stays resident on INT 21h. While a program has its own INT 24h handler
// in force (the vector is not the one DISKERR found at its start), the
// file it creates under NAME (AH=3Ch, the name exactly as given) meets a
// write-protected disk at each write (AH=40h with a count): DISKERR raises
// INT 24h as DOS does and follows the answer: Fail makes the write fail
// with CF set and AX = 83h (and AH=59h, the next call, gives 13h, as DOS
// does), Ignore makes it seem written, Retry raises the
// fault again, Abort ends the program (AH=4Ch, exit code 0). Closing the
// file (AH=3Eh) ends its faults. Every other call goes on to DOS unchanged.
	.code16
	.text
	.globl	_start
_start:
	jmp	setup

handler:
	// After a Fail, AH=59h (extended error) tells the fault, as DOS tells
	// 13h plus the critical error's code; any other call ends that.
	cmpb	$0, %cs:failed
	je	0f
	cmpb	$0x59, %ah
	je	extended
	movb	$0, %cs:failed
0:	cmpb	$0x3C, %ah
	je	create
	cmpb	$0x40, %ah
	je	write
	// AH=3Eh close: the handle is NAME's no more.
	cmpb	$0x3E, %ah
	jne	chain
	cmpw	%cs:handle, %bx
	jne	chain
	movw	$0xFFFF, %cs:handle
chain:
	ljmpw	*%cs:old21

// AH=3Ch create, DS:DX = name: DOS creates it; the handle of NAME is kept.
create:
	call	armed
	jz	chain
	pushw	%si
	pushw	%di
	movw	%dx, %si
	movw	$name, %di
1:	movb	(%si), %al
	cmpb	%cs:(%di), %al
	jne	2f
	incw	%si
	incw	%di
	testb	%al, %al
	jnz	1b
2:	popw	%di
	popw	%si
	movb	$0x3C, %ah
	jne	chain
	pushfw
	lcallw	*%cs:old21
	jc	3f
	movw	%ax, %cs:handle
3:	jmp	with_flags

// AH=40h write, BX = handle, CX = count.
write:
	cmpw	%cs:handle, %bx
	jne	chain
	jcxz	chain
	call	armed
	jz	chain
	// INT 24h as DOS raises it: AH = 39h (a write in the data area; Fail,
	// Retry and Ignore allowed), AL = drive 2 (C:), DI = 00h (the disk is
	// write-protected), BP:SI = the device header (none here).
	pushw	%bx
	pushw	%cx
	pushw	%dx
	pushw	%si
	pushw	%di
	pushw	%bp
	pushw	%ds
	pushw	%es
	movw	$0x3902, %ax
	xorw	%di, %di
	xorw	%si, %si
	xorw	%bp, %bp
	int	$0x24
	popw	%es
	popw	%ds
	popw	%bp
	popw	%di
	popw	%si
	popw	%dx
	popw	%cx
	popw	%bx
	cmpb	$1, %al
	je	write
	cmpb	$3, %al
	je	fail
	testb	%al, %al
	jz	ignore
	movw	$0x4C00, %ax
	jmp	chain
fail:
	movb	$1, %cs:failed
	movw	$0x83, %ax
	stc
	jmp	with_flags
// AH=59h: AX = 13h (write-protected disk), BH = class 0Bh (media), BL =
// action 04h (abort), CH = locus 02h (block device).
extended:
	movw	$0x13, %ax
	movw	$0x0B04, %bx
	movb	$0x02, %ch
	iret
ignore:
	movw	%cx, %ax
	clc
// Back to the caller with CF as it stands, the caller's other flags kept.
with_flags:
	pushw	%bp
	movw	%sp, %bp
	jc	4f
	andb	$0xFE, 6(%bp)
	popw	%bp
	iret
4:	orb	$0x01, 6(%bp)
	popw	%bp
	iret

// ZF clear when INT 24h is not the vector DISKERR found at its start.
armed:
	pushw	%ax
	pushw	%fs
	xorw	%ax, %ax
	movw	%ax, %fs
	movw	%fs:0x90, %ax
	cmpw	%cs:start24, %ax
	jne	5f
	movw	%fs:0x92, %ax
	cmpw	%cs:start24 + 2, %ax
5:	popw	%fs
	popw	%ax
	ret

old21:	.word	0, 0
start24:	.word	0, 0
handle:	.word	0xFFFF
failed:	.byte	0
name:	.skip	14

// The name from the command tail (PSP 81h on), INT 24h as it is now, INT
// 21h hooked (AH=35h get, AH=25h set), then AX=3100h stay resident with DX
// paragraphs.
setup:
	movw	$0x81, %si
	movw	$name, %di
6:	lodsb
	cmpb	$' ', %al
	je	6b
7:	cmpb	$' ', %al
	jbe	8f
	cmpw	$name + 13, %di
	jae	8f
	stosb
	lodsb
	jmp	7b
8:	movb	$0, (%di)
	xorw	%ax, %ax
	movw	%ax, %fs
	movw	%fs:0x90, %ax
	movw	%ax, start24
	movw	%fs:0x92, %ax
	movw	%ax, start24 + 2
	movw	$0x3521, %ax
	int	$0x21
	movw	%bx, old21
	movw	%es, old21 + 2
	movw	$0x2521, %ax
	movw	$handler, %dx
	int	$0x21
	movw	$__resident_end + 15, %dx
	shrw	$4, %dx
	movw	$0x3100, %ax
	int	$0x21

	.section .note.GNU-stack,"",@progbits
