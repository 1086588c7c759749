# shpimport: glTF and OBJ models as scene sets.  The import itself is a
# library of its own, for the unit tests and the fuzz target.
find_package(TinyGLTF REQUIRED)
find_package(tinyobjloader REQUIRED)
find_package(meshoptimizer REQUIRED)
# The JSON parser that tinygltf uses, for the look over a file before it:
# its package where there is one (the Windows build has its header beside
# tinygltf's).
find_package(nlohmann_json QUIET)
add_library(shpimport_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/import_budget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/polygon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/short_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_gltf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_obj.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simplify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/build_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_scene.cpp)
target_link_libraries(shpimport_core PUBLIC truecolour roundtrip render scene platform TinyGLTF::TinyGLTF tinyobjloader::tinyobjloader
                      meshoptimizer::meshoptimizer)
if(TARGET nlohmann_json::nlohmann_json)
  target_link_libraries(shpimport_core PUBLIC nlohmann_json::nlohmann_json)
endif()
target_include_directories(shpimport_core PUBLIC ${PROJECT_SOURCE_DIR})

add_executable(shpimport ${CMAKE_CURRENT_LIST_DIR}/shpimport.cpp)
target_link_libraries(shpimport PRIVATE shpimport_core)
