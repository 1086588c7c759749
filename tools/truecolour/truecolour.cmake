# truecolour: true-colour pictures read with stb_image (Debian's libstb-dev),
# resized, and mapped to a scene palette (the tools' texture making, beside
# the scene's texture store); shptex and shpimport share it.
# (The browser build brings its own, built from Debian's source.)
if(NOT TARGET PkgConfig::STB)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
endif()
add_library(truecolour STATIC
  ${CMAKE_CURRENT_LIST_DIR}/rgba_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette_make.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_file.cpp)
target_link_libraries(truecolour PUBLIC image platform PRIVATE check PkgConfig::STB)
target_include_directories(truecolour PUBLIC ${PROJECT_SOURCE_DIR})
