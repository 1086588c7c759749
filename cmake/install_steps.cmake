# Steps of the install that need the prefix it runs with; included by the
# generated install script, where CMAKE_INSTALL_PREFIX is the prefix given to
# cmake --install and CMAKE_INSTALL_MANIFEST_FILES collects what is written.

# The directory a path relative to the prefix ends up in, DESTDIR included.
function(shp_install_path relative out)
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  if(NOT IS_ABSOLUTE "${prefix}")
    get_filename_component(prefix "${prefix}" ABSOLUTE)
  endif()
  set(path "${prefix}/${relative}")
  if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
    set(path "$ENV{DESTDIR}${path}")
  endif()
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Adds to the manifest, before anything is installed, each directory below
# the prefix (the prefix included) that the install is going to create:
# the parents of `dirs` (relative to the prefix) and of the demo scene's
# subdirectories, found in `demo_source`, installed to `demo_dest`.
# An install over an earlier one into the same prefix keeps what the earlier
# manifest (in `build_dir`) lists there and still exists: the directories it
# created, and files this install may no longer bring.
function(shp_record_new_directories dirs demo_source demo_dest build_dir)
  file(GLOB_RECURSE demo_dirs LIST_DIRECTORIES true RELATIVE "${demo_source}" "${demo_source}/*")
  foreach(sub IN LISTS demo_dirs)
    if(IS_DIRECTORY "${demo_source}/${sub}")
      list(APPEND dirs "${demo_dest}/${sub}")
    endif()
  endforeach()
  shp_install_path("" top)
  set(created)
  foreach(dir IN LISTS dirs)
    # The directory and each of its parents up to the prefix.
    set(rel "${dir}")
    while(NOT rel STREQUAL "" AND NOT rel STREQUAL ".")
      shp_install_path("${rel}" path)
      if(NOT EXISTS "${path}")
        list(APPEND created "${path}")
      endif()
      get_filename_component(rel "${rel}" DIRECTORY)
    endwhile()
  endforeach()
  if(NOT EXISTS "${top}")
    list(APPEND created "${top}")
  endif()
  list(REMOVE_DUPLICATES created)
  list(SORT created)

  if(CMAKE_INSTALL_COMPONENT)
    set(earlier "${build_dir}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    set(earlier "${build_dir}/install_manifest.txt")
  endif()
  set(kept)
  if(EXISTS "${earlier}")
    file(STRINGS "${earlier}" entries)
    foreach(path IN LISTS entries)
      string(FIND "${path}/" "${top}/" at)
      if(at EQUAL 0 AND (EXISTS "${path}" OR IS_SYMLINK "${path}"))
        list(APPEND kept "${path}")
      endif()
    endforeach()
  endif()
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} ${kept} ${created} PARENT_SCOPE)
endfunction()

# A desktop entry value for one command-line word: quoted when it holds
# anything beyond plain path characters.
function(shp_desktop_word word out)
  if(word MATCHES "^[A-Za-z0-9/._+-]+$")
    set(${out} "${word}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\\" "\\\\" word "${word}")
  string(REPLACE "\"" "\\\"" word "${word}")
  string(REPLACE "`" "\\`" word "${word}")
  string(REPLACE "$" "\\$" word "${word}")
  string(REPLACE "%" "%%" word "${word}")
  # The value as a whole is a string value: its backslashes are escaped again.
  string(REPLACE "\\" "\\\\" word "${word}")
  set(${out} "\"${word}\"" PARENT_SCOPE)
endfunction()

# The prefix as the installed files name it (DESTDIR left out), without a
# trailing slash: "" for "/".
function(shp_named_prefix out)
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  if(NOT IS_ABSOLUTE "${prefix}")
    get_filename_component(prefix "${prefix}" ABSOLUTE)
  endif()
  string(REGEX REPLACE "(.)/$" "\\1" prefix "${prefix}")
  if(prefix STREQUAL "/")
    set(prefix "")
  endif()
  set(${out} "${prefix}" PARENT_SCOPE)
endfunction()

# Writes the desktop entry from `template`, with the installed viewer and the
# installed demo directory, into `dest` (relative to the prefix).
function(shp_install_desktop_entry template dest viewer demo)
  shp_named_prefix(prefix)
  shp_desktop_word("${prefix}/${viewer}" SHPVIEW_EXEC)
  shp_desktop_word("${prefix}/${demo}" SHPVIEW_DEMO_DIR)
  shp_install_path("${dest}/shpview.desktop" target)
  message(STATUS "Installing: ${target}")
  configure_file("${template}" "${target}" @ONLY)
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${target}" PARENT_SCOPE)
endfunction()

# A path as roff text: backslashes and hyphens escaped, so that it reads and
# copies as written.
function(shp_roff_path path out)
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Writes the manual pages `sources` into `dest` (relative to the prefix),
# each with the version and the installed demo and documentation
# directories filled in, and compressed as Debian keeps them.  `work` is a
# directory for the configured pages.
function(shp_install_manual_pages sources dest version demo docdir work)
  shp_named_prefix(prefix)
  shp_roff_path("${prefix}/${demo}" SHP_DEMO_DIR)
  shp_roff_path("${prefix}/${docdir}" SHP_DOC_DIR)
  set(PROJECT_VERSION "${version}")
  shp_install_path("${dest}" dir)
  file(MAKE_DIRECTORY "${dir}" "${work}")
  set(written)
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME)
    configure_file("${source}" "${work}/${name}" @ONLY)
    set(target "${dir}/${name}.gz")
    message(STATUS "Installing: ${target}")
    execute_process(COMMAND gzip -9 -n -c "${work}/${name}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${work}/${name}: ${status}")
    endif()
    list(APPEND written "${target}")
  endforeach()
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} ${written} PARENT_SCOPE)
endfunction()
