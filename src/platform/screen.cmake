# The screen service: monitors, pixels, cursor and windows.
add_library(qv_screen INTERFACE)
target_include_directories(qv_screen INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(qv_screen INTERFACE qv_base qv_image)

add_library(qv_screen_fake STATIC ${CMAKE_CURRENT_LIST_DIR}/fake/screen_fake.cpp)
qv_warnings(qv_screen_fake)
target_link_libraries(qv_screen_fake PUBLIC qv_screen)

if(QV_BUILD_APP)
  include(${CMAKE_CURRENT_LIST_DIR}/x11/screen_x11.cmake)
endif()
