# Overlay windows above everything, at their monitor, with the keyboard: the
# interface with its process-wide slot, the fake and, with the desktop
# libraries, the GDK/X11 backend.
add_library(qv_overlay_focus STATIC
  ${CMAKE_CURRENT_LIST_DIR}/overlay_focus_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/overlay_focus_fake.cpp)
qv_warnings(qv_overlay_focus)
target_link_libraries(qv_overlay_focus PUBLIC qv_base)

if(QV_BUILD_APP)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  add_library(qv_overlay_focus_x11 STATIC ${CMAKE_CURRENT_LIST_DIR}/x11/overlay_focus_gdk.cpp)
  qv_warnings(qv_overlay_focus_x11)
  target_link_libraries(qv_overlay_focus_x11 PUBLIC qv_overlay_focus PkgConfig::GTK3 PkgConfig::X11)
endif()
