add_library(platform_gui STATIC
  application.cpp
  custom_edit.cpp
  dispatch.cpp
  updown.cpp
)
set_target_properties(platform_gui PROPERTIES AUTOMOC ON)
target_link_libraries(platform_gui PUBLIC platform_core Qt6::Core Qt6::Gui Qt6::Widgets)
