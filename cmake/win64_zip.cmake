# cmake -DBUILD=<build-win64> -DSOURCE=<source> -DVERSION=<x.y.z> -DZIP=<zip>
#   -DGROFF=<groff> -P win64_zip.cmake
# Makes vexa-VERSION-win64.zip from a Windows build tree: the programs in
# bin/, the data files in share/vexa/ (where the programs look for them,
# ../share/vexa beside bin/), the manual pages as plain text and the guides
# in doc/, the licence and the emulator files' GPL-2 text.
set(stage ${BUILD}/win64-zip)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/bin ${stage}/share/vexa ${stage}/doc)
foreach(program vexapack vexarun)
  if(EXISTS ${BUILD}/${program}.exe)
    file(COPY ${BUILD}/${program}.exe DESTINATION ${stage}/bin)
  endif()
endforeach()
file(COPY ${BUILD}/dos/VEXASTUB.EXE ${BUILD}/dos/VEXAHELP.COM DESTINATION ${stage}/share/vexa)
# The font of vexarun --png (GPL 2, from Debian's console-data).
if(EXISTS ${BUILD}/dos/default8x16.psf.gz)
  file(COPY ${BUILD}/dos/default8x16.psf.gz DESTINATION ${stage}/share/vexa)
endif()
if(EXISTS ${BUILD}/dos/emulators)
  file(COPY ${BUILD}/dos/emulators DESTINATION ${stage}/share/vexa)
endif()
# Text files with CRLF line ends, as Windows' editors take them all.
function(text_file from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()
foreach(page vexapack.1 vexarun.1 vexa.toml.5)
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${BUILD}/man/${page}
                  OUTPUT_FILE ${stage}/doc/${page}.tmp RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "groff cannot show the manual page ${page}")
  endif()
  text_file(${stage}/doc/${page}.tmp ${stage}/doc/${page}.txt)
  file(REMOVE ${stage}/doc/${page}.tmp)
endforeach()
file(GLOB guides ${SOURCE}/docs/*.md)
foreach(guide ${guides} ${SOURCE}/README.md)
  get_filename_component(name ${guide} NAME)
  text_file(${guide} ${stage}/doc/${name})
endforeach()
text_file(${SOURCE}/LICENSE ${stage}/LICENSE.txt)
# The emulator files' GPL-2 text stays share/vexa/emulators/LICENSE as it
# came (vexapack web copies it into each page), and is in doc/ as text.
if(EXISTS ${stage}/share/vexa/emulators/LICENSE)
  text_file(${stage}/share/vexa/emulators/LICENSE ${stage}/doc/emulators-LICENSE.txt)
endif()
# The same zip for the same files: names sorted, one date for all of them.
file(GLOB_RECURSE files RELATIVE ${stage} ${stage}/*)
list(SORT files)
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=1980-01-01 00:00:00 UTC" -- ${files}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${ZIP}: cannot be written")
endif()
message(STATUS "Made ${ZIP}")
