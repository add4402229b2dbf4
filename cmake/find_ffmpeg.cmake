# FFmpeg's demuxer, decoders, scaler and resampler for nb_video, as the imported target
# nb::ffmpeg (headers as SYSTEM includes).
pkg_check_modules(NB_FFMPEG QUIET IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)

if(NB_FFMPEG_FOUND AND NOT TARGET nb::ffmpeg)
  add_library(nb::ffmpeg INTERFACE IMPORTED)
  target_link_libraries(nb::ffmpeg INTERFACE PkgConfig::NB_FFMPEG)
endif()
