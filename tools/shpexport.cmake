# shpexport: scenes as glTF 2.0 and OBJ.  The export itself is a library of
# its own, so that the unit tests can look at what it builds.
find_package(TinyGLTF REQUIRED)
add_library(shpexport_core STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/shpexport_scene.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shpexport_gltf.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shpexport_obj.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shpexport_files.cpp)
target_link_libraries(shpexport_core PUBLIC scene render image TinyGLTF::TinyGLTF PNG::PNG)
target_include_directories(shpexport_core PUBLIC ${PROJECT_SOURCE_DIR})

add_executable(shpexport ${CMAKE_CURRENT_SOURCE_DIR}/shpexport.cpp)
target_link_libraries(shpexport PRIVATE shpexport_core driver display_headless)
