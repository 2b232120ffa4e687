# Removes an install of series-explorer: every file its manifest lists, then the folders that the
# install made, each only once it is empty. Nothing else is touched: a folder that was there
# before the install is not listed, and a folder that holds anything else stays.
# Run as a script (cmake -P), with one of:
#   SERIES_MANIFEST        the installed manifest, PREFIX/share/series-explorer/install_manifest.txt
#                          (script/uninstall PREFIX);
#   SERIES_BUILD_MANIFEST  the build folder's install_manifest.txt, which names the installed
#                          manifest of the last install from that build (the uninstall target).
# With DESTDIR set, as for the install, the paths are taken within it.

cmake_policy(VERSION 3.25)

if(DEFINED SERIES_BUILD_MANIFEST)
  if(NOT EXISTS "${SERIES_BUILD_MANIFEST}")
    message(FATAL_ERROR "nothing to uninstall: ${SERIES_BUILD_MANIFEST} does not exist (the build "
                        "was not installed)")
  endif()
  file(STRINGS "${SERIES_BUILD_MANIFEST}" built)
  set(SERIES_MANIFEST "")
  foreach(line IN LISTS built)
    if(line MATCHES "/series-explorer/install_manifest\\.txt$")
      set(SERIES_MANIFEST "${line}")
    endif()
  endforeach()
  if(SERIES_MANIFEST STREQUAL "")
    message(FATAL_ERROR "${SERIES_BUILD_MANIFEST} names no installed manifest")
  endif()
endif()
if(DEFINED SERIES_BUILD_MANIFEST)
  set(SERIES_MANIFEST "$ENV{DESTDIR}${SERIES_MANIFEST}")
endif()
if(NOT EXISTS "${SERIES_MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${SERIES_MANIFEST} does not exist")
endif()

file(STRINGS "${SERIES_MANIFEST}" lines)
set(files "")
set(folders "")
foreach(line IN LISTS lines)
  if(NOT IS_ABSOLUTE "${line}")
    message(FATAL_ERROR "${SERIES_MANIFEST} is not an install manifest: '${line}'")
  elseif(line MATCHES "^(.+)/$")
    list(APPEND folders "$ENV{DESTDIR}${CMAKE_MATCH_1}")
  else()
    list(APPEND files "$ENV{DESTDIR}${line}")
  endif()
endforeach()

foreach(file IN LISTS files)
  if(IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}")
    message(WARNING "left ${file}: a folder where the install put a file")
  elseif(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    message(STATUS "removed ${file}")
  endif()
endforeach()

# rmdir removes a folder only when it is empty, and never follows a link.
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      message(STATUS "removed ${folder}/")
    else()
      message(STATUS "left ${folder}/: it holds other files")
    endif()
  endif()
endforeach()
