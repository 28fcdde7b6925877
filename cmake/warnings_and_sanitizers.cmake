# The warnings every library under src/ is held to. Tests, tools and benchmarks get the plain set below. A switch
# over an enumeration that leaves one of its values out is an error in every build, so a new value (a third season)
# fails to compile wherever it is not handled.
add_library(hoarvale_warnings INTERFACE)
if(MSVC)
  target_compile_options(hoarvale_warnings INTERFACE /W4 /we4062 $<$<BOOL:${HOARVALE_WERROR}>:/WX>)
  add_compile_options(/W4 /utf-8 $<$<BOOL:${HOARVALE_WERROR}>:/WX>)
else()
  target_compile_options(hoarvale_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic -Wold-style-cast -Werror=switch -Wswitch-enum
    $<$<BOOL:${HOARVALE_WERROR}>:-Werror>)
  add_compile_options(-Wall -Wextra $<$<BOOL:${HOARVALE_WERROR}>:-Werror>)
  # The checkout's and the build's folders stay out of what the compiler writes (debug information, __FILE__), and
  # a Windows linker writes no time into the program, so two builds of one commit in any folders give the same bytes.
  # The build folder's mapping comes last, so it wins where the build lies inside the checkout.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
endif()

if(HOARVALE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(HOARVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
