# Recast (navmesh build), Detour (queries) and DetourCrowd (agents) for nb_nav, as the imported
# target nb::recast. Debian's librecast-dev ships no CMake or pkg-config files: the headers live
# in /usr/include/recastnavigation and the libraries are found by name.
find_path(NB_RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
find_library(NB_RECAST_LIB Recast)
find_library(NB_DETOUR_LIB Detour)
find_library(NB_DETOUR_CROWD_LIB DetourCrowd)

if(NB_RECAST_INCLUDE_DIR AND NB_RECAST_LIB AND NB_DETOUR_LIB AND NB_DETOUR_CROWD_LIB
   AND NOT TARGET nb::recast)
  add_library(nb::recast INTERFACE IMPORTED)
  target_include_directories(nb::recast SYSTEM INTERFACE ${NB_RECAST_INCLUDE_DIR})
  target_link_libraries(nb::recast INTERFACE ${NB_DETOUR_CROWD_LIB} ${NB_DETOUR_LIB} ${NB_RECAST_LIB})
endif()
