# cmake -DLINUX_BUILD=<Linux build> -DWINDOWS=<Windows build> -DWINE=<scripts/wine-run>
#   -DPREFIX=<Wine prefix> -DDEMO=<examples/demo/vexa.toml> -DSCRATCH=<folder> -P same_as_linux.cmake
# vexapack.exe under Wine and the Linux build's vexapack make the same
# bytes: the demo product, its floppy image (dated by SOURCE_DATE_EPOCH),
# and a set of four volumes of it, in a time zone with summer time (its
# DOS stamps) and with SOURCE_DATE_EPOCH; list,
# verify and extract of the set say the same (line ends aside) and extract
# the same files with the same times. Says "skipped" without a Linux build
# to compare with.
if(NOT EXISTS ${LINUX_BUILD}/vexapack OR NOT EXISTS ${LINUX_BUILD}/demo/CONFIG.EXE)
  message("skipped: no Linux build with the demo's CONFIG.EXE at '${LINUX_BUILD}' to compare with (configure with -DVEXA_LINUX_BUILD_DIR)")
  return()
endif()
file(REMOVE_RECURSE ${SCRATCH})
set(failures 0)

# run(<side> <folder> <out-var> <args...>): vexapack of side (linux or
# windows) in folder, its exit code and standard output and error in
# <out-var> as one text.
function(run side folder out)
  set(env TZ=Europe/Berlin --unset=SOURCE_DATE_EPOCH)
  if(EPOCH)
    set(env TZ=Europe/Berlin SOURCE_DATE_EPOCH=${EPOCH})
  endif()
  if(side STREQUAL "linux")
    set(command ${CMAKE_COMMAND} -E env ${env} ${LINUX_BUILD}/vexapack)
  else()
    set(command ${CMAKE_COMMAND} -E env WINEPREFIX=${PREFIX} ${env} ${WINE} ${WINDOWS}/vexapack.exe)
  endif()
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${command} ${ARGN} WORKING_DIRECTORY ${folder} RESULT_VARIABLE code
                  OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out} "exit ${code}\n${text}" PARENT_SCOPE)
endfunction()

function(expect_same what linux windows)
  if(NOT "${linux}" STREQUAL "${windows}")
    message("${what} differ:\n--- Linux\n${linux}\n--- Windows\n${windows}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# A folder's files as lines of name, size, SHA-256 and (extracted files)
# modification time.
function(tree folder out)
  file(GLOB_RECURSE files RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  set(text "")
  foreach(f ${files})
    file(SHA256 ${folder}/${f} sum)
    file(SIZE ${folder}/${f} size)
    # The extracted files' times come from their DOS stamps; the
    # installers' are when they were written.
    set(stamp "")
    if(f MATCHES "^extracted/")
      file(TIMESTAMP ${folder}/${f} stamp "%Y-%m-%d %H:%M:%S" UTC)
    endif()
    string(APPEND text "${f} ${size} ${sum} ${stamp}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(EPOCH "" 777600000)
  set(at ${SCRATCH}/epoch${EPOCH})
  foreach(side linux windows)
    run(${side} ${at}/${side} built_${side} build -q -f ${DEMO} -o VEXADEMO.EXE)
    run(${side} ${at}/${side}/set set_${side} build -q -f ${DEMO} -o INSTALL.EXE --volume-size 50K)
    run(${side} ${at}/${side}/set list_${side} list INSTALL.EXE)
    run(${side} ${at}/${side}/set verify_${side} verify INSTALL.EXE)
    run(${side} ${at}/${side} extract_${side} extract set/INSTALL.EXE -C extracted)
    # An image is dated when it is made, unless SOURCE_DATE_EPOCH says.
    if(EPOCH)
      run(${side} ${at}/${side} image_${side} image -q -o DISK.IMG VEXADEMO.EXE)
    endif()
    tree(${at}/${side} tree_${side})
  endforeach()
  expect_same("builds (SOURCE_DATE_EPOCH '${EPOCH}')" "${built_linux}" "${built_windows}")
  expect_same("set builds (SOURCE_DATE_EPOCH '${EPOCH}')" "${set_linux}" "${set_windows}")
  expect_same("listings (SOURCE_DATE_EPOCH '${EPOCH}')" "${list_linux}" "${list_windows}")
  expect_same("verifications (SOURCE_DATE_EPOCH '${EPOCH}')" "${verify_linux}" "${verify_windows}")
  expect_same("extractions (SOURCE_DATE_EPOCH '${EPOCH}')" "${extract_linux}" "${extract_windows}")
  expect_same("floppy images (SOURCE_DATE_EPOCH '${EPOCH}')" "${image_linux}" "${image_windows}")
  expect_same("installers and extracted files (SOURCE_DATE_EPOCH '${EPOCH}')" "${tree_linux}" "${tree_windows}")
  if(NOT tree_linux MATCHES "set/INSTALL.004 " OR tree_linux MATCHES "set/INSTALL.005 ")
    message("the set has not four volumes:\n${tree_linux}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} comparisons differ")
endif()
