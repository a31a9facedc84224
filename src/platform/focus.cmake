# Keyboard focus of top-level windows: the interface with the "windows:<hex>"
# handle text, the fake desktop and, with the desktop libraries, the X11 service.
add_library(qv_focus STATIC ${CMAKE_CURRENT_LIST_DIR}/focus_handle.cpp ${CMAKE_CURRENT_LIST_DIR}/fake/focus_fake.cpp)
qv_warnings(qv_focus)
target_link_libraries(qv_focus PUBLIC qv_base)

if(QV_BUILD_APP)
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
  add_library(qv_focus_x11 STATIC ${CMAKE_CURRENT_LIST_DIR}/x11/focus_x11.cpp)
  qv_warnings(qv_focus_x11)
  target_link_libraries(qv_focus_x11 PUBLIC qv_focus PkgConfig::XCB)
endif()

qv_add_test(focus_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/focus_handle_test.cpp LIBS qv_focus)
