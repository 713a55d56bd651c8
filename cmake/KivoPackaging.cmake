# Debian packages built by `cpack -G DEB` in the build folder, one per install component
# (cmake/KivoInstall.cmake), installing under /usr:
#   kivo-translate_<version>_<arch>.deb  the command-line filter and the sample dictionary
#   kivo_<version>_<arch>.deb            the window; depends on kivo-translate
# The shared-library dependencies (C++ runtime, Qt 6) come from dpkg-shlibdeps. The maintainer and
# the homepage are set in cmake/KivoDistribution.cmake.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KIVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kivo-translate)
if(TARGET kivo)
    list(APPEND CPACK_COMPONENTS_ALL kivo)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE kivo)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KIVO_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(kivo_about "Kivo reads English text word by word, looks every word up in a small
comma-separated dictionary and strings the Japanese renderings together into
sentences by word class: a free translation meant for fun.")

set(CPACK_DEBIAN_KIVO-TRANSLATE_PACKAGE_NAME kivo-translate)
set(CPACK_DEBIAN_KIVO-TRANSLATE_DESCRIPTION "playful English to Japanese free translation filter
${kivo_about}
.
This package holds the command-line filter kivo-translate and the sample
dictionary.")

set(CPACK_DEBIAN_KIVO_PACKAGE_NAME kivo)
# The window's texts are Japanese.
set(CPACK_DEBIAN_KIVO_PACKAGE_DEPENDS
    "kivo-translate (= ${PROJECT_VERSION}), fonts-ipafont-gothic | fonts-noto-cjk")
# Qt's platform plugin for Wayland sessions, without which the window needs XWayland; and Qt's
# own texts in Japanese (the text boxes' context menus), without which they are English.
set(CPACK_DEBIAN_KIVO_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_KIVO_DESCRIPTION "playful English to Japanese free translation window
${kivo_about}
.
This package holds the window kivo with its desktop menu entry, which also
opens text files from the file manager.")

include(CPack)
