# The tests of the Windows build, run under Wine (the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR): every unit test that does not need a
# POSIX system or the Linux-only parts of vexarun, and the tests of
# tests/windows/ that compare the Windows programs with the Linux build's.
# Left out: vexarun's tests of its terminal, signals and stand-in DOSBox
# scripts (POSIX shells and ttys) and of its pictures read back with libpng
# (which MinGW lacks: vexarun_same_as_linux.sh compares the pictures with
# the Linux build's instead), the install
# test (it installs the tree with cmake --install, a Linux layout), and the
# tests whose tables make named pipes and POSIX modes among their cases,
# which a Windows file system does not have as POSIX has them (the floppy
# image, read back with mtools, and the build); tests elsewhere that
# need symbolic links or names Windows gives no file skip saying why.
list(FILTER TEST_SOURCES EXCLUDE REGEX
     "/tools/vexarun/(terminal|main|dosbox_process|png_capture)_test\\.cpp$|/tests/install_test\\.cpp$|/(floppy_image|build_installer)_test\\.cpp$")
file(GLOB WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*_test.cpp)
add_executable(vexa_tests ${TEST_SOURCES} ${TEST_HELPERS} ${WINDOWS_TESTS})
target_include_directories(vexa_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(vexa_tests PRIVATE ${VEXA_WARNINGS})
target_compile_definitions(vexa_tests PRIVATE
  VEXA_BUILD_DIR="${CMAKE_BINARY_DIR}" VEXA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VEXA_CMAKE="${CMAKE_COMMAND}"
  VEXA_HARDENED=${VEXA_HARDENED} VEXA_LINUX_BUILD_DIR="${VEXA_LINUX_BUILD_DIR}")
target_link_libraries(vexa_tests PRIVATE vexapack_lib vexarun_lib GTest::gtest GTest::gtest_main)
add_dependencies(vexa_tests vexapack vexarun)
gtest_discover_tests(vexa_tests DISCOVERY_TIMEOUT 120)

# vexarun.exe and the Linux build's vexarun on the same installer and keys:
# the same captures, pictures and installed files (skipped without a Linux
# build to compare with).
add_test(NAME VexarunOnWindows.SameCapturesPicturesAndFilesAsLinux
         COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/vexarun_same_as_linux.sh ${CMAKE_BINARY_DIR}
                 "${VEXA_LINUX_BUILD_DIR}" ${CMAKE_SOURCE_DIR})
set_tests_properties(VexarunOnWindows.SameCapturesPicturesAndFilesAsLinux PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# The Windows vexapack makes what the Linux one makes (a CMake script that
# runs both).
add_test(NAME WindowsBuild.MakesTheLinuxBuildsBytes
         COMMAND ${CMAKE_COMMAND} -DLINUX_BUILD=${VEXA_LINUX_BUILD_DIR} -DWINDOWS=${CMAKE_BINARY_DIR}
                 -DWINE=${CMAKE_SOURCE_DIR}/scripts/wine-run -DPREFIX=${CMAKE_BINARY_DIR}/wine
                 -DDEMO=${CMAKE_SOURCE_DIR}/examples/demo/vexa.toml -DSCRATCH=${CMAKE_BINARY_DIR}/same-as-linux
                 -P ${CMAKE_SOURCE_DIR}/tests/windows/same_as_linux.cmake)
set_tests_properties(WindowsBuild.MakesTheLinuxBuildsBytes PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")

# vexarun.exe's console front end under Wine in tmux, as a user types
# (skipped without tmux or a Linux build to pack the demo).
add_test(NAME VexarunOnWindows.TheConsoleFrontEndAsAUserTypes
         COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/vexarun_console_test.sh ${CMAKE_BINARY_DIR}
                 "${VEXA_LINUX_BUILD_DIR}" ${CMAKE_SOURCE_DIR})
set_tests_properties(VexarunOnWindows.TheConsoleFrontEndAsAUserTypes PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
