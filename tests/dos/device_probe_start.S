// Start-up of the probe programs, DEVPROBE.COM (device_probe.cpp) and
// FAULTPRB.COM (fault_probe.cpp): a .COM program, CS = DS = ES = SS = its
// PSP; a stack of its own, then INT 21h AH=4Ch with the probe's result as
// the exit code.
	.code16
	.section .start, "ax"
	.globl	_start
_start:
	cld
	movl	$probe_stack_top, %esp
	calll	ProbeMain
	movb	$0x4C, %ah
	int	$0x21

	.bss
	.balign	16
	.skip	2048
probe_stack_top:

	.section .note.GNU-stack,"",@progbits
