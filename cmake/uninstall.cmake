# Undoes an install:  cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake
#
# Removes every file the manifest lists, then each directory it lists (those
# the install created) that is empty by then, deepest first.
if(NOT MANIFEST)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(STATUS "Nothing to uninstall: ${MANIFEST} does not exist")
  return()
endif()

file(STRINGS "${MANIFEST}" entries)
set(dirs)
foreach(path IN LISTS entries)
  if(path STREQUAL "")
    continue()
  endif()
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND dirs "${path}")
  elseif(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(FATAL_ERROR "cannot remove ${path}")
    endif()
  endif()
endforeach()

# A child sorts after its parent: reversed, children come first.
list(SORT dirs)
list(REVERSE dirs)
foreach(dir IN LISTS dirs)
  file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
  if(left STREQUAL "")
    message(STATUS "Removing: ${dir}/")
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
