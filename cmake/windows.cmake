# The Windows build's program file and packages, once the vexlar target
# (vexlar.scr) exists: the icon and version resource, the install layout,
# and CPack's installer and zip.
#
#   cpack -G NSIS   vexlar-<version>-setup.exe: vexlar.scr into the system
#                   folder, where the Screen Saver settings list savers, its
#                   data into Program Files\Vexlar (or the folder the user
#                   chooses, which it records for the saver), and an entry in
#                   the system's list of programs whose uninstaller removes
#                   all it wrote
#   cpack -G ZIP    vexlar-<version>-win64.zip: vexlar.scr with its data,
#                   the README and the licence beside it, for those who copy
#                   it by hand

# --- The resource: icon, version record, the name the settings list --------

enable_language(RC)

# Company and copyright come from the package's copyright record, the first
# "Copyright:" line: "<years> <holder>".
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/debian/copyright.in _vx_copyright
     REGEX "^Copyright: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: *" "" VEXLAR_RC_COPYRIGHT "${_vx_copyright}")
string(REGEX REPLACE "^[-0-9, ]+ " "" VEXLAR_RC_COMPANY "${VEXLAR_RC_COPYRIGHT}")
if(VEXLAR_RC_COPYRIGHT STREQUAL "" OR VEXLAR_RC_COMPANY STREQUAL VEXLAR_RC_COPYRIGHT)
  message(FATAL_ERROR "resources/debian/copyright.in has no \"Copyright: <years> <holder>\" line")
endif()

set(VEXLAR_RC_PRODUCT "${VEXLAR_RECORD_product}")
set(VEXLAR_RC_NAME "${VEXLAR_RECORD_name}")
set(VEXLAR_RC_VERSION "${VEXLAR_RECORD_version}")
if(NOT VEXLAR_RC_PRODUCT MATCHES "^SCRNSAVE: *(.+)$" OR NOT CMAKE_MATCH_1 STREQUAL VEXLAR_RC_NAME)
  message(FATAL_ERROR "resources/version.txt: the product must be \"SCRNSAVE: <name>\"; "
                      "the settings list the saver by the text after it")
endif()
# The numeric version has four parts, missing ones 0; "1.00" is 1,0,0,0
# (leading zeros dropped: the resource compiler would read 08 as a bad
# octal number).
set(VEXLAR_RC_VERSION_NUMBERS "")
foreach(_part MAJOR MINOR PATCH TWEAK)
  set(_number "${PROJECT_VERSION_${_part}}")
  string(REGEX REPLACE "^0+([0-9])" "\\1" _number "${_number}")
  if(_number STREQUAL "")
    set(_number 0)
  endif()
  list(APPEND VEXLAR_RC_VERSION_NUMBERS ${_number})
endforeach()
list(JOIN VEXLAR_RC_VERSION_NUMBERS "," VEXLAR_RC_VERSION_NUMBERS)

# The icon is drawn by the art generator with the rest of the data, which
# arrives in the data folder only while the build runs. The resource takes a
# copy made by a rule of its own, so that the build knows where the file
# comes from, and a changed icon (only a changed one: the copy keeps its
# time otherwise) rebuilds the resource.
set(VEXLAR_RC_ICON ${PROJECT_BINARY_DIR}/vexlar.ico)
add_custom_target(vexlar_icon
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VEXLAR_DATA_DIR}/vexlar.ico ${VEXLAR_RC_ICON}
  BYPRODUCTS ${VEXLAR_RC_ICON}
  VERBATIM)
add_dependencies(vexlar_icon vexlar_data)
add_dependencies(vexlar vexlar_icon)
set(_vx_rc ${PROJECT_BINARY_DIR}/vexlar.rc)
configure_file(${PROJECT_SOURCE_DIR}/resources/win32/vexlar.rc.in ${_vx_rc} @ONLY)
set_source_files_properties(${_vx_rc} PROPERTIES OBJECT_DEPENDS
  "${VEXLAR_RC_ICON};${PROJECT_SOURCE_DIR}/resources/win32/vexlar.manifest")
target_sources(vexlar PRIVATE ${_vx_rc})

# --- Install layout: the program and its data side by side ------------------

# The program looks for its data beside itself first, so an installed tree
# (and the zip) is one flat folder. The NSIS installer then moves the
# program into the system folder (below).
install(TARGETS vexlar RUNTIME DESTINATION .)
install(DIRECTORY ${VEXLAR_DATA_DIR}/ DESTINATION .
        FILES_MATCHING PATTERN "*.bmp" PATTERN "*.Mid" PATTERN "*.png")
