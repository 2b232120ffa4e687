// The key-storm harness: any byte string as a sequence of keys through the real command handler.
#pragma once

#include <cstddef>
#include <cstdint>

// The keys a byte stands for: every key of the command table and a few without a command.
// Byte b means KEY_STORM_KEYS[b % KEY_STORM_KEY_COUNT].
extern const int KEY_STORM_KEYS[];
extern const int KEY_STORM_KEY_COUNT;

// From the start settings, applies each byte's key (and a frame's drift after it), checking the
// bounds of every setting and the marker after each key, and the panel's text at the end; then
// the picture of the settings reached, with M capped at 64 to keep an input cheap, at a small
// size (16 to 64 cells a side, 16 + the storm's length % 49) with the marker, and the image's
// fourth bytes. The checks read the settings and the panel alone, and every stage of a picture
// takes its size: the window's 400 would find nothing that a small picture of the same settings
// does not, at a hundred times the cost.
// A broken invariant aborts, so that the fuzzer and the replay both report it.
int RunKeyStorm(const uint8_t* bytes, size_t size);
