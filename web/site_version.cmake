# Writes the service worker: cmake -DSITE=DIR -DFILES=a,b,c -DIN=sw.js.in
# -DOUT=sw.js -P site_version.cmake.  Its version is a hash of the site's
# files, so every build that changes one of them gives a new cache name.
string(REPLACE "," ";" names "${FILES}")
set(hashes "")
set(SITE_FILES "\"./\"")
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  string(APPEND SITE_FILES ", \"${name}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
configure_file(${IN} ${OUT} @ONLY)
