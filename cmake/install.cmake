# Installation and the Debian package.
#
#   cmake --install BUILD [--prefix DIR]   (make install [PREFIX=DIR])
#   cmake -DMANIFEST=BUILD/install_manifest.txt -P cmake/uninstall.cmake
#                                           (make uninstall, target uninstall)
#   cpack -G DEB                            (make deb, in BUILD)
#
# The prefix is only known when the install runs (cmake --install --prefix
# overrides the configured one), so everything that names it — the desktop
# entry and the manual pages — is written then, by cmake/install_steps.cmake.  Every rule is in
# the component "shpview": an install of that component alone (as the
# integration test does) keeps its own manifest and leaves the one of a
# full install alone.  Programs that are not part of this build are left
# out, with their manual pages.

include(GNUInstallDirs)

set(SHP_PROGRAMS shpview shprender shpcheck shpdump pcxinfo shpexport shptex shpimport)
set(SHP_DEMO_SOURCE ${CMAKE_BINARY_DIR}/demo/scene)
set(SHP_DEMO_DEST ${CMAKE_INSTALL_DATADIR}/shpview/demo)
set(SHP_DESKTOP_DEST ${CMAKE_INSTALL_DATADIR}/applications)
set(SHP_ICON_SIZES 32 48 64 128 256)
set(SHP_ICON_FRAME 30 CACHE STRING "Frame of the demo scene the application icon shows")

