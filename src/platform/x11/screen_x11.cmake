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

# Private X servers (Xorg with two dummy outputs, or Xvfb) for the real-display
# tests and the capture benchmark.
add_library(qv_screen_x11_testing STATIC ${dir}/tests/test_display.cpp)
qv_warnings(qv_screen_x11_testing)
target_link_libraries(qv_screen_x11_testing PUBLIC qv_base)

if(QV_BUILD_TESTS)
  # Real X server tests: a helper that shows windows from another process, and
  # the suite, run once as a whole under its own D-Bus session.
  pkg_check_modules(QV_XCB_TEST REQUIRED IMPORTED_TARGET xcb)
  add_executable(screen_test_windows ${dir}/tests/test_windows_main.cpp)
  qv_warnings(screen_test_windows)
  target_link_libraries(screen_test_windows PRIVATE PkgConfig::QV_XCB_TEST)

  add_executable(screen_x11_tests ${dir}/tests/screen_x11_test.cpp ${dir}/tests/focus_x11_test.cpp)
  qv_warnings(screen_x11_tests)
  target_link_libraries(screen_x11_tests PRIVATE qv_screen_x11_testing qv_screen_x11 qv_screenshot_core qv_focus_x11
                                                 GTest::gtest GTest::gtest_main)
  target_compile_definitions(screen_x11_tests PRIVATE QV_TEST_WINDOWS_HELPER="$<TARGET_FILE:screen_test_windows>")
  add_dependencies(screen_x11_tests screen_test_windows)
  add_test(NAME screen_x11_tests COMMAND dbus-run-session -- $<TARGET_FILE:screen_x11_tests>)
  set_tests_properties(screen_x11_tests PROPERTIES LABELS e2e TIMEOUT 300)
endif()
