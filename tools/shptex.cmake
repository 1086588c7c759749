# shptex: any picture as a texture in the scene's palette.
add_executable(shptex ${CMAKE_CURRENT_SOURCE_DIR}/shptex.cpp)
target_link_libraries(shptex PRIVATE truecolour scene)
