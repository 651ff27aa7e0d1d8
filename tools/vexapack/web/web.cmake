# The page of vexapack web: its own files (index.html, vexa-page.js) built
# into vexapack, and DOSBox as WebAssembly from the npm package emulators
# (installed by npm ci at the top of the tree) copied to emulators/ in the
# tools' data folder (dos/ in the build tree), where vexapack web takes it
# from.
set(VEXA_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VEXA_WEB_ASSETS ${CMAKE_CURRENT_BINARY_DIR}/generated/web_assets.h)
add_custom_command(OUTPUT ${VEXA_WEB_ASSETS}
  COMMAND ${CMAKE_COMMAND} -DDIR=${VEXA_WEB_DIR} -DOUT=${VEXA_WEB_ASSETS} -P ${VEXA_WEB_DIR}/embed.cmake
  DEPENDS ${VEXA_WEB_DIR}/index.html ${VEXA_WEB_DIR}/vexa-page.js ${VEXA_WEB_DIR}/embed.cmake
  COMMENT "Embedding the web page")
target_sources(vexapack_lib PRIVATE ${VEXA_WEB_ASSETS})
target_include_directories(vexapack_lib PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

set(VEXA_EMULATORS ${CMAKE_SOURCE_DIR}/node_modules/emulators)
if(EXISTS ${VEXA_EMULATORS}/package.json)
  set(copies)
  foreach(file dist/emulators.js dist/wdosbox.js dist/wdosbox.wasm LICENSE package.json)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dos/emulators/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${VEXA_EMULATORS}/${file} ${CMAKE_BINARY_DIR}/dos/emulators/${name}
      DEPENDS ${VEXA_EMULATORS}/${file})
    list(APPEND copies ${CMAKE_BINARY_DIR}/dos/emulators/${name})
  endforeach()
  add_custom_target(web_emulators ALL DEPENDS ${copies})
  set(installed ${copies})
  list(FILTER installed EXCLUDE REGEX "/LICENSE$")
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_DATADIR}/vexa/emulators)
  # The licence is the GPL-2 text that Debian keeps in common-licenses: there
  # it is installed as a link to that copy (one licence file per system).
  install(CODE "
    set(license \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/vexa/emulators/LICENSE\")
    set(common /usr/share/common-licenses/GPL-2)
    set(ours \"${CMAKE_BINARY_DIR}/dos/emulators/LICENSE\")
    file(REMOVE \"\${license}\")
    if(EXISTS \${common})
      file(SHA256 \${common} common_sum)
      file(SHA256 \"\${ours}\" our_sum)
    endif()
    if(EXISTS \${common} AND common_sum STREQUAL our_sum)
      # Relative to where the link will stand, DESTDIR aside.
      file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/vexa/emulators\" \${common})
      message(STATUS \"Installing: \${license} -> \${target}\")
      file(CREATE_LINK \${target} \"\${license}\" SYMBOLIC)
    else()
      file(INSTALL \"\${ours}\" DESTINATION \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/vexa/emulators\")
    endif()")
else()
  message(STATUS "node_modules/emulators is not installed (npm ci): vexapack web will have no DOSBox to carry")
endif()
