# Runs the window's winter and fall batch (window_batch_run) of the Linux build and of the Windows build (under Wine)
# over the same sample textures and list, and fails unless both wrote the same files with the same bytes.
#   cmake -DLINUX_BIN=<Linux build>/bin -DWINDOWS_EXE=<window_batch_run.exe> -DEMULATOR=<wine command, ;-list>
#         -DWORK=<folder> -P window_matches_linux.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../support/linux_and_wine.cmake)

file(MAKE_DIRECTORY ${WORK}/textures ${WORK}/linux ${WORK}/windows)
file(WRITE ${WORK}/textures/samples.txt "010101s1.bmp\n010102s1.bmp\n010103t1.bmp\n")
run(${LINUX_BIN}/make_samples textures/samples.txt textures)
# A texture listed twice, one that is missing and one named outside the summer mask, as a player's list may hold.
file(WRITE ${WORK}/list.txt "010101s1.bmp\n010101s1.bmp\n010102s1.bmp\n090909s9.bmp\n010103t1.bmp\n")

# Both start with the settings a user starts with. The window moves its working folder, so both get full paths;
# Wine's Z: drive is the Linux root.
run(${linux_environment} ${LINUX_BIN}/window_batch_run ${WORK}/textures ${WORK}/list.txt ${WORK}/linux)
string(REPLACE "/" "\\" windows_work "Z:${WORK}")
run(${EMULATOR} ${WINDOWS_EXE} "${windows_work}\\textures" "${windows_work}\\list.txt" "${windows_work}\\windows")

file(GLOB linux_results RELATIVE ${WORK}/linux ${WORK}/linux/*)
file(GLOB windows_results RELATIVE ${WORK}/windows ${WORK}/windows/*)
list(SORT linux_results)
list(SORT windows_results)
set(expected 010101w1.bmp 010101f1.bmp 010102w1.bmp 010102f1.bmp 010103w1.bmp 010103f1.bmp)
list(SORT expected)
if(NOT linux_results STREQUAL expected OR NOT windows_results STREQUAL expected)
  message(FATAL_ERROR "the batch wrote other files: Linux ${linux_results}, Windows ${windows_results}, "
    "expected ${expected}")
endif()
foreach(name IN LISTS expected)
  expect_same_bytes(linux/${name} windows/${name} ${name})
endforeach()
