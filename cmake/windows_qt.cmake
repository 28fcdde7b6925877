# A Windows cross-build takes its Qt from the static build that scripts/build-qt-windows makes; that Qt's code
# generators (moc, uic, rcc) are the host's own Qt's, of the same version.
# A Qt folder named for a build without the window is a window wanted and silently left out, as when a build folder
# keeps HOARVALE_GUI=OFF from an earlier configure: that stops here rather than build and pack no Kestrune.exe.
if(NOT HOARVALE_GUI AND WIN32 AND CMAKE_CROSSCOMPILING AND HOARVALE_WINDOWS_QT_DIR)
  message(FATAL_ERROR "A static Qt for Windows is named (HOARVALE_WINDOWS_QT_DIR=${HOARVALE_WINDOWS_QT_DIR}) but "
    "the window is off (HOARVALE_GUI=OFF, which a build folder keeps from an earlier configure): configure with "
    "-DHOARVALE_GUI=ON to build the window with that Qt, or with -DHOARVALE_WINDOWS_QT_DIR= to build the command "
    "line alone.")
endif()
if(HOARVALE_GUI AND WIN32 AND CMAKE_CROSSCOMPILING)
  set(HOARVALE_WINDOWS_QT_DIR "" CACHE PATH "The static Qt for Windows that scripts/build-qt-windows installs")
  if(NOT EXISTS "${HOARVALE_WINDOWS_QT_DIR}/lib/cmake/Qt6/Qt6Config.cmake")
    message(FATAL_ERROR "The window of a Windows build needs the static Qt for Windows that scripts/build-qt-windows "
      "makes; name its folder with -DHOARVALE_WINDOWS_QT_DIR (it was '${HOARVALE_WINDOWS_QT_DIR}'), or configure "
      "with -DHOARVALE_GUI=OFF to build the command line alone.")
  endif()
  # Qt's own qt.toolchain.cmake would set these two, but it chain-loads the toolchain file Qt was built with, by
  # the path of whichever checkout built it, and it must be a build's toolchain file from its first configure. Set
  # here, one toolchain file serves Windows builds with the window and without it.
  list(PREPEND CMAKE_FIND_ROOT_PATH ${HOARVALE_WINDOWS_QT_DIR})
  set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose code generators a cross-build runs")
endif()
if(HOARVALE_GUI)
  find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets)
endif()
# A program linked with a static Qt carries the platform plugins it may start on: the Windows one it shows its
# windows with and the offscreen one its tests run on. A shared Qt loads them at run time instead.
function(hoarvale_static_qt_plugins target)
  get_target_property(qt_type Qt6::Core TYPE)
  if(WIN32 AND qt_type STREQUAL "STATIC_LIBRARY")
    qt_import_plugins(${target} INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QOffscreenIntegrationPlugin)
  endif()
endfunction()
