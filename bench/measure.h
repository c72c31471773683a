// What one key (or one resize) costs on the terminal: the output it
// provokes, how many cells of the screen it changes and how long the first
// and the last byte of that output take to arrive. Measured through the
// pseudo-terminal driver of the end-to-end tests, as a terminal emulator
// would see it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace bench {

using Clock = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

using e2e::ShownCell;

// The top-left cols x rows cells of the emulator's screen, row after row.
struct Snapshot {
  int cols = 0;
  int rows = 0;
  std::vector<ShownCell> cells;
};
Snapshot TakeSnapshot(const e2e::PtyTerminal& t, int cols, int rows);
// Cells that differ between two snapshots of the same size (every cell of
// the larger one counts when the sizes differ).
int ChangedCells(const Snapshot& before, const Snapshot& after);

// Whether the bytes clear the whole screen (ED 2, what ncurses sends before
// it repaints every cell).
bool ClearsScreen(const std::string& bytes);

struct Reaction {
  bool responded = false;  // at least one byte came back
  double firstByteMs = 0;  // from the write of the key to the first byte
  double lastByteMs = 0;   // to the last byte before the output went quiet
  std::size_t bytes = 0;
  int changedCells = 0;
  // The fewest bytes that could have made the change: the changed cells'
  // glyphs, and for each run of changed cells in a row one cursor move and
  // one colour change.
  std::size_t lowerBound = 0;
  bool fullPage = false;   // the output cleared and repainted the screen
  std::string raw;
};

struct Timing {
  ms firstByteTimeout{1000};  // no byte by then: the key got no response
  ms quiet{50};               // the output has settled after this long without a byte
};

// Reads what is pending, snapshots the screen, calls send (which writes the
// key) and collects the output it provokes until it settles. Cells are
// compared over the top-left cols x rows.
// The lower bound of a change from before to after (same size).
std::size_t LowerBound(const Snapshot& before, const Snapshot& after);

Reaction Measure(e2e::PtyTerminal& t, const std::function<bool()>& send, const Timing& timing,
                 int cols = 80, int rows = 25);

// The peak resident set size (VmHWM) of a running process in kB.
std::optional<long> PeakResidentKb(pid_t pid);

// Median of the values; NaN for none.
double Median(std::vector<double> values);

// Control bytes shown as \e, \r, \n, \xNN: raw terminal output made readable.
std::string Escaped(const std::string& bytes);

}  // namespace bench
