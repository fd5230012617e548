# The Debian package (cpack -G DEB from a build tree) and the files a
# package's documentation folder must hold: the copyright file in Debian's
# machine-readable form and the changelog, both compressed where Debian
# expects it. `cmake --install` lays out the same tree.

find_program(VEXLAR_GZIP gzip REQUIRED)
set(_vx_debian ${PROJECT_SOURCE_DIR}/resources/debian)
set(_vx_debian_out ${PROJECT_BINARY_DIR}/debian)

configure_file(${_vx_debian}/copyright.in ${_vx_debian_out}/copyright @ONLY)
configure_file(${_vx_debian}/changelog.in ${_vx_debian_out}/changelog @ONLY)
# -n leaves the time and name out of the header, so the same changelog gives
# the same bytes on every build.
execute_process(COMMAND ${VEXLAR_GZIP} -9nf ${_vx_debian_out}/changelog
                COMMAND_ERROR_IS_FATAL ANY)

# The changelog's newest entry names the version it describes; a version
# record bumped without a changelog entry would ship a package whose history
# contradicts it.
file(STRINGS ${_vx_debian}/changelog.in _vx_changelog_head LIMIT_COUNT 1)
if(NOT _vx_changelog_head MATCHES "^vexlar \\(${PROJECT_VERSION}\\) ")
  message(WARNING "resources/debian/changelog.in has no entry for version ${PROJECT_VERSION}")
endif()

# README.Debian says how to put Vexlar into XScreenSaver's list, which no
# package can do for its users.
install(FILES ${_vx_debian_out}/copyright ${_vx_debian_out}/changelog.gz ${_vx_debian}/README.Debian
        DESTINATION share/doc/vexlar)

set(CPACK_PACKAGE_NAME vexlar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vexlar developers")
# The summary stands after the package name in every package list, so it
# does not repeat the name.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sprite-animation screen saver for X11 and Wayland")
file(READ ${_vx_debian}/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
# CPack writes the description into its configuration file as it is: a
# double quote would end it there.
if(CPACK_DEBIAN_PACKAGE_DESCRIPTION MATCHES "\"")
  message(FATAL_ERROR "resources/debian/description: no double quotes, please (use single ones)")
endif()
set(CPACK_PACKAGE_CONTACT "${VEXLAR_SUPPORT_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Vexlar developers <${VEXLAR_SUPPORT_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What shlibdeps cannot see: Qt opens the X display through its xcb platform
# plugin, pictures of the forms our own are not are read by gdk-pixbuf,
# loaded when one is met, and the synthesiser needs a General MIDI soundfont
# at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libgdk-pixbuf-2.0-0, timgm6mb-soundfont | fluid-soundfont-gm")
# The message is set in Arial's metrics; without a metric-compatible font
# another one stands in and the text runs wider.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-urw-base35 | fonts-liberation2")
# The idle runners and screen-saver frameworks that start Vexlar.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, xsecurelock, xss-lock, xautolock")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Directories in the package are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
