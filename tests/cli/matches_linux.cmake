# Runs the Linux build's hoarvale and the Windows build's hoarvale.exe (under Wine) on the same sample texture and
# fails unless the converted files are the same to the byte and the settings report the same numbers.
#   cmake -DLINUX_BIN=<Linux build>/bin -DWINDOWS_EXE=<hoarvale.exe> -DEMULATOR=<wine command, ;-list> -DWORK=<folder>
#         -P matches_linux.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/config ${WORK}/xdg ${WORK}/runtime ${WORK}/cache)
# The Linux program looks only into these folders, never into the user's.
set(linux_environment ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${WORK}/config XDG_CONFIG_DIRS=${WORK}/xdg
    XDG_RUNTIME_DIR=${WORK}/runtime XDG_CACHE_HOME=${WORK}/cache)

# Output goes to files, not pipes: Wine's background services, when the first program starts them, inherit that
# program's handles and would hold a pipe open long after the program ended.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE code OUTPUT_FILE ${WORK}/out.txt
                  ERROR_FILE ${WORK}/err.txt)
  file(READ ${WORK}/out.txt out)
  file(READ ${WORK}/err.txt err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nexited with ${code}: ${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(WRITE ${WORK}/list.txt "010203s1.bmp\n")
run(${LINUX_BIN}/make_samples list.txt .)

# Names relative to the working folder mean the same file to both programs.
foreach(conversion "winter;70" "fall;12" "winter;-5" "fall;-1000")
  list(GET conversion 0 season)
  list(GET conversion 1 number)
  run(${linux_environment} ${LINUX_BIN}/hoarvale convert ${season} ${number} 010203s1.bmp linux.bmp)
  run(${EMULATOR} ${WINDOWS_EXE} convert ${season} ${number} 010203s1.bmp windows.bmp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files linux.bmp windows.bmp WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "convert ${season} ${number}: the Windows program wrote other bytes than the Linux one")
  endif()
  message(STATUS "convert ${season} ${number}: same bytes")
endforeach()

# With nothing stored on either side both start with the same numbers; the folders differ by nature.
run(${linux_environment} ${LINUX_BIN}/hoarvale settings)
string(REGEX MATCH "winter=[^\n]*\nfall=[^\n]*\n" linux_numbers "${output}")
run(${EMULATOR} ${WINDOWS_EXE} settings)
string(REPLACE "\r\n" "\n" output "${output}")
string(REGEX MATCH "winter=[^\n]*\nfall=[^\n]*\n" windows_numbers "${output}")
if(NOT linux_numbers STREQUAL windows_numbers OR linux_numbers STREQUAL "")
  message(FATAL_ERROR "settings: Linux says\n${linux_numbers}Windows says\n${windows_numbers}")
endif()
message(STATUS "settings: same numbers")
