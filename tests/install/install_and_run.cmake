# Run as: cmake -DBUILD_DIR=<build> -DWORK=<scratch dir> -P install_and_run.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

foreach(f bin/nightblade share/nightblade/settings.json share/nightblade/scenes/Demo.json
          share/applications/nightblade.desktop share/icons/hicolor/256x256/apps/nightblade.png
          share/icons/hicolor/48x48/apps/nightblade.png)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(STRINGS ${prefix}/share/applications/nightblade.desktop entry)
foreach(line "Exec=nightblade" "Icon=nightblade" "Type=Application")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks '${line}'")
  endif()
endforeach()

# Runs the installed binary from an unrelated folder, with nothing pointing at any assets.
function(run_installed bin out_var err_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=NB_ASSETS NB_LOG_LEVEL=info
      XDG_DATA_HOME=${WORK}/data XDG_CONFIG_HOME=${WORK}/config SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
      ${bin} ${ARGN}
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${bin} ${ARGN} exited with ${rc}:\n${out}\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

run_installed(${prefix}/bin/nightblade out err --version)
if(NOT out MATCHES "^nightblade [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "--version printed: ${out}")
endif()
run_installed(${prefix}/bin/nightblade out err --help)
if(NOT out MATCHES "usage: nightblade" OR NOT out MATCHES "--version")
  message(FATAL_ERROR "--help printed: ${out}")
endif()

foreach(where prefix moved)
  if(where STREQUAL "moved")
    # A relocated install still finds its own assets beside the binary.
    file(RENAME ${prefix} ${WORK}/moved)
  endif()
  run_installed(${WORK}/${where}/bin/nightblade out err --headless --frames 30 --seed 1 --scene Demo)
  if(NOT out MATCHES "frames=30 objects=[0-9]+ hash=[0-9a-f]+")
    message(FATAL_ERROR "headless run of the ${where} install printed: ${out}\n${err}")
  endif()
  if(NOT err MATCHES "Assets: ${WORK}/${where}/share/nightblade")
    message(FATAL_ERROR "the ${where} install did not use its own assets:\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
