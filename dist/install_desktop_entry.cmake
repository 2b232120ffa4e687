# Install-time step: writes the desktop entry for the prefix being installed to and installs it
# with file(INSTALL), so that it is listed in install_manifest.txt like every other file.
# The install code before this script sets SERIES_DESKTOP_TEMPLATE, SERIES_DESKTOP_STAGING,
# SERIES_BINDIR and SERIES_APPLICATIONS_DIR (the folders relative to the prefix, or absolute).

function(series_full_path out folder)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

# The Exec key as the desktop-entry format reads it: a quoted argument, in which ", `, $ and \
# take a backslash and % is doubled (it starts field codes); the key's value is then a string,
# whose escaping doubles every backslash once more.
function(series_exec_value out path)
  if(path MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The desktop entry cannot name a launcher whose path holds a control "
                        "character: ${path}")
  endif()
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" value "\"${quoted}\"")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

series_full_path(bindir "${SERIES_BINDIR}")
series_full_path(applications "${SERIES_APPLICATIONS_DIR}")
series_exec_value(EXEC "${bindir}/series-explorer")

# One staging file per prefix, so that installs into different prefixes never share one.
string(MD5 prefix_hash "${CMAKE_INSTALL_PREFIX}")
set(staged "${SERIES_DESKTOP_STAGING}/desktop-${prefix_hash}/series-explorer.desktop")
configure_file("${SERIES_DESKTOP_TEMPLATE}" "${staged}" @ONLY)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${staged}")
