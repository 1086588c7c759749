# pcxinfo: PCX headers and decoded sizes, or one picture as PNG; its warnings
# are the checker's picture findings.
add_executable(pcxinfo ${CMAKE_CURRENT_SOURCE_DIR}/pcxinfo.cpp)
target_link_libraries(pcxinfo PRIVATE check display image platform)
target_include_directories(pcxinfo PRIVATE ${PROJECT_SOURCE_DIR})
