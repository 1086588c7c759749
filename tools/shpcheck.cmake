# shpcheck: reports what the scene loader absorbs silently, then the object tree.
file(GLOB SHPCHECK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shpcheck*.cpp)
add_executable(shpcheck ${SHPCHECK_SOURCES})
target_link_libraries(shpcheck PRIVATE scene display_headless)
target_include_directories(shpcheck PRIVATE ${PROJECT_SOURCE_DIR})
