# `cmake --install` and the .deb (scripts/package). The layout under the prefix:
#   bin/tankfoundry
#   share/tankfoundry/assets/...             the game's data (read-only)
#   share/tankfoundry/GlyphAtlas.bin         the prepared glyphs of the game's texts
#   share/applications/com.quavel.tankfoundry.desktop
#   share/metainfo/com.quavel.tankfoundry.metainfo.xml
#   share/icons/hicolor/NxN/apps/com.quavel.tankfoundry.png
#   share/doc/tankfoundry/                   LICENSE, third-party notices, copyright
# The binary finds share/tankfoundry from its own path (platform/resources), so the
# prefix can be anything and nothing of the build or source tree is baked in.
include(GNUInstallDirs)

set(TF_APP_ID com.quavel.tankfoundry)
set(TF_DATA_DEST ${CMAKE_INSTALL_DATADIR}/tankfoundry)

install(TARGETS tankfoundry RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION ${TF_DATA_DEST})
install(FILES ${CMAKE_BINARY_DIR}/GlyphAtlas.bin DESTINATION ${TF_DATA_DEST})

install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${TF_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/dist/linux/${TF_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/dist/${TF_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TF_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/Icons/tankfoundry-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${TF_APP_ID}.png)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/assets/Legal/ThirdPartyNotices.txt
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tankfoundry)
# Debian looks for the licences in /usr/share/doc/<package>/copyright.
install(FILES ${CMAKE_SOURCE_DIR}/assets/Legal/ThirdPartyNotices.txt
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tankfoundry RENAME copyright)

# ---- the .deb (cpack -G DEB, run by scripts/package) ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tankfoundry)
set(CPACK_PACKAGE_VENDOR "The Tank Foundry developers")
set(CPACK_PACKAGE_CONTACT "The Tank Foundry developers <tankfoundry@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Merge tank parts, forge a tank and win arena battles")
set(CPACK_PACKAGE_DESCRIPTION
  "A casual 3D game: merge equal tank parts on a grid, equip them in a four-slot\n forge and fight AI tanks in arena battles.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tankfoundry)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/tankfoundry")
# The libraries the binary links come from dpkg-shlibdeps. What it cannot see is
# declared here: libcurl is opened at run time (platform/web/CurlLibrary.cpp) for the
# usage records; the fonts are found through fontconfig; libglvnd's GLES and EGL need
# Mesa's EGL vendor and drivers to draw at all (in a window or offscreen).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4, fonts-dejavu-core, fonts-wqy-microhei, libegl-mesa0, libgl1-mesa-dri")
include(CPack)
