/* A .COM program: one segment, the image loaded at offset 100h of it,
   .bss and the stack behind the image. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
  .text 0x100 : AT(0)
  {
    *(.start)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(16);
  }
  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __resident_end = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
  .init_array : { *(.init_array*) *(.ctors*) }
}
/* The key script is read in behind __resident_end. */
ASSERT(__resident_end + 16384 <= 0xFF00, "the helper does not fit in its segment")
ASSERT(SIZEOF(.init_array) == 0, "a global constructor would never run")
