// Appended to the program's JavaScript, inside the toolchain's own scope, where its SDL object
// keeps the table from browser key codes to SDL key symbols. Chromium reports Minus and Equals
// as 189 and 187, which the table lacks (it has Firefox's 173 for Minus, and Firefox's 61 for
// Equals already is SDL's), so without these entries the two keys would reach the program as
// symbols it has no command for.
SDL.keyCodes[189] = 45; // SDLK_MINUS
SDL.keyCodes[187] = 61; // SDLK_EQUALS
