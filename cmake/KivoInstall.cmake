# Install layout (GNUInstallDirs) in two components, which are also the two Debian packages:
#   kivo-translate  the command-line filter, its manual page and the sample dictionary
#   kivo            the window, the sample settings file, its manual page, the desktop entry, the
#                   icons and the AppStream metainfo
# Both carry the licence (a DEP-5 copyright file) and the release notes (changelog.gz) in their
# documentation folder.

set(KIVO_APP_ID io.github.kivo.Kivo)
# The samples go into a folder of their own, share/kivo-samples. Not share/kivo: for the prefix
# ~/.local that is ~/.local/share/kivo, the folder in which earlier versions kept the user's own
# kivo.dic and kivo.dat, and installing must never touch a user's file. A user's folder always
# ends in /kivo, so no install at any prefix can write into one.
set(KIVO_SAMPLE_FOLDER_NAME kivo-samples)
set(KIVO_SAMPLE_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/${KIVO_SAMPLE_FOLDER_NAME})
# The programs find the samples relative to their own folder, so that an installed tree can move.
file(RELATIVE_PATH KIVO_DATA_DIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR})
target_compile_definitions(kivo_cli PRIVATE
    KIVO_DATA_DIR_FROM_BINDIR="${KIVO_DATA_DIR_FROM_BINDIR}"
    KIVO_SAMPLE_FOLDER_NAME="${KIVO_SAMPLE_FOLDER_NAME}")
set(KIVO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(KIVO_GENERATED_DIR ${PROJECT_BINARY_DIR}/packaging)
set(KIVO_MAN1_INSTALL_DIR ${CMAKE_INSTALL_MANDIR}/man1)

find_program(KIVO_GZIP gzip REQUIRED)

# Compressed as Debian wants it: best compression, no name or time stamp in the header.
function(kivo_gzip input output)
    execute_process(COMMAND ${KIVO_GZIP} -9 -n -c ${input} OUTPUT_FILE ${output}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip could not compress ${input}")
    endif()
endfunction()

function(kivo_install_man_page name section component)
    set(page ${KIVO_GENERATED_DIR}/${name}.${section})
    configure_file(${KIVO_PACKAGING_DIR}/${name}.${section}.in ${page} @ONLY)
    kivo_gzip(${page} ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${component})
endfunction()

configure_file(${KIVO_PACKAGING_DIR}/copyright.in ${KIVO_GENERATED_DIR}/copyright @ONLY)
kivo_gzip(${KIVO_PACKAGING_DIR}/changelog ${KIVO_GENERATED_DIR}/changelog.gz)
# CMake reruns the gzip above when the release notes change.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KIVO_PACKAGING_DIR}/changelog)

function(kivo_install_package_docs component)
    install(FILES ${KIVO_GENERATED_DIR}/copyright ${KIVO_GENERATED_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component} COMPONENT ${component})
endfunction()

install(TARGETS kivo-translate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kivo-translate)
install(FILES ${PROJECT_SOURCE_DIR}/data/kivo.dic DESTINATION ${KIVO_SAMPLE_INSTALL_DIR}
        COMPONENT kivo-translate)
kivo_install_man_page(kivo-translate 1 kivo-translate)
kivo_install_man_page(kivo.dic 5 kivo-translate)
kivo_install_package_docs(kivo-translate)
# The sample kivo.dic is Shift-JIS (CP932) on purpose: packaging/lintian-overrides says why.
install(FILES ${KIVO_PACKAGING_DIR}/lintian-overrides/kivo-translate
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT kivo-translate)

# The rest belongs to the window, which is built only with KIVO_BUILD_UI.
if(NOT TARGET kivo)
    return()
endif()

install(TARGETS kivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kivo)
install(FILES ${PROJECT_SOURCE_DIR}/data/kivo.dat DESTINATION ${KIVO_SAMPLE_INSTALL_DIR}
        COMPONENT kivo)
kivo_install_man_page(kivo 1 kivo)
kivo_install_package_docs(kivo)

install(FILES ${KIVO_PACKAGING_DIR}/${KIVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT kivo)
configure_file(${KIVO_PACKAGING_DIR}/${KIVO_APP_ID}.metainfo.xml.in
               ${KIVO_GENERATED_DIR}/${KIVO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KIVO_GENERATED_DIR}/${KIVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT kivo)

# The menu icons, rendered from the window's drawing at every size the icon theme looks for.
find_program(KIVO_RSVG_CONVERT rsvg-convert REQUIRED)
set(KIVO_ICON_DRAWING ${PROJECT_SOURCE_DIR}/src/ui/images/kivo-icon.svg)
set(KIVO_ICON_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(KIVO_ICON_SIZES 16 24 32 48 64 128 256)
set(icons)
foreach(size IN LISTS KIVO_ICON_SIZES)
    set(folder ${KIVO_GENERATED_DIR}/icons/${size}x${size})
    file(MAKE_DIRECTORY ${folder})
    add_custom_command(
        OUTPUT ${folder}/${KIVO_APP_ID}.png
        COMMAND ${KIVO_RSVG_CONVERT} --format=png --width=${size} --height=${size}
                --output=${folder}/${KIVO_APP_ID}.png ${KIVO_ICON_DRAWING}
        DEPENDS ${KIVO_ICON_DRAWING}
        COMMENT "Rendering the ${size}x${size} icon"
        VERBATIM)
    list(APPEND icons ${folder}/${KIVO_APP_ID}.png)
    install(FILES ${folder}/${KIVO_APP_ID}.png DESTINATION ${KIVO_ICON_INSTALL_DIR}/${size}x${size}/apps
            COMPONENT kivo)
endforeach()
add_custom_target(kivo-icons ALL DEPENDS ${icons})
install(FILES ${KIVO_ICON_DRAWING} DESTINATION ${KIVO_ICON_INSTALL_DIR}/scalable/apps
        RENAME ${KIVO_APP_ID}.svg COMPONENT kivo)
