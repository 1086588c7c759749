# shpdump: shows how the structured text reader reads a file.
add_executable(shpdump ${CMAKE_CURRENT_SOURCE_DIR}/shpdump.cpp)
target_link_libraries(shpdump PRIVATE scene textdoc platform)
target_include_directories(shpdump PRIVATE ${PROJECT_SOURCE_DIR})
