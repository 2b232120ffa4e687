# Build step: an icon, series-render's start view at SERIES_ICON_SIZE pixels, for the desktop entry
# and for the page's manifest. What series-render says (the radius, the timing lines) stays out of
# the build's output unless it fails.
# Set by the caller: SERIES_RENDER (the program), SERIES_ICON (the PNG to write) and
# SERIES_ICON_SIZE (its side in pixels).

cmake_policy(VERSION 3.25)
execute_process(
  COMMAND "${SERIES_RENDER}" --size ${SERIES_ICON_SIZE} --threads 1 --output "${SERIES_ICON}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "series-render could not make the icon (${status}):\n${output}")
endif()
