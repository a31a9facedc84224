# The user's credential storage: the interface with its fake backend and, with
# the desktop libraries, the Secret Service backend through libsecret.
add_library(qv_secret_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/secret_store_holder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/secret_store_fake.cpp)
qv_warnings(qv_secret_store)
target_link_libraries(qv_secret_store PUBLIC qv_base)

if(QV_BUILD_APP)
  pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
  add_library(qv_secret_store_libsecret STATIC ${CMAKE_CURRENT_LIST_DIR}/libsecret/secret_store_libsecret.cpp)
  qv_warnings(qv_secret_store_libsecret)
  target_link_libraries(qv_secret_store_libsecret PUBLIC qv_secret_store PkgConfig::LIBSECRET)
  qv_add_test(secret_store_libsecret_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/libsecret/tests/secret_store_libsecret_test.cpp
    LIBS qv_secret_store_libsecret)
endif()
