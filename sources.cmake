# The program's sources by part, each file named once, relative to the repository's root: the
# one list that the desktop build (CMakeLists.txt) and the browser build (web/CMakeLists.txt)
# both include, the browser build leaving out by name what it cannot have.

# The numeric core: program state, series, colouring, the marker's cells and the panel's text,
# and the picture of any size composed of their stages. No SDL or SDL_ttf calls. The grid's
# SIMD kernel is each build's own (series/horner_simd.cpp, web/horner_wasm.cpp).
set(SERIES_CORE_SOURCES
  app/state.cpp
  app/frame.cpp
  base/large_pages.cpp
  base/thread_pool.cpp
  base/data_folders.cpp
  picture/marker.cpp
  series/polynomial.cpp
  series/grid.cpp
  series/window_grid.cpp
  series/grid_geometry.cpp
  series/mirror.cpp
  series/horner_portable.cpp
  colouring/gradient.cpp
  colouring/palette.cpp
  colouring/ranking.cpp
  colouring/border.cpp
  picture/info_text.cpp
  picture/stores.cpp
  picture/rgb_image.cpp
  picture/picture.cpp)

# The keyboard commands, and a session's frames with their inputs and their replay.
set(SERIES_COMMANDS_SOURCES
  app/keys.cpp
  session/mouse.cpp
  session/history.cpp
  session/apply_input.cpp
  session/frame_step.cpp
  session/replay.cpp
  session/start_view.cpp)

# Drawing into the window: SDL for the pixels, SDL_ttf for the panel's text, the font's file and
# the explorer's icon (libspng), which the page has not.
set(SERIES_DISPLAY_SOURCES
  display/plot.cpp
  display/info_panel.cpp
  display/help_overlay.cpp
  display/font.cpp
  display/font_search.cpp
  display/window_icon.cpp)

# The settings as text: the values, the key names, the option table and its reader, the frame
# pattern, the settings' chunks of a PNG and their reading back, the journal's format, the view
# as a link's fragment.
set(SERIES_SETTINGS_SOURCES
  settings/options.cpp
  settings/values.cpp
  settings/key_names.cpp
  settings/frame_pattern.cpp
  settings/settings_text.cpp
  settings/png_chunks.cpp
  settings/png_settings.cpp
  settings/journal.cpp
  settings/view_fragment.cpp)

# The window's session beyond its frames: its command line, saved views and journal.
set(SERIES_WINDOW_SOURCES
  session/command_line.cpp
  session/save_view.cpp
  session/view_picture.cpp
  session/explorer_plot.cpp
  session/journal.cpp)

# The window's own main.
set(SERIES_WINDOW_MAIN app/main.cpp)
