// PITMODE2.COM for the DOS timing tests: leaves the timer's channel 0 in
// mode 2 (rate generator) with the BIOS's divisor 65,536, as some programs
// do, so that the tick rate stays 18.2 Hz but the counter runs down by 1
// per clock instead of 2.
	.code16
	.text
	.globl	_start
_start:
	cli
	// Command 34h to port 43h: channel 0, low byte then high byte, mode 2,
	// binary; then the divisor 0 (65,536) to port 40h.
	movb	$0x34, %al
	outb	%al, $0x43
	xorb	%al, %al
	outb	%al, $0x40
	outb	%al, $0x40
	sti
	movw	$0x4C00, %ax
	int	$0x21

	.section .note.GNU-stack,"",@progbits
