// The routine behind the DOS build's CopyRepeating
// (platform/dos/inline/forward_copy_inline.h), near-called from 16-bit
// code. In: DI = to, SI = from (1 or more bytes before to), DX = limit.
// Out: CF clear and DI = to + n, n = to - from + 1, the string and its
// first byte written (SI moved on as far); CF set and nothing written
// when to + n would lie behind limit. CX and DX changed. In a section of
// its own, which the link keeps only where a program calls it.
asm(R"(
	.pushsection .text.dos_copy_repeating, "ax", @progbits
	.globl	dos_copy_repeating
dos_copy_repeating:
	movw	%di, %cx
	subw	%si, %cx		# CX = d = n - 1
	subw	%di, %dx		# DX = room before limit
	cmpw	%dx, %cx
	jae	1f			# n > room
	movsb
	shrw	$1, %cx			# CF = d odd
	rep movsw
	adcw	%cx, %cx		# CX = the odd byte's count; CF clear
	rep movsb
	retw
1:	stc
	retw
	.popsection
)");
