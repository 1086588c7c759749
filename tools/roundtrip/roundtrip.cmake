# The scene set a glTF file carries from shpexport to shpimport.
find_package(TinyGLTF REQUIRED)
add_library(roundtrip STATIC ${CMAKE_CURRENT_LIST_DIR}/carried_names.cpp ${CMAKE_CURRENT_LIST_DIR}/gltf_space.cpp ${CMAKE_CURRENT_LIST_DIR}/source_files.cpp
            ${CMAKE_CURRENT_LIST_DIR}/edits.cpp)
target_link_libraries(roundtrip PUBLIC scene TinyGLTF::TinyGLTF)
target_include_directories(roundtrip PUBLIC ${PROJECT_SOURCE_DIR})
