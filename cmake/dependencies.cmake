# Every third-party library comes from Debian packages installed by scripts/deps.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(SQLite3 REQUIRED)
if(NB_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(NB_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# glm ships a config that names its target differently across versions.
if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
  target_include_directories(glm::glm INTERFACE ${GLM_INCLUDE_DIRS})
endif()

# Optional pieces each engine module looks up itself (Bullet, Recast, SDL2, OpenAL, FFmpeg)
# live in cmake/find_*.cmake next to this file, included from the module that needs them.
file(GLOB _nb_find_modules "${CMAKE_CURRENT_LIST_DIR}/find_*.cmake")
foreach(_m ${_nb_find_modules})
  include(${_m})
endforeach()
