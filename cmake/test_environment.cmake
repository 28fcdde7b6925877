# Every test runs with its home, its base-directory folders and its Wine prefix in this build folder: a net
# behind each test's own isolation, so that a test that forgets it still never meets the real user's files.
set(HOARVALE_TEST_HOME ${PROJECT_BINARY_DIR}/test-home)
set(HOARVALE_TEST_ENVIRONMENT
  HOME=${HOARVALE_TEST_HOME}/home
  XDG_CONFIG_HOME=${HOARVALE_TEST_HOME}/config
  XDG_CONFIG_DIRS=${HOARVALE_TEST_HOME}/xdg
  XDG_CACHE_HOME=${HOARVALE_TEST_HOME}/cache
  XDG_DATA_HOME=${HOARVALE_TEST_HOME}/data
  XDG_STATE_HOME=${HOARVALE_TEST_HOME}/state
  XDG_RUNTIME_DIR=${HOARVALE_TEST_HOME}/runtime
  WINEPREFIX=${HOARVALE_TEST_HOME}/wine)
foreach(folder home config xdg cache data state runtime wine)
  file(MAKE_DIRECTORY ${HOARVALE_TEST_HOME}/${folder})
endforeach()
# A runtime folder is private to its user, or programs refuse it.
file(CHMOD ${HOARVALE_TEST_HOME}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
if(HOARVALE_UNDER_WINE)
  # Windows programs run in the build's own prefix, made by the wine_prefix target.
  list(FILTER HOARVALE_TEST_ENVIRONMENT EXCLUDE REGEX "^WINEPREFIX=")
  list(APPEND HOARVALE_TEST_ENVIRONMENT ${HOARVALE_WINE_ENVIRONMENT})
endif()
