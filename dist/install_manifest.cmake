# Install-time step, after every other file: installs the install's own manifest beside the data,
# PREFIX/share/series-explorer/install_manifest.txt, which the uninstall reads (dist/uninstall.cmake).
# It lists every file installed, as build/install_manifest.txt does, itself included, one a line,
# with those of an earlier install into the same prefix that are still there; then, each with a
# trailing slash and the deepest first, the folders the install made: those
# dist/install_begin.cmake found missing, with those that an earlier install had made and that are
# still there. Like build/install_manifest.txt it names the paths without
# DESTDIR, which the uninstall puts before them again.
# The install code before this script sets SERIES_MANIFEST_STAGING and SERIES_DATA_DIR (relative to
# the prefix, or absolute); dist/install_begin.cmake has set SERIES_INSTALL_ROOTS and
# SERIES_FOLDERS_MADE.

cmake_policy(VERSION 3.25)

if(IS_ABSOLUTE "${SERIES_DATA_DIR}")
  set(data "${SERIES_DATA_DIR}")
else()
  set(data "${CMAKE_INSTALL_PREFIX}/${SERIES_DATA_DIR}")
endif()
set(installed "${data}/install_manifest.txt")
cmake_path(NORMAL_PATH installed)

set(files ${CMAKE_INSTALL_MANIFEST_FILES} "${installed}")
list(REMOVE_DUPLICATES files)

# A file outside the folders noted before the install would leave its folder behind.
foreach(file IN LISTS files)
  cmake_path(GET file PARENT_PATH parent)
  if(NOT parent IN_LIST SERIES_INSTALL_ROOTS)
    message(FATAL_ERROR "${file} is installed into a folder that SERIES_INSTALL_FOLDERS does not "
                        "name (CMakeLists.txt); the uninstall could not tell whether to remove it")
  endif()
endforeach()

set(folders "")
foreach(folder IN LISTS SERIES_FOLDERS_MADE)
  if(IS_DIRECTORY "$ENV{DESTDIR}${folder}")
    list(APPEND folders "${folder}")
  endif()
endforeach()
# What an earlier install into this prefix put there and is still there stays listed: its folders,
# and its files, since CMake leaves a link it finds up to date (the font's) out of its list.
if(EXISTS "$ENV{DESTDIR}${installed}")
  file(STRINGS "$ENV{DESTDIR}${installed}" earlier)
  foreach(line IN LISTS earlier)
    # The match first: if() expands ${CMAKE_MATCH_1} before it evaluates MATCHES.
    if(line MATCHES "^(.+)/$")
      set(folder "${CMAKE_MATCH_1}")
      if(IS_DIRECTORY "$ENV{DESTDIR}${folder}")
        list(APPEND folders "${folder}")
      endif()
    elseif(EXISTS "$ENV{DESTDIR}${line}" OR IS_SYMLINK "$ENV{DESTDIR}${line}")
      list(APPEND files "${line}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
endif()
list(REMOVE_DUPLICATES folders)
# The deepest first: a folder comes after every folder inside it.
list(SORT folders)
list(REVERSE folders)

set(content "")
foreach(file IN LISTS files)
  string(APPEND content "${file}\n")
endforeach()
foreach(folder IN LISTS folders)
  string(APPEND content "${folder}/\n")
endforeach()

# One staging file per prefix, so that installs into different prefixes never share one.
string(MD5 prefix_hash "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${SERIES_MANIFEST_STAGING}/manifest-${prefix_hash}/install_manifest.txt")
file(WRITE "${staged}" "${content}")
file(INSTALL DESTINATION "${data}" TYPE FILE FILES "${staged}")
