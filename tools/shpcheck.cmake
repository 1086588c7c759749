# shpcheck: reports what the scene loader absorbs silently, then the object tree.
add_executable(shpcheck ${CMAKE_CURRENT_SOURCE_DIR}/shpcheck.cpp)
target_link_libraries(shpcheck PRIVATE check image render)
target_include_directories(shpcheck PRIVATE ${PROJECT_SOURCE_DIR})
