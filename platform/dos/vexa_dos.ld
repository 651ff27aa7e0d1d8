/* The installer's real-mode layout: the code in a segment of its own
   (offsets from 0), then, from the next paragraph, the data segment with
   .rodata and .data (both in the load image), .bss with the heap, and the
   stack, all below 64 KB (offsets from 0 again). The two segments' offsets
   overlap by design, so the link runs with --no-check-sections. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The stack: as much as is left below 64 KB, at most this. */
__stack_max = 8192;
__stack_min = 3072;
/* The start-up stack past the load image, used before the memory check. */
__start_stack_bytes = 256;

SECTIONS
{
  .text 0 : AT(0)
  {
    *(.start)
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_bytes = SIZEOF(.text);
  __data_paragraph = __code_bytes / 16;

  .data 0 : AT(__code_bytes)
  {
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(2);
  }
  __image_data_bytes = SIZEOF(.data);

  .bss ADDR(.data) + SIZEOF(.data) (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  __stack_bottom = __bss_end;
  __stack_top = MIN(__stack_bottom + __stack_max, 0xFFF0);
  __data_segment_paragraphs = (__stack_top + 15) / 16;

  /DISCARD/ :
  {
    *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*) *(.debug*)
  }

  .init_array : { *(.init_array*) *(.ctors*) }
}

ASSERT(__code_bytes <= 0x10000, "the code does not fit in one 64 KB segment")
ASSERT(__stack_bottom + __stack_min <= 0xFFF0,
       "data, heap and stack do not fit in one 64 KB segment")
ASSERT(SIZEOF(.init_array) == 0, "a global constructor would never run")
