# The X11 backend of the screen service, over XCB (RandR, MIT-SHM, Composite,
# Damage), with GDK for scale factors and GIO for desktop entries.
pkg_check_modules(QV_SCREEN_X11 REQUIRED IMPORTED_TARGET
  xcb xcb-randr xcb-shm xcb-composite xcb-damage gdk-3.0 gio-unix-2.0)

set(dir ${CMAKE_CURRENT_LIST_DIR})
add_library(qv_screen_x11 STATIC
  ${dir}/screen_x11.cpp
  ${dir}/screen_x11_connection.cpp
  ${dir}/screen_x11_monitors.cpp
  ${dir}/screen_x11_pixels.cpp
  ${dir}/screen_x11_windows.cpp
  ${dir}/screen_x11_window_capture.cpp
  ${dir}/screen_x11_app_name.cpp
  ${dir}/screen_gdk_monitors.cpp)
qv_warnings(qv_screen_x11)
target_link_libraries(qv_screen_x11 PUBLIC qv_screen PRIVATE PkgConfig::QV_SCREEN_X11)
