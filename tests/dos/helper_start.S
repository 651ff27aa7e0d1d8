// Start-up and INT 21h entry of the resident test helper, a .COM program
// (CS = DS = ES = SS = its PSP, code at 100h). HelperMain (helper.cpp)
// loads the key script, hooks INT 21h and stays resident.
//
// The INT 21h entry passes every call straight to the previous handler
// except AH = 07h, 08h, 0Bh, 4Bh and 4Ch while the helper is armed, and
// counts the installer's reads (AH = 3Fh: calls and bytes delivered) and
// moves (AH = 42h) while gCounting is set, leaving out the helper's own. Those
// it hands to HelperDispatch on a stack of its own (the caller's SS is not
// the helper's DS), which either answers with AL (bit 16 of its result
// set) or lets the call go on to DOS with the caller's registers.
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
HelperInt21:
	cmpb	$0x3F, %ah
	je	count
	cmpb	$0x42, %ah
	je	count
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
	movb	$1, %cs:in_dispatch
	calll	HelperDispatch
	movb	$0, %cs:in_dispatch
	addl	$4, %esp
	cli
	movw	%cs:caller_ss, %ss
	movl	%cs:caller_esp, %esp
	sti
	testl	$0x10000, %eax
	jnz	answer
	popw	%es
	popw	%ds
	popal
	jmp	chain
answer:
	movb	%al, %cs:answer_al
	popw	%es
	popw	%ds
	popal
	movb	%cs:answer_al, %al
	iret

// A read goes to DOS as if by INT (flags, then a far call) and comes back
// here: its result in AX and CF is counted and handed on, the caller's
// pushed flags dropped for DOS's.
count:
	cmpb	$0, %cs:gCounting
	je	chain
	cmpb	$0, %cs:in_dispatch
	jne	chain
	cmpb	$0x42, %ah
	jne	count_read
	incw	%cs:gSeekCalls
	jmp	chain
count_read:
	pushfw
	lcallw	*%cs:gOldInt21
	jc	count_done
	addw	%ax, %cs:gReadBytes
	adcw	$0, %cs:gReadBytes+2
	incw	%cs:gReadCalls
	clc
count_done:
	lretw	$2

	.data
caller_ss:	.word 0
caller_esp:	.long 0
answer_al:	.byte 0
in_dispatch:	.byte 0

	.bss
	.balign	16
helper_stack:
	.skip	2048
helper_stack_top:

	.section .note.GNU-stack,"",@progbits
