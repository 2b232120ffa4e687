# Install-time step, before any file is installed: notes which of the install's folders, and of
# the folders above them, do not exist yet. Those are the ones this install makes, and the only
# ones the uninstall may remove (dist/install_manifest.cmake writes them down).
# The install code before this script sets SERIES_INSTALL_FOLDERS: every folder the install rules
# put files in, relative to the prefix or absolute. Paths are noted as the install's manifest
# lists files, without DESTDIR, which a staged install puts before each of them.

cmake_policy(VERSION 3.25)

set(SERIES_INSTALL_ROOTS "")
set(SERIES_FOLDERS_MADE "")
foreach(folder IN LISTS SERIES_INSTALL_FOLDERS)
  if(IS_ABSOLUTE "${folder}")
    set(path "${folder}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
  list(APPEND SERIES_INSTALL_ROOTS "${path}")
  # Up from the folder to the first one that exists (or the root, under a DESTDIR yet to be made).
  while(NOT path STREQUAL "/" AND NOT EXISTS "$ENV{DESTDIR}${path}"
        AND NOT IS_SYMLINK "$ENV{DESTDIR}${path}")
    list(APPEND SERIES_FOLDERS_MADE "${path}")
    cmake_path(GET path PARENT_PATH path)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES SERIES_FOLDERS_MADE)
