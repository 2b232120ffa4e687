// The window's journal: its start, then a line for each frame that handled input and a last line
// for the last frame, each written as soon as its frame is drawn (settings/journal.h has the
// format), so that a session stopped at any point leaves every whole frame it showed.
//
// Invariant: after the start, nothing is allocated: a frame's line is formatted into the writer's
// own buffer. A journal that can no longer be written is said so once and then left alone; the
// window goes on.
#pragma once

#include <cstddef>
#include <string>

#include "session/start_view.h"
#include "settings/input.h"

struct JournalWriter {
  int fd = -1;       // the open journal, or -1 when there is none (or it failed)
  std::string path;  // as --journal gave it, for the messages
  int frame = 0;     // the frame being handled, from 0, the first frame shown
  char line[4096];   // the frame's line so far; written out in pieces when it fills up
  std::size_t length = 0;
  bool has_input = false;  // the frame's line has begun
};

// Creates `path`, which must not exist (nor be a link), and writes the journal's header for
// `view`, as ApplyStartView will start from it. Returns "" with `writer` open, or the complaint
// "cannot write the journal 'PATH': REASON" ("it exists already, and a journal never replaces a
// file"), having left nothing behind. Allocates: once, before the window opens.
std::string OpenJournal(const std::string& path, const StartView& view, JournalWriter& writer);

// A start that failed after the journal was made (no font, no window): the journal is closed and
// removed, as no frame of it was ever shown. Nothing without a journal.
void AbandonJournal(JournalWriter& writer);

// Adds one input the frame handles to its line. Nothing without a journal.
void RecordInput(JournalWriter& writer, const Input& input);

// After the frame is drawn: writes its line when it handled input, and when it is the last frame
// (`last`) the end line, then counts the next frame. At MAX_JOURNAL_FRAME, the last frame a
// replay takes, the end line comes too, and the journal ends there with a line on standard error.
// Nothing without a journal.
void EndJournalFrame(JournalWriter& writer, bool last);
