# Installation in the usual places and a Debian package:
#   bin/nightblade, share/nightblade/ (the assets), share/applications/nightblade.desktop,
#   share/icons/hicolor/<size>/apps/nightblade.png
# The installed game finds its assets beside the binary (../share/nightblade), so the package
# can be relocated; the configured prefix is the fall-back.
include(GNUInstallDirs)

set(NB_INSTALL_ASSETS_DIR "${CMAKE_INSTALL_DATADIR}/nightblade")

install(TARGETS nightblade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${NB_INSTALL_ASSETS_DIR}
  PATTERN "README.md" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/nightblade.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/nightblade-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME nightblade.png)
endforeach()

set(CPACK_PACKAGE_NAME nightblade)
set(CPACK_PACKAGE_VENDOR "Corvex Games")
set(CPACK_PACKAGE_CONTACT "Corvex Games <studio@corvex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Third-person ninja action game")
set(CPACK_PACKAGE_DESCRIPTION "Steer a ninja through the story levels of a royal castle and its town, fight its guards with fists, sword, bow and throwing stars, and take on three dungeon challenges.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binary links come from dpkg-shlibdeps; what it opens at run time
# (GL and EGL through libepoxy, the DejaVu font) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package carries no debug info (the build tree keeps it).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
include(CPack)
