# Build step: the site's service worker, service-worker.js with the site's version and the names of
# all its other files, each with the SHA-256 of its contents, written in. The names are read from
# the site folder, so that no file the page loads (a file added later too) can be left out of the
# cache; the version is a hash of those names and contents, the page's own index.html among them,
# so that it changes with any file and only then; an unchanged worker is left as it is. The
# worker checks every file it caches against its hash, so that a site half published (a new
# worker beside old files, or the other way round) is never cached as one build.
# Set by the caller: SERIES_SITE (the site folder, every other file in place) and
# SERIES_WORKER (the worker's source).

cmake_policy(VERSION 3.25)
file(GLOB_RECURSE files RELATIVE "${SERIES_SITE}" LIST_DIRECTORIES false "${SERIES_SITE}/*")
list(REMOVE_ITEM files service-worker.js)
list(SORT files)
set(digests "")
set(names "")
foreach(file IN LISTS files)
  # Written into the worker as they stand: a name that would need quoting or escaping in a URL
  # or in a script's string stops the build instead.
  if(NOT file MATCHES "^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*$")
    message(FATAL_ERROR "site file '${file}': a name of letters, digits, '_', '.' and '-' only")
  endif()
  file(SHA256 "${SERIES_SITE}/${file}" digest)
  string(APPEND digests "${digest} ${file}\n")
  string(APPEND names "\n  ['${file}', '${digest}'],")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 version)

file(READ "${SERIES_WORKER}" worker)
foreach(line "const kVersion = 'unbuilt';" "const kFiles = [];")
  string(FIND "${worker}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${SERIES_WORKER} has no line \"${line}\" to write into")
  endif()
endforeach()
string(REPLACE "const kVersion = 'unbuilt';" "const kVersion = '${version}';" worker "${worker}")
string(REPLACE "const kFiles = [];" "const kFiles = [${names}\n];" worker "${worker}")
set(output "${SERIES_SITE}/service-worker.js")
if(EXISTS "${output}")
  file(READ "${output}" written)
  if(written STREQUAL worker)
    return()
  endif()
endif()
file(WRITE "${output}" "${worker}")
