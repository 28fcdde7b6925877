# Windows programs built on Linux run under Wine, in a prefix of this build's own: never the user's, and made once
# (by the wine_prefix target) before any program runs in it. Every run, test discovery included, goes through it.
set(HOARVALE_UNDER_WINE OFF)
if(HOARVALE_TESTS AND WIN32 AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The tests of a Windows build made here run under Wine, which was not found. Install it "
    "(scripts/bootstrap test) or configure with -DBUILD_TESTING=OFF to build without the tests.")
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(HOARVALE_UNDER_WINE ON)
  set(HOARVALE_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
  # No debug chatter; no offer to install Mono or Gecko, which nothing here needs.
  set(HOARVALE_WINE_ENVIRONMENT WINEPREFIX=${HOARVALE_WINE_PREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
  set(HOARVALE_WINE ${CMAKE_CROSSCOMPILING_EMULATOR})
  # Every run goes through cmake/wine-run.sh, so that what Wine starts lazily on a program's behalf never holds the
  # pipe that CTest, the build or a test script reads the program's output from.
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env ${HOARVALE_WINE_ENVIRONMENT} ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${HOARVALE_WINE})
  add_custom_command(OUTPUT ${HOARVALE_WINE_PREFIX}/system.reg
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
    COMMENT "Making the Wine prefix")
  add_custom_target(wine_prefix ALL DEPENDS ${HOARVALE_WINE_PREFIX}/system.reg)
endif()
