# Every program of a Windows build, the tests' too, carries one manifest: the ANSI code page is UTF-8, so the
# arguments, the registry's text and the run-time library's file names hold every character in the UTF-8 the code
# keeps; and paths may be longer than 260 characters where the system allows them. Linked through the include root,
# which every library and program links, and added to executables only.
if(WIN32)
  set(HOARVALE_PROGRAM_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program_manifest.rc.in
    ${PROJECT_BINARY_DIR}/program_manifest.rc @ONLY)
  add_library(hoarvale_program_manifest INTERFACE)
  target_sources(hoarvale_program_manifest INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${PROJECT_BINARY_DIR}/program_manifest.rc>)
  target_link_libraries(hoarvale_source_root INTERFACE hoarvale_program_manifest)
endif()
