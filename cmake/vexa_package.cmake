# The Debian package (cpack -G DEB in the build folder) and the files of
# share/doc/vexa/ it needs: the machine-readable copyright file and the
# changelog.
set(VEXA_MAINTAINER "VEXA Project <maintainers@vexa.example.org>" CACHE STRING
    "The Debian package's maintainer, as Name <address>")
set(VEXA_EMULATORS_BUILT ${CMAKE_BINARY_DIR}/dos/emulators)
set(VEXA_DEBIAN_OUT ${CMAKE_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${VEXA_DEBIAN_OUT})

# The licence's text as a copyright file's field continues: every line
# indented by one blank, an empty one as " .". The title and the copyright
# line are left out (the Files paragraph names the holder).
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE license_lines)
set(VEXA_LICENSE_TEXT)
set(in_text FALSE)
foreach(line IN LISTS license_lines)
  if(in_text)
    if(line STREQUAL "")
      string(APPEND VEXA_LICENSE_TEXT " .\n")
    else()
      string(APPEND VEXA_LICENSE_TEXT " ${line}\n")
    endif()
  elseif(line MATCHES "^Copyright")
    set(in_text TRUE)
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" VEXA_LICENSE_TEXT "${VEXA_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" VEXA_LICENSE_TEXT "${VEXA_LICENSE_TEXT}")

# Who made the emulator files, from their package.
set(VEXA_EMULATORS_AUTHOR "the authors of the npm package emulators")
set(VEXA_EMULATORS_VERSION "")
set(emulators_json ${CMAKE_SOURCE_DIR}/node_modules/emulators/package.json)
if(EXISTS ${emulators_json})
  file(READ ${emulators_json} json)
  string(JSON VEXA_EMULATORS_VERSION ERROR_VARIABLE failed GET "${json}" version)
  string(JSON author_type ERROR_VARIABLE failed TYPE "${json}" author)
  if(author_type STREQUAL "STRING")
    string(JSON VEXA_EMULATORS_AUTHOR GET "${json}" author)
  elseif(author_type STREQUAL "OBJECT")
    string(JSON VEXA_EMULATORS_AUTHOR GET "${json}" author name)
  endif()
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${VEXA_DEBIAN_OUT}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${VEXA_DEBIAN_OUT}/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/cpack_options.cmake.in ${VEXA_DEBIAN_OUT}/cpack_options.cmake @ONLY)
find_program(VEXA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${VEXA_DEBIAN_OUT}/changelog.gz
  COMMAND ${VEXA_GZIP} -9nkf ${VEXA_DEBIAN_OUT}/changelog
  DEPENDS ${VEXA_DEBIAN_OUT}/changelog)
add_custom_target(debian_docs ALL DEPENDS ${VEXA_DEBIAN_OUT}/changelog.gz)
install(FILES ${VEXA_DEBIAN_OUT}/copyright ${VEXA_DEBIAN_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME vexa)
set(CPACK_PACKAGE_VENDOR "VEXA Project")
set(CPACK_PACKAGE_CONTACT "${VEXA_MAINTAINER}")
# As Debian writes them: a synopsis without the package's name or a full
# stop, then paragraphs of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build, check and run self-contained MS-DOS installers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "VEXA makes text-mode installers for MS-DOS: one 16-bit DOS program
that carries the product's files in its own MZ header, asks for the
destination and extracts the files there with their dates.
.
vexapack builds such installers from a folder of files, lists, verifies
and extracts them, writes floppy images and makes a static web page on
which visitors run the installer in DOSBox compiled to WebAssembly.
vexarun runs an installer on Linux in a terminal, headless from a key
script with screen captures, or in DOSBox.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link, found by dpkg-shlibdeps (the tools
# write and read floppy images themselves); the program vexarun --dosbox
# starts, DOSBox; the font vexarun --png draws with, from console-data.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dosbox, console-data")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${VEXA_DEBIAN_OUT}/cpack_options.cmake)
include(CPack)
