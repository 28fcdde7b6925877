# Runs the Linux build's hoarvale and the Windows build's hoarvale.exe (under Wine) on the same sample texture and
# fails unless the converted files are the same to the byte and the settings report the same numbers.
#   cmake -DLINUX_BIN=<Linux build>/bin -DWINDOWS_EXE=<hoarvale.exe> -DEMULATOR=<wine command, ;-list> -DWORK=<folder>
#         -P matches_linux.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/linux_and_wine.cmake)

file(WRITE ${WORK}/list.txt "010203s1.bmp\n")
run(${LINUX_BIN}/make_samples list.txt .)

# Names relative to the working folder mean the same file to both programs.
foreach(conversion "winter;70" "fall;12" "winter;-5" "fall;-1000")
  list(GET conversion 0 season)
  list(GET conversion 1 number)
  run(${linux_environment} ${LINUX_BIN}/hoarvale convert ${season} ${number} 010203s1.bmp linux.bmp)
  run(${EMULATOR} ${WINDOWS_EXE} convert ${season} ${number} 010203s1.bmp windows.bmp)
  expect_same_bytes(linux.bmp windows.bmp "convert ${season} ${number}")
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
