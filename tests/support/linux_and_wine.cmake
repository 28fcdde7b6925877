# What the scripts that run a Linux build's program beside the Windows build's (under Wine) share; included by them
# with WORK, the folder both run in, set. Clears WORK and gives linux_environment, the command prefix that keeps
# the Linux program out of the user's folders, and run(COMMAND...), which sets `output` to what the command
# printed and stops the script when the command fails.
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

# Fails unless the two files in WORK hold the same bytes; WHAT names the pair in the message.
function(expect_same_bytes linux windows what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${linux} ${windows} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${what}: the Windows program wrote other bytes than the Linux one")
  endif()
  message(STATUS "${what}: same bytes")
endfunction()
