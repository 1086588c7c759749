# shprender: the viewer's frames as picture files, without a window.
add_executable(shprender ${CMAKE_CURRENT_LIST_DIR}/shprender.cpp ${CMAKE_CURRENT_LIST_DIR}/video.cpp)
target_link_libraries(shprender PRIVATE driver display_headless image)
target_include_directories(shprender PRIVATE ${PROJECT_SOURCE_DIR})
