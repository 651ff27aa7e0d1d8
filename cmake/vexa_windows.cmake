# The Windows build of the host tools, cross-compiled by MinGW-w64.
# - Programs link statically (no MinGW DLLs beside them) and get the PE
#   hardening flags: address space layout randomisation with 64-bit
#   entropy and a non-executable stack and heap.
# - The header-only libraries the tools use are the Linux system's own
#   headers, reached through a folder of links so that nothing else of
#   /usr/include gets in the way of MinGW's.
# - The DOS stub and key helper cannot be built by this compiler: they come
#   from a Linux build (VEXA_DOS_STUB, VEXA_KEY_HELPER) and are copied to
#   dos/ beside the programs, where the tools look for them in a build tree.
set(VEXA_DOS OFF CACHE BOOL "" FORCE)
add_link_options(-static -fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# The static zlib of libz-mingw-w64-dev, not its DLL.
find_library(ZLIB_LIBRARY NAMES libz.a z REQUIRED)

set(VEXA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${VEXA_HOST_HEADERS})
foreach(header CLI toml++)
  if(EXISTS /usr/include/${header} AND NOT EXISTS ${VEXA_HOST_HEADERS}/${header})
    file(CREATE_LINK /usr/include/${header} ${VEXA_HOST_HEADERS}/${header} SYMBOLIC)
  endif()
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VEXA_HOST_HEADERS})
set(CLI11_FOUND TRUE)
set(CLI11_DIR ${VEXA_HOST_HEADERS})
set(VEXA_TOMLPLUSPLUS_INCLUDE ${VEXA_HOST_HEADERS} CACHE PATH "" FORCE)

set(VEXA_DOS_STUB "" CACHE FILEPATH "The DOS installer stub of a Linux build (build/dos/VEXASTUB.EXE)")
set(VEXA_KEY_HELPER "" CACHE FILEPATH "The DOS key helper of a Linux build")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dos)
foreach(file ${VEXA_DOS_STUB} ${VEXA_KEY_HELPER})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file}: no such file; build the Linux tree first")
  endif()
  configure_file(${file} ${CMAKE_BINARY_DIR}/dos/ COPYONLY)
endforeach()

# The zip a Windows user unpacks (cmake --build build-win64 --target win64_zip):
# build-win64/vexa-VERSION-win64.zip.
find_program(VEXA_GROFF groff REQUIRED)
set(VEXA_WIN64_ZIP ${CMAKE_BINARY_DIR}/vexa-${PROJECT_VERSION}-win64.zip)
add_custom_target(win64_zip
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${CMAKE_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
          -DZIP=${VEXA_WIN64_ZIP} -DGROFF=${VEXA_GROFF} -P ${CMAKE_SOURCE_DIR}/cmake/win64_zip.cmake
  COMMENT "Making vexa-${PROJECT_VERSION}-win64.zip")
add_dependencies(win64_zip vexapack vexarun man_pages)
