/* A small MZ program in one segment: code and data from offset 0, the
   start-up stack behind the image (mkexe writes the header). */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
  .text 0 : AT(0)
  {
    *(.start)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    *(.bss .bss.*)
    . = ALIGN(16);
  }
  __image_bytes = SIZEOF(.text);
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
ASSERT(__image_bytes <= 0xFE00, "the program does not fit in its segment")
