# Global key grabs: the interface, the fake backend and, with the desktop
# libraries, root-window grabs on GDK's X display.
add_library(qv_shortcut_service STATIC
  ${CMAKE_CURRENT_LIST_DIR}/shortcut_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/shortcuts_fake.cpp)
qv_warnings(qv_shortcut_service)
target_link_libraries(qv_shortcut_service PUBLIC qv_base)

if(QV_BUILD_APP)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  add_library(qv_shortcut_service_x11 STATIC ${CMAKE_CURRENT_LIST_DIR}/x11/shortcuts_x11.cpp)
  qv_warnings(qv_shortcut_service_x11)
  target_link_libraries(qv_shortcut_service_x11 PUBLIC qv_shortcut_service PkgConfig::GTK3 PkgConfig::X11)
endif()
