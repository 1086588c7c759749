# Fails when the code of the viewer's libraries uses floating point: every
# frame, start-up included, is computed with integers, so every processor
# draws the same pixels.  Run as `cmake -DSOURCE_DIR=... -P` from CTest.
#
# Looked for outside comments and string literals: the types float and
# double (long double included) and the compilers' own (_Float64,
# __float128), the headers <cmath>, <math.h>, <cfloat>, <float.h>, and
# floating literals (1.5, 2., 3.0f, 1e5, 0x1.8p63).
cmake_minimum_required(VERSION 3.25)
set(FOLDERS platform textdoc image display draw2d scene render driver)

# The vertex normal routines return reals and divide by a square root;
# nothing the viewer runs calls them.
set(EXEMPT render/normals.h render/normals.cpp)

set(PATTERNS
  "(^|[^A-Za-z0-9_])(float|double)([^A-Za-z0-9_]|$)"
  "_Float[0-9]|__float128|__float80"
  "#[ \t]*include[ \t]*<(cmath|math\\.h|cfloat|float\\.h)>"
  "(^|[^A-Za-z0-9_.])[0-9]+\\.[0-9]*([eE][-+]?[0-9]+)?[fFlL]?([^A-Za-z0-9_.]|$)"
  "(^|[^A-Za-z0-9_.])[0-9]+[eE][-+]?[0-9]+"
  "0[xX][0-9a-fA-F.]*[pP][-+]?[0-9]")

set(found 0)
foreach(folder ${FOLDERS})
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(SORT files)
  foreach(file ${files})
    if(file IN_LIST EXEMPT)
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "\\\\." "" code "${line}")          # escapes
      string(REGEX REPLACE "\"[^\"]*\"" "\"\"" code "${code}")   # strings
      string(REGEX REPLACE "'[^']*'" "''" code "${code}")        # characters
      string(REGEX REPLACE "/\\*.*\\*/" "" code "${code}")       # /* ... */
      string(REGEX REPLACE "//.*$" "" code "${code}")           # // ...
      foreach(pattern ${PATTERNS})
        if(code MATCHES "${pattern}")
          message("${file}:${number}: floating point: ${line}")
          math(EXPR found "${found} + 1")
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "${found} lines with floating point in the viewer's code")
endif()
