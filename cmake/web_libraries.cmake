# The libraries the tools take from Debian that Emscripten does not ship,
# built with emcc from their Debian source packages (scripts/debian_source.sh
# fetches them once per build tree, into debian/ of the build folder), as
# static libraries under the names the native build finds them by.  No
# Emscripten ports: they would be downloaded.
set(WEB_DEBIAN_PACKAGES zlib libpng1.6 giflib libwebp libstb tinygltf tinyobjloader nlohmann-json3
                        meshoptimizer)
set(WEB_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian_source.sh ${WEB_DEBIAN_DIR} ${WEB_DEBIAN_PACKAGES}
                RESULT_VARIABLE fetched OUTPUT_QUIET ERROR_VARIABLE fetch_log)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "${fetch_log}The Debian source packages ${WEB_DEBIAN_PACKAGES} could not be fetched (scripts/debian_source.sh)")
endif()
set(SRC ${WEB_DEBIAN_DIR}/src)

# Their own code, not ours: no warnings of ours, no warnings as errors.
function(debian_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  target_compile_options(${name} PRIVATE -w)
endfunction()

debian_library(web_zlib
  ${SRC}/zlib/adler32.c ${SRC}/zlib/compress.c ${SRC}/zlib/crc32.c ${SRC}/zlib/deflate.c ${SRC}/zlib/gzclose.c
  ${SRC}/zlib/gzlib.c ${SRC}/zlib/gzread.c ${SRC}/zlib/gzwrite.c ${SRC}/zlib/infback.c ${SRC}/zlib/inffast.c
  ${SRC}/zlib/inflate.c ${SRC}/zlib/inftrees.c ${SRC}/zlib/trees.c ${SRC}/zlib/uncompr.c ${SRC}/zlib/zutil.c)
target_compile_definitions(web_zlib PRIVATE HAVE_UNISTD_H)
target_include_directories(web_zlib PUBLIC ${SRC}/zlib)

# libpng's configuration as its own build writes it by default.
configure_file(${SRC}/libpng1.6/scripts/pnglibconf.h.prebuilt ${WEB_DEBIAN_DIR}/include/png/pnglibconf.h COPYONLY)
set(PNG_NAMES png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite
              pngwtran pngwutil)
list(TRANSFORM PNG_NAMES PREPEND ${SRC}/libpng1.6/)
list(TRANSFORM PNG_NAMES APPEND .c)
debian_library(web_png ${PNG_NAMES})
target_compile_definitions(web_png PUBLIC PNG_ARM_NEON_OPT=0)
target_include_directories(web_png PUBLIC ${SRC}/libpng1.6 ${WEB_DEBIAN_DIR}/include/png)
target_link_libraries(web_png PUBLIC web_zlib)
add_library(PNG::PNG ALIAS web_png)

debian_library(web_gif
  ${SRC}/giflib/dgif_lib.c ${SRC}/giflib/egif_lib.c ${SRC}/giflib/gifalloc.c ${SRC}/giflib/gif_err.c
  ${SRC}/giflib/gif_font.c ${SRC}/giflib/gif_hash.c ${SRC}/giflib/openbsd-reallocarray.c ${SRC}/giflib/quantize.c)
target_include_directories(web_gif PUBLIC ${SRC}/giflib)
add_library(GIF::GIF ALIAS web_gif)

# libwebp with its mux library (the animated WebP); the code for other
# processors' instructions compiles to nothing here.
file(GLOB WEBP_SOURCES ${SRC}/libwebp/src/dec/*.c ${SRC}/libwebp/src/enc/*.c ${SRC}/libwebp/src/dsp/*.c
                       ${SRC}/libwebp/src/utils/*.c ${SRC}/libwebp/src/mux/*.c ${SRC}/libwebp/src/demux/*.c
                       ${SRC}/libwebp/sharpyuv/*.c)
debian_library(web_webp ${WEBP_SOURCES})
target_include_directories(web_webp PRIVATE ${SRC}/libwebp)
target_include_directories(web_webp PUBLIC ${SRC}/libwebp/src)
add_library(PkgConfig::WEBPMUX ALIAS web_webp)

# stb as Debian's libstb builds it: each header with its implementation.
foreach(header stb_image stb_image_write)
  string(TOUPPER ${header} upper)
  file(WRITE ${WEB_DEBIAN_DIR}/stb/${header}.c.in "#define ${upper}_IMPLEMENTATION\n#include \"${header}.h\"\n")
  configure_file(${WEB_DEBIAN_DIR}/stb/${header}.c.in ${WEB_DEBIAN_DIR}/stb/${header}.c COPYONLY)
endforeach()
debian_library(web_stb ${WEB_DEBIAN_DIR}/stb/stb_image.c ${WEB_DEBIAN_DIR}/stb/stb_image_write.c)
target_compile_definitions(web_stb PRIVATE STB_DEFINE STB_PERFECT_HASH)
target_compile_options(web_stb PRIVATE -fwrapv)
target_include_directories(web_stb PUBLIC ${SRC}/libstb)
add_library(PkgConfig::STB ALIAS web_stb)

debian_library(web_tinygltf ${SRC}/tinygltf/tiny_gltf.cpp)
target_include_directories(web_tinygltf PUBLIC ${SRC}/tinygltf PRIVATE ${SRC}/nlohmann-json3/single_include)
target_link_libraries(web_tinygltf PRIVATE web_stb)
add_library(TinyGLTF::TinyGLTF ALIAS web_tinygltf)

debian_library(web_tinyobjloader ${SRC}/tinyobjloader/tiny_obj_loader.cc)
target_include_directories(web_tinyobjloader PUBLIC ${SRC}/tinyobjloader)
add_library(tinyobjloader::tinyobjloader ALIAS web_tinyobjloader)

# meshoptimizer: the import's simplification of dense meshes.
file(GLOB MESHOPT_SOURCES ${SRC}/meshoptimizer/src/*.cpp)
debian_library(web_meshoptimizer ${MESHOPT_SOURCES})
target_include_directories(web_meshoptimizer PUBLIC ${SRC}/meshoptimizer/src)
add_library(meshoptimizer::meshoptimizer ALIAS web_meshoptimizer)

# nlohmann's JSON parser, header only: the import looks a file over with it.
add_library(web_nlohmann_json INTERFACE)
target_include_directories(web_nlohmann_json INTERFACE ${SRC}/nlohmann-json3/single_include)
add_library(nlohmann_json::nlohmann_json ALIAS web_nlohmann_json)

# The tools' find_package calls find these targets.
foreach(package tinygltf tinyobjloader png gif meshoptimizer nlohmann_json)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${package}-config.cmake "# Built from Debian's source: cmake/web_libraries.cmake\n")
endforeach()
