# Bullet 3 (single precision) for nb_physics, as the imported target nb::bullet. Debian's
# BulletConfig.cmake only sets variables, so the target is assembled here; the headers come in
# as SYSTEM includes so their warnings never fail our build.
find_path(NB_BULLET_INCLUDE_DIR btBulletDynamicsCommon.h PATH_SUFFIXES bullet)
find_library(NB_BULLET_DYNAMICS BulletDynamics)
find_library(NB_BULLET_COLLISION BulletCollision)
find_library(NB_BULLET_LINEARMATH LinearMath)

if(NB_BULLET_INCLUDE_DIR AND NB_BULLET_DYNAMICS AND NB_BULLET_COLLISION AND NB_BULLET_LINEARMATH
   AND NOT TARGET nb::bullet)
  add_library(nb::bullet INTERFACE IMPORTED)
  target_include_directories(nb::bullet SYSTEM INTERFACE ${NB_BULLET_INCLUDE_DIR})
  # Link order matters for static archives: dynamics needs collision needs linear math.
  target_link_libraries(nb::bullet INTERFACE
    ${NB_BULLET_DYNAMICS} ${NB_BULLET_COLLISION} ${NB_BULLET_LINEARMATH})
endif()
