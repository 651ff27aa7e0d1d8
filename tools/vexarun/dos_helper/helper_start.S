// Start-up and interrupt entries of the resident test helper, a .COM
// program (CS = DS = ES = SS = its PSP, code at 100h). HelperMain
// (helper.cpp) loads the key script, hooks INT 21h (and INT 10h when it
// changes registers) and stays resident.
//
// The INT 21h entry passes every call straight to the previous handler
// except AH = 07h, 08h, 0Bh, 3Ch, 3Eh, 4Bh and 4Ch while the helper is
// armed. Those
// it hands to HelperDispatch on a stack of its own (the caller's SS is not
// the helper's DS), which either answers with AL (bit 16 of its result
// set), or has INT 23h issued with the caller's registers and stack and
// the call started again (bit 17), as DOS does for a break, or lets the
// call go on to DOS with the caller's registers. Calls the
// helper makes itself meanwhile (gBusy) always pass straight.
// It also counts the installer's reads and moves (see count below).
//
// While gClobbering is set (the installer runs and the key script asked
// for it), every INT 21h and INT 10h call comes back with all registers
// changed that the call does not answer in: the low 16 bits of AX, BX, CX,
// DX and the flags the call sets stay; the high halves of all eight 32-bit
// registers, SI, DI, BP, DS, ES, FS and GS do not. The caller's
// interrupt, direction and trap flags stay.
	.code16
	.section .start, "ax"
	.globl	_start
_start:
	cld
	movl	$helper_stack_top, %esp
	movw	$__bss_start, %di
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	calll	HelperMain
	movw	$0x4C01, %ax
	int	$0x21

	.text
	.globl	HelperInt21
	.globl	HelperInt10
HelperInt21:
	cmpb	$0, %cs:gBusy
	jne	chain
	cmpb	$0x07, %ah
	je	1f
	cmpb	$0x08, %ah
	je	1f
	cmpb	$0x0B, %ah
	je	1f
	cmpb	$0x4B, %ah
	je	1f
	cmpb	$0x4C, %ah
	je	1f
	cmpb	$0x3C, %ah
	je	1f
	cmpb	$0x3E, %ah
	je	1f
	cmpb	$0, %cs:gCounting
	jne	count
count_pass:
	cmpb	$0, %cs:gClobbering
	jne	call_and_clobber
chain:
	ljmpw	*%cs:gOldInt21
1:	cmpb	$0, %cs:gArmed
	je	chain
	pushal
	pushw	%ds
	pushw	%es
	movw	%ss, %cs:caller_ss
	movl	%esp, %cs:caller_esp
	movw	%cs, %bx
	movw	%bx, %ds
	movw	%bx, %es
	cli
	movw	%bx, %ss
	movl	$helper_stack_top, %esp
	sti
	cld
	movzwl	%ax, %eax
	pushl	%eax
	movb	$1, gBusy
	calll	HelperDispatch
	movb	$0, gBusy
	addl	$4, %esp
	cli
	movw	%cs:caller_ss, %ss
	movl	%cs:caller_esp, %esp
	sti
	testl	$0x10000, %eax
	jnz	answer
	testl	$0x20000, %eax
	jnz	issue_break
	popw	%es
	popw	%ds
	popal
	// 4Bh and 4Ch end the run: they always pass straight.
	cmpb	$0x4B, %ah
	jae	chain
	cmpb	$0, %cs:gClobbering
	je	chain
call_and_clobber:
	pushfw
	lcallw	*%cs:gOldInt21
	jmp	merge_flags
// A handler that returns with IRET asks DOS to go on: the call starts
// again from the entry.
issue_break:
	popw	%es
	popw	%ds
	popal
	int	$0x23
	jmp	HelperInt21
answer:
	movb	%al, %cs:answer_al
	popw	%es
	popw	%ds
	popal
	movb	%cs:answer_al, %al
	cmpb	$0, %cs:gClobbering
	jne	clobber
	iret

HelperInt10:
	cmpb	$0, %cs:gBusy
	jne	chain10
	cmpb	$0, %cs:gClobbering
	jne	1f
chain10:
	ljmpw	*%cs:gOldInt10
1:	pushfw
	lcallw	*%cs:gOldInt10

// FLAGS are the call's; the stack holds the caller's IP, CS and FLAGS.
// The call's arithmetic flags (the low byte: CF, PF, AF, ZF, SF) go into
// the caller's FLAGS image.
merge_flags:
	pushfw
	popw	%cs:call_flags
	movw	%sp, %bp
	pushw	%ax
	movb	%cs:call_flags, %al
	movb	%al, %ss:4(%bp)
	popw	%ax
clobber:
	rorl	$16, %eax
	movw	$0xA5A5, %ax
	rorl	$16, %eax
	rorl	$16, %ebx
	movw	$0xA5A5, %bx
	rorl	$16, %ebx
	rorl	$16, %ecx
	movw	$0xA5A5, %cx
	rorl	$16, %ecx
	rorl	$16, %edx
	movw	$0xA5A5, %dx
	rorl	$16, %edx
	movl	$0xA5A5A5A5, %esi
	movl	$0xA5A5A5A5, %edi
	movl	$0xA5A5A5A5, %ebp
	movl	%esp, %cs:caller_esp
	movw	$0xA5A5, %cs:caller_esp + 2
	movl	%cs:caller_esp, %esp
	pushw	$0xA5A5
	popw	%fs
	pushw	$0xA5A5
	popw	%gs
	pushw	$0xA5A5
	popw	%es
	pushw	$0xA5A5
	popw	%ds
	iret

// While gCounting is set (the installer runs), its reads (AH = 3Fh: the
// calls and the bytes delivered) and moves (AH = 42h) are counted. A read
// goes to DOS as if by INT (flags, then a far call) and comes back here:
// AX and the flags are DOS's, the caller's pushed flags are dropped.
count:
	cmpb	$0x42, %ah
	je	count_move
	cmpb	$0x3F, %ah
	jne	count_pass
	pushfw
	lcallw	*%cs:gOldInt21
	pushfw
	jc	1f
	addw	%ax, %cs:gReadBytes
	adcw	$0, %cs:gReadBytes + 2
	incw	%cs:gReadCalls
1:	cmpb	$0, %cs:gClobbering
	jne	2f
	popfw
	lretw	$2
2:	popfw
	jmp	merge_flags
count_move:
	incw	%cs:gSeekCalls
	jmp	count_pass

	.data
	.globl	caller_ss
	.globl	caller_esp
caller_ss:	.word 0
caller_esp:	.long 0
call_flags:	.word 0
answer_al:	.byte 0

	.bss
	.balign	16
helper_stack:
	.skip	2048
helper_stack_top:

	.section .note.GNU-stack,"",@progbits
