# The DOS toolchain's compile and assemble rules: Debian's g++ with -m16 for
# 16-bit real-mode code, one object per source in ${CMAKE_CURRENT_BINARY_DIR}/obj.
# The platform's inline definitions come from platform/dos/inline/.
# Each object carries the headers it included as a depfile (-MD), so that
# the Make and Ninja generators alike rebuild it when one of them changes.
# The stack is kept 4-byte aligned, not 16 (nothing in a real-mode program
# needs more), and BP is a register like any other (every DOS and BIOS call
# saves all 32-bit registers): each call and each function is shorter.
# The first three arguments travel in EAX, EDX and ECX (-mregparm=3); the
# routines written in assembly that take or pass arguments on the stack say
# so with regparm(0). -Oz, generic tuning, no caller-saves, loop
# invariants left in place, no shrink-wrapping (each function saves its
# registers once, on entry), no jump tables, and neither code hoisting nor
# forward propagation each made the stub smaller (measured). Each program
# is optimised as a whole at its link (-flto, in one partition, so that the
# assembly a source holds stays beside its C++): a function called once
# goes into its caller, an argument the same at every call becomes a
# constant; 1.4 KB less of the stub.
set(VEXA_DOS_FLAGS -m16 -march=i386 -Oz -mregparm=3 -mtune=generic -fno-caller-saves
    -fno-move-loop-invariants -fno-shrink-wrap -fno-jump-tables -fno-code-hoisting
    -fno-forward-propagate -flto -flto-partition=one -ffreestanding -fno-exceptions -fno-rtti -fno-pic
    -fno-asynchronous-unwind-tables -fno-stack-protector -nostdlib -std=c++17 -Wall -Wextra
    -fno-threadsafe-statics -ffunction-sections -fdata-sections -mpreferred-stack-boundary=2
    -fomit-frame-pointer CACHE INTERNAL "Flags of the DOS build")

# The link goes through the compiler, which finishes the whole-program
# optimisation and then runs GNU ld on the result: no start files or
# libraries, no dynamic parts.
set(VEXA_DOS_LINK_FLAGS ${VEXA_DOS_FLAGS} -static -no-pie -Wl,--build-id=none,--no-warn-rwx-segments
    CACHE INTERNAL "Link flags of the DOS build")

# The object of src under the current binary folder, named after its path
# inside the source tree.
function(vexa_dos_object out src)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  string(REPLACE "/" "_" obj ${rel})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/obj)
  set(${out} ${CMAKE_CURRENT_BINARY_DIR}/obj/${obj}.o PARENT_SCOPE)
endfunction()

# vexa_dos_compile(<objects-var> <source>...): one object per source.
function(vexa_dos_compile out)
  set(objects)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    vexa_dos_object(o ${src})
    set(extra)
    if(src MATCHES "freestanding\\.cpp$")
      # The memory functions must not turn into calls to themselves.
      set(extra -fno-tree-loop-distribute-patterns)
    endif()
    add_custom_command(OUTPUT ${o}
      COMMAND ${CMAKE_CXX_COMPILER} ${VEXA_DOS_FLAGS} ${extra} -I${CMAKE_SOURCE_DIR}
              -I${CMAKE_SOURCE_DIR}/platform/dos/inline -MD -MF ${o}.d -MT ${o} -c ${src} -o ${o}
      DEPENDS ${src}
      DEPFILE ${o}.d
      COMMENT "DOS compile ${rel}")
    list(APPEND objects ${o})
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# vexa_dos_assemble(<object-var> <source.S>)
function(vexa_dos_assemble out src)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
  vexa_dos_object(o ${src})
  add_custom_command(OUTPUT ${o}
    COMMAND ${CMAKE_CXX_COMPILER} -m16 -march=i386 -I${CMAKE_SOURCE_DIR} -MD -MF ${o}.d -MT ${o}
            -c ${src} -o ${o}
    DEPENDS ${src}
    DEPFILE ${o}.d
    COMMENT "DOS assemble ${rel}")
  set(${out} ${o} PARENT_SCOPE)
endfunction()

# vexa_dos_image(<output> <linker script> <sources...>): links .S and .cpp
# sources with the DOS toolchain by the linker script into a flat image at
# <output>.bin. Relative paths are relative to the calling folder.
function(vexa_dos_image output script)
  set(objects)
  foreach(src ${ARGN})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(src MATCHES "\\.S$")
      vexa_dos_assemble(o ${src})
    else()
      vexa_dos_compile(o ${src})
    endif()
    list(APPEND objects ${o})
  endforeach()
  if(NOT IS_ABSOLUTE ${script})
    set(script ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  endif()
  get_filename_component(name ${output} NAME)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  add_custom_command(OUTPUT ${output}.bin
    COMMAND ${CMAKE_CXX_COMPILER} ${VEXA_DOS_LINK_FLAGS} -Wl,-T,${script} -o ${elf} ${objects}
    COMMAND ${VEXA_OBJCOPY} -O binary ${elf} ${output}.bin
    DEPENDS ${objects} ${script}
    COMMENT "DOS link ${name}")
endfunction()

# vexa_dos_program(<out.exe> <object>...): links the objects (start.S's
# first) with the DOS layer's linker script into an MZ program: GNU ld, the
# load image cut out by objcopy, the MZ header written by mkexe, which
# prints the program's size and the memory it needs to start. The link map
# is <name>.map in the current binary folder. With LIMITS <bytes> <memory>,
# the link fails when the program is longer or needs more memory to start.
function(vexa_dos_program exe)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIMITS")
  get_filename_component(name ${exe} NAME_WE)
  set(script ${CMAKE_SOURCE_DIR}/platform/dos/vexa_dos.ld)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  set(image ${CMAKE_CURRENT_BINARY_DIR}/${name}.bin)
  add_custom_command(OUTPUT ${exe}
    COMMAND ${CMAKE_CXX_COMPILER} ${VEXA_DOS_LINK_FLAGS} -Wl,--no-check-sections,--gc-sections,-T,${script}
            -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/${name}.map -o ${elf} ${arg_UNPARSED_ARGUMENTS}
    COMMAND ${VEXA_OBJCOPY} -O binary ${elf} ${image}
    COMMAND $<TARGET_FILE:mkexe> ${image} ${exe} ${arg_LIMITS}
    DEPENDS ${arg_UNPARSED_ARGUMENTS} ${script} mkexe
    COMMENT "DOS link ${name}.EXE")
endfunction()
