# The Linux programs, which the Debian package holds, are built with the hardening Debian builds its own packages
# with, as dpkg-buildflags gives it: the flags that hardening=+all adds to hardening=-all (fortified functions, the
# stack protector, format checks, read-only relocations bound at start). The rest of what it gives (optimisation,
# debug information, a prefix map of the folder it runs in) stays the build type's and the build's own. The
# sanitizer and fuzz builds keep their own instrumentation, and a Windows build has no Debian package.
if(NOT PROJECT_IS_TOP_LEVEL OR WIN32 OR MSVC OR HOARVALE_SANITIZE OR HOARVALE_FUZZ)
  return()
endif()
find_program(HOARVALE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT HOARVALE_DPKG_BUILDFLAGS)
  message(NOTICE "Hoarvale: the programs are built without Debian's hardening flags, since dpkg-buildflags (dpkg-dev) "
    "was not found; scripts/bootstrap installs it.")
  return()
endif()

# The flags of one kind (CPPFLAGS, CXXFLAGS, LDFLAGS) that the hardening adds, as a list in OUT.
function(hoarvale_hardening_flags kind out)
  foreach(setting IN ITEMS +all -all)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${setting} ${HOARVALE_DPKG_BUILDFLAGS} --get
              ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags_${setting} UNIX_COMMAND "${flags}")
  endforeach()
  list(REMOVE_ITEM flags_+all ${flags_-all})
  set(${out} ${flags_+all} PARENT_SCOPE)
endfunction()

hoarvale_hardening_flags(CPPFLAGS hardening_preprocessor)
hoarvale_hardening_flags(CXXFLAGS hardening_compiler)
hoarvale_hardening_flags(LDFLAGS hardening_linker)
# The C library's fortified functions exist only in optimised code: without optimisation it warns, and the warning
# would fail a build that treats warnings as errors.
foreach(flag IN LISTS hardening_preprocessor)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>")
endforeach()
add_compile_options(${hardening_compiler})
add_link_options(${hardening_linker})
