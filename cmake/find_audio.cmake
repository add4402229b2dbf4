# OpenAL Soft (mixing, output and the loopback device) and libsndfile (WAV/OGG decoding) for
# nb_audio, as imported targets nb::openal and nb::sndfile. Their headers come in as SYSTEM
# includes, so their warnings never fail our build.
find_package(OpenAL QUIET)
pkg_check_modules(NB_SNDFILE QUIET IMPORTED_TARGET sndfile)

if(OPENAL_FOUND AND NOT TARGET nb::openal)
  add_library(nb::openal INTERFACE IMPORTED)
  # OPENAL_INCLUDE_DIR is the AL/ folder itself: sources include "al.h", "alc.h", "alext.h".
  target_include_directories(nb::openal SYSTEM INTERFACE ${OPENAL_INCLUDE_DIR})
  target_link_libraries(nb::openal INTERFACE ${OPENAL_LIBRARY})
endif()

if(NB_SNDFILE_FOUND AND NOT TARGET nb::sndfile)
  add_library(nb::sndfile INTERFACE IMPORTED)
  target_link_libraries(nb::sndfile INTERFACE PkgConfig::NB_SNDFILE)
endif()
