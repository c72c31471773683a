// The benchmark's figures: medians over the runs per kind of step, the two
// programs side by side, and the goals with the figures measured.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "session.h"

namespace bench {

// One kind of step over all runs.
struct KindFigures {
  std::string kind;
  int measured = 0;
  int notAvailable = 0;
  double bytes = 0;        // medians
  double lowerBound = 0;   // the fewest bytes the change could take (measure.h)
  double cells = 0;
  double firstByteMs = 0;
  double lastByteMs = 0;
  double worstFirstByteMs = 0;
  double worstBytes = 0;
  double bytesPerCell = 0;  // all bytes over all changed cells of the kind
  int fullPages = 0;        // steps whose output repainted the whole screen
};

// The figures of one program over its runs; NaN where nothing was measured.
struct Figures {
  std::vector<KindFigures> kinds;  // in the order the session meets them
  double startupMs = 0;            // start to the last byte of the first frame
  double startupFirstByteMs = 0;
  double sessionBytesPerCell = 0;  // per run, every key but the last; median
  double sessionBytes = 0;
  double sessionCells = 0;
  double loneEscMs = 0;            // first byte after a lone Esc: median, worst
  double worstLoneEscMs = 0;
  double peakKb = 0;
  int fullPagesElsewhere = 0;      // full repaints not at the start or a resize
  std::vector<std::string> problems;
};

Figures Summarize(const std::vector<RunResult>& runs);
const KindFigures* FindKind(const Figures& f, const std::string& kind);

void PrintKinds(std::ostream& out, const std::string& title, const Figures& f);
// The figures of the editor, of dialog and of the editor as ncurses alone
// paints it (curses), side by side; dialog and curses where measured.
void PrintSideBySide(std::ostream& out, const Figures& dvcfg, const Figures* dialog, const Figures* curses);
// Prints each goal with its figure; false if one is missed (or not measured).
bool PrintGoals(std::ostream& out, const Figures& dvcfg, const Figures* dialog, const Figures* curses);
// The raw output of every step of one kind in a run, escaped.
void PrintDump(std::ostream& out, const RunResult& run, const std::string& kind);

}  // namespace bench
