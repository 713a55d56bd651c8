# Debian package built by `cpack -G DEB` in the build folder: kivo_<version>_<arch>.deb installing
# under /usr. The shared-library dependencies (Qt 6) come from dpkg-shlibdeps.

set(KIVO_PACKAGE_MAINTAINER "Kivo maintainers <kivo-maintainers@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KIVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kivo.github.io/)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "playful English to Japanese free translation
Kivo reads English text word by word, looks every word up in a small
comma-separated dictionary and strings the Japanese renderings together into
sentences by word class: a free translation meant for fun.
.
This package holds the window kivo with its desktop menu entry, the
command-line tool kivo-translate and a sample dictionary.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET kivo)
    # The window's texts are Japanese.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
