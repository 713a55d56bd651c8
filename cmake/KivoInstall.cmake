# Install layout (GNUInstallDirs): the two programs, the sample files under share/kivo, and for the
# window its desktop entry, icons, AppStream metainfo and the launcher that the desktop entry runs.

set(KIVO_APP_ID io.github.kivo.Kivo)
set(KIVO_SAMPLE_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/kivo)
set(KIVO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KIVO_MAN1_INSTALL_DIR ${CMAKE_INSTALL_MANDIR}/man1)

install(TARGETS kivo-translate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/kivo.dic ${PROJECT_SOURCE_DIR}/data/kivo.dat
        DESTINATION ${KIVO_SAMPLE_INSTALL_DIR})

function(kivo_install_man_page name)
    configure_file(${KIVO_PACKAGING_DIR}/${name}.1.in ${PROJECT_BINARY_DIR}/packaging/${name}.1 @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/${name}.1 DESTINATION ${KIVO_MAN1_INSTALL_DIR})
endfunction()

kivo_install_man_page(kivo-translate)
install(FILES ${KIVO_PACKAGING_DIR}/kivo.dic.5.in DESTINATION ${CMAKE_INSTALL_MANDIR}/man5 RENAME kivo.dic.5)

# The rest belongs to the window, which is built only with KIVO_BUILD_UI.
if(NOT TARGET kivo)
    return()
endif()

install(TARGETS kivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
kivo_install_man_page(kivo)

# The launcher finds the sample files relative to its own folder, so the installed tree can move.
file(RELATIVE_PATH KIVO_SAMPLE_DIR_FROM_BINDIR
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/kivo)
configure_file(${KIVO_PACKAGING_DIR}/kivo-launcher.in ${PROJECT_BINARY_DIR}/packaging/kivo-launcher
               @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/kivo-launcher DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${KIVO_PACKAGING_DIR}/${KIVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KIVO_PACKAGING_DIR}/${KIVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(KIVO_ICON_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/src/ui/images/kivo-icon.png
        DESTINATION ${KIVO_ICON_INSTALL_DIR}/32x32/apps RENAME ${KIVO_APP_ID}.png)
install(FILES ${KIVO_PACKAGING_DIR}/icons/kivo-icon-48.png
        DESTINATION ${KIVO_ICON_INSTALL_DIR}/48x48/apps RENAME ${KIVO_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/src/ui/images/kivo-icon.svg
        DESTINATION ${KIVO_ICON_INSTALL_DIR}/scalable/apps RENAME ${KIVO_APP_ID}.svg)