# Pictures the README shows (checked again at every build).
file(GLOB SHP_DOC_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.gif ${PROJECT_SOURCE_DIR}/docs/*.png)
# The guides the README links to (the scene format among them).
file(GLOB SHP_DOC_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)

# The targets that generate the demo scene, whatever they are called.
get_property(SHP_DEMO_TARGETS DIRECTORY ${PROJECT_SOURCE_DIR}/demo PROPERTY BUILDSYSTEM_TARGETS)

# Manual pages: roff kept next to each program.  Their examples name the
# installed demo, so the pages are filled in when the install runs, for its
# prefix (cmake/install_steps.cmake); build/man holds them as configured, to
# read in the tree (man -l build/man/shpview.1).
set(SHP_MAN_SOURCES)
foreach(prog IN LISTS SHP_PROGRAMS)
  if(NOT TARGET ${prog})
    continue()
  endif()
  if(prog STREQUAL "shpview")
    set(source ${PROJECT_SOURCE_DIR}/driver/${prog}.1)
  elseif(EXISTS ${PROJECT_SOURCE_DIR}/tools/${prog}/${prog}.1)
    set(source ${PROJECT_SOURCE_DIR}/tools/${prog}/${prog}.1)
  else()
    set(source ${PROJECT_SOURCE_DIR}/tools/${prog}.1)
  endif()
  string(REPLACE "-" "\\-" SHP_DEMO_DIR ${CMAKE_INSTALL_FULL_DATADIR}/shpview/demo)
  string(REPLACE "-" "\\-" SHP_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
  configure_file(${source} ${CMAKE_BINARY_DIR}/man/${prog}.1 @ONLY)
  list(APPEND SHP_MAN_SOURCES ${source})
  list(APPEND SHP_INSTALLED_PROGRAMS ${prog})
endforeach()

# The application icon: one frame of the demo rendered by shprender,
# enlarged with the 4:3 correction, cropped to a square and scaled.  Without
# a generated demo (no targets in demo/) there is nothing to render.
set(SHP_ICONS)
if(TARGET shprender AND SHP_DEMO_TARGETS)
  add_executable(make_icon ${PROJECT_SOURCE_DIR}/packaging/make_icon.cpp)
  target_link_libraries(make_icon PRIVATE PNG::PNG)
  set(frame_dir ${CMAKE_BINARY_DIR}/packaging/frame)
  string(REGEX REPLACE "^0*([0-9]+)$" "\\1" frame "${SHP_ICON_FRAME}")
  string(LENGTH "${frame}" digits)
  if(digits LESS 5)
    math(EXPR pad "5 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    set(frame_name "frame-${zeros}${frame}.png")
  else()
    set(frame_name "frame-${frame}.png")
  endif()
  set(icon_args)
  foreach(size IN LISTS SHP_ICON_SIZES)
    set(icon ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/apps/shpview.png)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/apps)
    list(APPEND icon_args ${size} ${icon})
    list(APPEND SHP_ICONS ${icon})
  endforeach()
  add_custom_command(OUTPUT ${SHP_ICONS}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${frame_dir}
                     COMMAND shprender --scale 4 --start ${frame} --frames 1 --out ${frame_dir} ${SHP_DEMO_SOURCE}
                     COMMAND make_icon ${frame_dir}/${frame_name} ${icon_args}
                     DEPENDS shprender make_icon ${SHP_DEMO_TARGETS}
                     COMMENT "Rendering the application icon from the demo scene"
                     VERBATIM)
endif()
add_custom_target(icons ALL DEPENDS ${SHP_ICONS})

# The maintainer the package names: given with -DSHPVIEW_MAINTAINER (or
# `make deb MAINTAINER=...`); by default the one Debian's own tools take,
# DEBFULLNAME and DEBEMAIL, where both are set.
if(NOT "$ENV{DEBEMAIL}" STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
  set(SHP_DEFAULT_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(SHP_DEFAULT_MAINTAINER "The shpview authors <shpview@example.org>")
endif()
set(SHPVIEW_MAINTAINER "${SHP_DEFAULT_MAINTAINER}" CACHE STRING
    "Maintainer named in the Debian package: \"Name <address>\"")
if(NOT SHPVIEW_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "SHPVIEW_MAINTAINER must read \"Name <address>\", not \"${SHPVIEW_MAINTAINER}\"")
endif()

# The integration test installs the build: everything must be built first.
if(TARGET integration_tests)
  add_dependencies(integration_tests icons ${SHP_DEMO_TARGETS})
  target_compile_definitions(integration_tests PRIVATE
    SHP_CMAKE_COMMAND="${CMAKE_COMMAND}"
    SHP_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
    SHP_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SHP_MAINTAINER="${SHPVIEW_MAINTAINER}")
endif()

# --- install rules, in this order ------------------------------------------

# First: note which of the directories the install is about to fill do not
# exist yet; they go into the manifest so that uninstalling removes them
# when they are empty again, and nothing that was there before.
set(SHP_INSTALL_DIRS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_DOCDIR}
                     ${SHP_DESKTOP_DEST} ${SHP_DEMO_DEST})
if(SHP_DOC_PICTURES OR SHP_DOC_PAGES)
  list(APPEND SHP_INSTALL_DIRS ${CMAKE_INSTALL_DOCDIR}/docs)
endif()
if(SHP_ICONS)
  foreach(size IN LISTS SHP_ICON_SIZES)
    list(APPEND SHP_INSTALL_DIRS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/install_steps.cmake\")
shp_record_new_directories(\"${SHP_INSTALL_DIRS}\" \"${SHP_DEMO_SOURCE}\" \"${SHP_DEMO_DEST}\"
  \"${CMAKE_BINARY_DIR}\")"
        COMPONENT shpview)

foreach(prog IN LISTS SHP_INSTALLED_PROGRAMS)
  install(TARGETS ${prog} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT shpview)
endforeach()
install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/install_steps.cmake\")
shp_install_manual_pages(\"${SHP_MAN_SOURCES}\" \"${CMAKE_INSTALL_MANDIR}/man1\" \"${PROJECT_VERSION}\"
  \"${SHP_DEMO_DEST}\" \"${CMAKE_INSTALL_DOCDIR}\" \"${CMAKE_BINARY_DIR}/man/installed\")"
        COMPONENT shpview)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT shpview)
# The README's guides and pictures, where its links point.
if(SHP_DOC_PICTURES OR SHP_DOC_PAGES)
  install(FILES ${SHP_DOC_PAGES} ${SHP_DOC_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT shpview)
endif()

# The demo scene as generated; screenshots the viewer saved there (F12) stay.
install(DIRECTORY ${SHP_DEMO_SOURCE}/ DESTINATION ${SHP_DEMO_DEST} COMPONENT shpview
        PATTERN "shpview-*.png" EXCLUDE)

if(SHP_ICONS)
  foreach(size IN LISTS SHP_ICON_SIZES)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/apps/shpview.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT shpview)
  endforeach()
endif()

install(CODE "include(\"${PROJECT_SOURCE_DIR}/cmake/install_steps.cmake\")
shp_install_desktop_entry(\"${PROJECT_SOURCE_DIR}/packaging/shpview.desktop\"
  \"${SHP_DESKTOP_DEST}\" \"${CMAKE_INSTALL_BINDIR}/shpview\" \"${SHP_DEMO_DEST}\")"
        COMPONENT shpview)

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the last install from this build put in place"
  VERBATIM)

# --- the Debian package -----------------------------------------------------


# What only the package installs (component "debian", left out of a plain
# install): the copyright file in Debian's machine-readable format, its
# licence text taken from LICENSE, and the changelog Debian asks for.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE SHP_LICENSE_LINES)
set(SHP_LICENSE_TEXT "")
set(SHP_LICENSE_COPYRIGHT "")
foreach(line IN LISTS SHP_LICENSE_LINES)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(SHP_LICENSE_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(NOT SHP_LICENSE_COPYRIGHT STREQUAL "")
    if(line STREQUAL "")
      string(APPEND SHP_LICENSE_TEXT "\n .")
    else()
      string(APPEND SHP_LICENSE_TEXT "\n ${line}")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^(\n \\.)*\n" "" SHP_LICENSE_TEXT "${SHP_LICENSE_TEXT}")
set(SHP_DEBIAN_DIR ${CMAKE_BINARY_DIR}/packaging/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${SHP_DEBIAN_DIR}/copyright @ONLY)
# The changelog's date is the build's (SOURCE_DATE_EPOCH when set).
string(TIMESTAMP SHP_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${SHP_DEBIAN_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${SHP_DEBIAN_DIR}/changelog.gz
                   COMMAND gzip -9 -n -k -f ${SHP_DEBIAN_DIR}/changelog
                   DEPENDS ${SHP_DEBIAN_DIR}/changelog
                   COMMENT "Compressing the package's changelog"
                   VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${SHP_DEBIAN_DIR}/changelog.gz)
install(FILES ${SHP_DEBIAN_DIR}/copyright ${SHP_DEBIAN_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)


set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shpview)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SHPVIEW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time viewer for 320x200, 256-colour 3D scene files")
set(CPACK_PACKAGE_DESCRIPTION
"shpview reads a keyword-structured scene description (SCENE.SHP) with
vertices, texture-mapped quads, sub-objects and pixel cylinders, takes its
textures and palette from PCX pictures and shows the scene turning in a
window.  shprender writes the same frames as PNG, GIF or raw files,
shpexport the scene as glTF 2.0 or OBJ;
shpcheck, shpdump and pcxinfo help people who write scenes.
A demo scene is included.")
# The package's install runs with DESTDIR set and the real prefix, so that
# what is written at install time (the desktop entry) names /usr; it installs
# the component, so that its manifest is not the one of `make install`.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};shpview;/"
                                 "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# shprender --video makes MP4 and WebM files with the ffmpeg program.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
