# Local data, user folders and the private per-user temporary directory.
add_library(qv_paths STATIC ${CMAKE_CURRENT_LIST_DIR}/paths.cpp)
qv_warnings(qv_paths)
target_link_libraries(qv_paths PUBLIC qv_base)

qv_add_test(paths_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/paths_test.cpp LIBS qv_paths)
