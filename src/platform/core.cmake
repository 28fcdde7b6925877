# The platform's non-GUI part: text and number helpers, the beep, and the registry with its backend.
target_sources(platform_core PRIVATE
  beep.cpp
  registry.cpp
  registry_types.cpp
  sysutils.cpp
)
if(WIN32)
  target_sources(platform_core PRIVATE registry_backend_windows.cpp)
  target_link_libraries(platform_core PRIVATE advapi32 user32)
else()
  target_sources(platform_core PRIVATE hive_format.cpp registry_backend_hive.cpp)
endif()
