# Android (arm64-v8a, API 24+) through the NDK's own toolchain file:
#   cmake -B build/android -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/android-arm64.cmake \
#         -DNB_ANDROID_DEPS=/path/to/android-prefix
# NB_ANDROID_DEPS is a prefix holding the dependencies built for the same ABI (SDL2, OpenAL
# Soft, Bullet, Recast/Detour, FFmpeg, SQLite, libsndfile, libepoxy or plain GLESv3, fmt,
# nlohmann-json, glm, stb). docs/android.md describes the whole build.
if(NOT DEFINED ENV{ANDROID_NDK_HOME} AND NOT DEFINED ANDROID_NDK)
  message(FATAL_ERROR "Set ANDROID_NDK_HOME (or -DANDROID_NDK=...) to the Android NDK (r25 or later)")
endif()
if(NOT DEFINED ANDROID_NDK)
  set(ANDROID_NDK "$ENV{ANDROID_NDK_HOME}")
endif()
set(ANDROID_ABI "arm64-v8a" CACHE STRING "Android ABI")
set(ANDROID_PLATFORM "android-24" CACHE STRING "Lowest Android API level")
set(ANDROID_STL "c++_shared" CACHE STRING "C++ runtime, shared with SDL's own library")
include("${ANDROID_NDK}/build/cmake/android.toolchain.cmake")

# Dependencies come from the prefix only, never from the build machine.
if(NB_ANDROID_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${NB_ANDROID_DEPS}")
  list(APPEND CMAKE_PREFIX_PATH "${NB_ANDROID_DEPS}")
endif()
set(NB_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(NB_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(NB_BUILD_TOOLS OFF CACHE BOOL "" FORCE)
