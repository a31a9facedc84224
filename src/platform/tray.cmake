# The notification-area icon: the interface, the fake backend and, with the
# desktop libraries, the StatusNotifierItem/XEmbed backend.
add_library(qv_tray_service STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tray_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_icon_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_thread_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/tray_fake.cpp)
qv_warnings(qv_tray_service)
target_link_libraries(qv_tray_service PUBLIC qv_base)

qv_add_test(tray_service_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/tray_icon_files_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/main_thread_calls_test.cpp
  LIBS qv_tray_service
  LABELS concurrency)

if(QV_BUILD_APP)
  pkg_check_modules(AYATANA REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_library(qv_tray_x11 STATIC ${CMAKE_CURRENT_LIST_DIR}/x11/tray_indicator.cpp)
  qv_warnings(qv_tray_x11)
  target_link_libraries(qv_tray_x11 PUBLIC qv_tray_service qv_paths PkgConfig::AYATANA PkgConfig::GTK3)
endif()
