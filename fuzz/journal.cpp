#include "fuzz/journal.h"

#include <cfloat>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/state.h"
#include "session/replay.h"
#include "settings/journal.h"

namespace {

void Check(bool promise) {
  if (!promise) std::abort();
}

// The journal as the window would have written it.
std::string Written(const Journal& j) {
  std::string text = JournalHeader(j.view);
  char word[JOURNAL_WORD_SIZE];
  for (const JournalFrame& f : j.frames) {
    text += std::to_string(f.frame);
    for (const Input& input : f.inputs) {
      JournalWord(input, word);
      text += std::string(" ") + word;
    }
    text += "\n";
  }
  if (j.ended) text += "end " + std::to_string(j.last) + "\n";
  return text;
}

}  // namespace

int RunJournal(const uint8_t* bytes, size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  Journal journal;
  if (!ReadJournal(text, journal).empty()) return 0;
  int previous = -1;
  for (const JournalFrame& f : journal.frames) {
    Check(f.frame > previous && f.frame <= MAX_JOURNAL_FRAME && !f.inputs.empty());
    for (const Input& input : f.inputs) Check(InputInBounds(input));
    previous = f.frame;
  }
  Check(journal.last >= previous && journal.last >= 0);
  Check(IsFiniteSquare(SquareOf(journal.view.settings)));

  // The end line read is the one the window writes for the journal's last frame, to the letter,
  // and the last whole line (a line the window had not finished may follow it).
  if (journal.ended) {
    const std::string whole = text.substr(0, text.rfind('\n') + 1);
    const std::size_t at = whole.rfind("\nend ");
    Check(at != std::string::npos &&
          whole.compare(at + 1, std::string::npos, "end " + std::to_string(journal.last) + "\n") ==
              0);
  }

  Journal again;
  Check(ReadJournal(Written(journal), again).empty());
  Check(again.view.settings == journal.view.settings && again.view.keys == journal.view.keys &&
        again.view.drift_given == journal.view.drift_given &&
        again.view.explore == journal.view.explore && again.last == journal.last &&
        again.ended == journal.ended && again.view.drift == journal.view.drift &&
        again.frames.size() == journal.frames.size());
  for (std::size_t k = 0; k < journal.frames.size(); ++k) {
    Check(again.frames[k].frame == journal.frames[k].frame &&
          again.frames[k].inputs == journal.frames[k].inputs);
  }

  // Every journal read is replayed: its frames are bounded by MAX_JOURNAL_FRAME, a day of them,
  // which replays in some 20 ms.
  RestoreStartSettings();
  const std::vector<ShownFrame> shown = ReplayJournal(journal, journal.last, 1);
  Check(shown.size() == 1);
  // The keys and gestures keep their bounds whatever the journal holds.
  Check(MAX >= DBL_MIN && POLYNOM_M >= 1 && POLYNOM_M <= MAX_TERMS && LEVELS >= 2);
  return 0;
}
