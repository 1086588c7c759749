# shpexport: scenes as glTF 2.0 and OBJ.  The export itself is a library of
# its own, so that the unit tests can look at what it builds.
find_package(TinyGLTF REQUIRED)
set(SHP_EXPORT_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(shpexport_core STATIC
  ${SHP_EXPORT_DIR}/scene.cpp
  ${SHP_EXPORT_DIR}/gltf.cpp
  ${SHP_EXPORT_DIR}/obj.cpp
  ${SHP_EXPORT_DIR}/files.cpp
  ${SHP_EXPORT_DIR}/sources.cpp)
target_link_libraries(shpexport_core PUBLIC scene render image roundtrip TinyGLTF::TinyGLTF)
target_include_directories(shpexport_core PUBLIC ${PROJECT_SOURCE_DIR})

add_executable(shpexport ${SHP_EXPORT_DIR}/shpexport.cpp)
target_link_libraries(shpexport PRIVATE shpexport_core driver display_headless)
