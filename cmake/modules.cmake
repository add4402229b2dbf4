# nb_add_module(<target> [DEPS <project modules>...] [LIBS <public libraries>...]
#               [PRIVATE_LIBS <private libraries>...] [EXCLUDE <file names>...])
#
# One library per source folder, its sources the folder's own .cpp files. DEPS names the
# project modules it builds on; they are the only project headers it may include, which the
# checks at the end of the configure step enforce:
# - engine modules (under src/platform) see only the engine's include root, so including a
#   game header from them does not compile at all;
# - a module includes headers of itself and of its DEPS (directly or through them) only;
# - module dependencies never form a cycle.

set(NB_PLATFORM_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/include/platform")
file(MAKE_DIRECTORY "${NB_PLATFORM_INCLUDE_ROOT}")
# The engine's include root holds nothing but the engine: "platform/..." resolves, "player/..."
# does not.
file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/platform" "${NB_PLATFORM_INCLUDE_ROOT}/platform" SYMBOLIC)

function(nb_add_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(_x ${ARG_EXCLUDE})
    list(REMOVE_ITEM _sources "${CMAKE_CURRENT_SOURCE_DIR}/${_x}")
  endforeach()
  list(SORT _sources)
  add_library(${target} STATIC ${_sources})
  file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(_rel MATCHES "^platform(/|$)")
    target_include_directories(${target} PUBLIC "${NB_PLATFORM_INCLUDE_ROOT}")
    set(_engine ON)
  else()
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    set(_engine OFF)
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_LIBS} PRIVATE nb_options ${ARG_PRIVATE_LIBS})
  set_property(GLOBAL APPEND PROPERTY NB_MODULES ${target})
  set_property(GLOBAL PROPERTY NB_MODULE_DEPS_${target} "${ARG_DEPS}")
  set_property(GLOBAL PROPERTY NB_MODULE_DIR_${target} "${_rel}")
  set_property(GLOBAL PROPERTY NB_MODULE_ENGINE_${target} ${_engine})
  set_property(GLOBAL PROPERTY NB_MODULE_FOR_DIR_${_rel} ${target})
endfunction()

# Depth-first walk; sets <out> to the transitive DEPS of <target>, failing on a cycle.
function(_nb_closure target stack out)
  get_property(_deps GLOBAL PROPERTY NB_MODULE_DEPS_${target})
  set(_all "")
  foreach(_d ${_deps})
    if(NOT _d IN_LIST NB_ALL_MODULES)
      message(FATAL_ERROR "module ${target}: DEPS names ${_d}, which is not a module")
    endif()
    if(_d IN_LIST stack OR _d STREQUAL target)
      string(REPLACE ";" " -> " _path "${stack};${target};${_d}")
      message(FATAL_ERROR "module dependency cycle: ${_path}")
    endif()
    _nb_closure(${_d} "${stack};${target}" _sub)
    list(APPEND _all ${_d} ${_sub})
  endforeach()
  list(REMOVE_DUPLICATES _all)
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

# The module that owns an include path such as "platform/kits/touch/touch_stick.h" or
# "player/hero_ctrl.h" (longest folder that is a module), or empty.
function(_nb_owner include out)
  get_filename_component(_dir "${include}" DIRECTORY)
  set(_owner "")
  while(_dir AND NOT _owner)
    get_property(_owner GLOBAL PROPERTY NB_MODULE_FOR_DIR_${_dir})
    get_filename_component(_dir "${_dir}" DIRECTORY)
  endwhile()
  set(${out} "${_owner}" PARENT_SCOPE)
endfunction()

# NB_WALL_EXEMPT: "a>b" pairs whose includes are tolerated while module a is being cut loose
# from module b (each one is a debt with a plan to remove it, never a way round the wall).
function(nb_check_modules)
  get_property(NB_ALL_MODULES GLOBAL PROPERTY NB_MODULES)
  set(_errors "")
  foreach(m ${NB_ALL_MODULES})
    _nb_closure(${m} "" _reach)
    get_property(_engine GLOBAL PROPERTY NB_MODULE_ENGINE_${m})
    get_property(_rel GLOBAL PROPERTY NB_MODULE_DIR_${m})
    foreach(_d ${_reach})
      get_property(_dengine GLOBAL PROPERTY NB_MODULE_ENGINE_${_d})
      if(_engine AND NOT _dengine)
        list(APPEND _errors "engine module ${m} depends on game module ${_d}")
      endif()
    endforeach()
    file(GLOB _files "${CMAKE_SOURCE_DIR}/src/${_rel}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${_rel}/*.h")
    foreach(_f ${_files})
      file(STRINGS "${_f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
      foreach(_l ${_lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${_l}")
        _nb_owner("${_inc}" _owner)
        if(_owner AND NOT _owner STREQUAL m AND NOT _owner IN_LIST _reach AND NOT "${m}>${_owner}" IN_LIST NB_WALL_EXEMPT)
          file(RELATIVE_PATH _shown "${CMAKE_SOURCE_DIR}" "${_f}")
          list(APPEND _errors "${_shown} includes \"${_inc}\" of ${_owner}, which ${m} does not depend on")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(_errors)
    string(REPLACE ";" "\n  " _msg "${_errors}")
    message(FATAL_ERROR "module wall:\n  ${_msg}")
  endif()
endfunction()