# A short text for Windows users beside them (the project's README is for
# Linux and for developers), and the licence, both as .txt files with
# Windows line breaks, which Windows opens with a double click.
configure_file(${PROJECT_SOURCE_DIR}/resources/win32/README.txt.in
               ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE WIN32)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt
               @ONLY NEWLINE_STYLE WIN32)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

# --- Packages ----------------------------------------------------------------

set(CPACK_PACKAGE_NAME ${VEXLAR_RECORD_name})
set(CPACK_PACKAGE_VERSION ${VEXLAR_RECORD_version})
set(CPACK_PACKAGE_VENDOR "${VEXLAR_RC_COMPANY}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sprite-animation screen saver")
set(CPACK_PACKAGE_CONTACT "${VEXLAR_SUPPORT_ADDRESS}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${VEXLAR_RECORD_name})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${VEXLAR_RECORD_name})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Values reach the installer script as written here, quotes and all.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR NSIS ZIP)
# The file names differ per generator: the installer is "-setup.exe", the
# zip "-win64.zip". CPack reads this file once per generator it runs.
set(CPACK_PACKAGE_FILE_NAME vexlar-${VEXLAR_RECORD_version}-win64)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackFileNames.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [=[
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "vexlar-@VEXLAR_RECORD_version@-setup")
endif()
]=])

# NSIS. The installer is built as a 64-bit program, like the saver it
# installs: a 32-bit installer's view of the system folder is redirected to
# the 32-bit one (SysWOW64), where the Screen Saver settings do not look,
# its Program Files is the (x86) one, and its entry lands in the 32-bit view
# of the programs list; and Wine without its 32-bit half cannot run it at
# all. x64.nsh's switch around the copy keeps $SYSDIR the real system folder
# should the installer ever be built for x86 again.
set(CPACK_NSIS_PACKAGE_NAME ${VEXLAR_RECORD_name})
set(CPACK_NSIS_DISPLAY_NAME "${VEXLAR_RECORD_name} screen saver")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${VEXLAR_RC_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VEXLAR_RC_ICON})
set(CPACK_NSIS_CONTACT "${VEXLAR_SUPPORT_ADDRESS}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_DEFINES "Target amd64-unicode\n!include x64.nsh")
# The program goes where the settings list savers; a file that cannot be
# replaced (a saver of this name running) stops the installer with a
# message instead of leaving the old one in place unnoticed. The entry in
# the list of programs shows the program's own icon and records the folder
# of the data, where the saver looks for it.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  ${DisableX64FSRedirection}
  ClearErrors
  CopyFiles /SILENT "$INSTDIR\vexlar.scr" "$SYSDIR"
  ${EnableX64FSRedirection}
  IfErrors 0 vexlar_copied
    MessageBox MB_OK|MB_ICONSTOP "Cannot write $SYSDIR\vexlar.scr." /SD IDOK
    Abort
  vexlar_copied:
  Delete "$INSTDIR\vexlar.scr"
  WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\@KEY@" "DisplayIcon" "$SYSDIR\vexlar.scr"
  WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\@KEY@" "InstallLocation" "$INSTDIR"
]=])
string(REPLACE "@KEY@" "${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}" CPACK_NSIS_EXTRA_INSTALL_COMMANDS
       "${CPACK_NSIS_EXTRA_INSTALL_COMMANDS}")
# CPack's installer keeps the install folder and the start menu folder
# under Software\<vendor>\<key>, and its uninstaller removes that key but
# not the vendor's key above it. Both go here, the vendor's only when no
# other program of the vendor's keeps its own key there. (The uninstaller
# still finds the start menu folder: it is recorded in the program's entry
# too.) The user's settings file is the user's and stays.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  ${DisableX64FSRedirection}
  Delete "$SYSDIR\vexlar.scr"
  ${EnableX64FSRedirection}
  DeleteRegKey SHCTX "Software\@VENDOR@\@KEY@"
  DeleteRegKey /ifempty SHCTX "Software\@VENDOR@"
]=])
string(REPLACE "@KEY@" "${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}" CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
       "${CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS}")
string(REPLACE "@VENDOR@" "${CPACK_PACKAGE_VENDOR}" CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
       "${CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS}")

include(CPack)
