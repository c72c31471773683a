/*
 * Times what one key press provokes on a pseudo-terminal and compares the screen before and after
 * it. Measure ties most of it together: it drains old output, takes a snapshot, sends the key,
 * waits for a first byte and then for silence, and takes a second snapshot. Both snapshots go to
 * ChangedCells and LowerBound, the raw bytes to ClearsScreen. Apart from that path stand a memory
 * reading from /proc, a median and an escaper for printing.
 */
#include "measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

namespace bench {

Snapshot TakeSnapshot(const e2e::PtyTerminal& t, int cols, int rows) {
  Snapshot s;
  s.cols = cols;
  s.rows = rows;
  s.cells = t.Cells(cols, rows);
  return s;
}

int ChangedCells(const Snapshot& before, const Snapshot& after) {
  if (before.cols != after.cols || before.rows != after.rows)
    return static_cast<int>(std::max(before.cells.size(), after.cells.size()));
  int changed = 0;
  for (std::size_t i = 0; i < before.cells.size(); ++i)
    if (!(before.cells[i] == after.cells[i])) ++changed;
  return changed;
}

namespace {

std::size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The shortest SGR that sets a background of the palette index.
std::size_t ColourChangeLength(int colour) {
  if (colour < 8) return 5;                  // ESC [ 4 n m, or 4 9 for the default
  if (colour >= 8 && colour < 16) return 6;  // ESC [ 1 0 n m
  return 8 + std::to_string(colour).size();  // ESC [ 4 8 ; 5 ; n m
}

}  // namespace

// Three changed ASCII cells from row 3, column 5 on, with palette background 1, come to 3 glyph
// bytes, 6 for the move and 5 for the colour: 14. Snapshots of different sizes share no cell
// index, so they get 0.
std::size_t LowerBound(const Snapshot& before, const Snapshot& after) {
  if (before.cols != after.cols || before.rows != after.rows) return 0;
  std::size_t bound = 0;
  for (int row = 0; row < after.rows; ++row) {
    // A run ends with its row, so a change that goes on in the next row is charged another move
    // and colour.
    bool inRun = false;
    for (int col = 0; col < after.cols; ++col) {
      const std::size_t i = static_cast<std::size_t>(row * after.cols + col);
      const bool changed = !(before.cells[i] == after.cells[i]);
      if (changed) {
        bound += Utf8Length(after.cells[i].ch == 0 ? U' ' : after.cells[i].ch);
        if (!inRun) {
          // ESC [ row ; col H, and the run's colour.
          bound += 4 + std::to_string(row + 1).size() + std::to_string(col + 1).size();
          // The background of the run's first cell is charged; later colour changes inside the run
          // are left out, which keeps the bound low.
          bound += ColourChangeLength(after.cells[i].bg);
        }
      }
      inRun = changed;
    }
  }
  return bound;
}

bool ClearsScreen(const std::string& bytes) { return bytes.find("\x1b[2J") != std::string::npos; }

namespace {

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

Reaction Measure(e2e::PtyTerminal& t, const std::function<bool()>& send, const Timing& timing, int cols,
                 int rows) {
  Reaction r;
  // Output still pending from an earlier key would otherwise be counted and timed as this one's.
  t.Pump();
  const Snapshot before = TakeSnapshot(t, cols, rows);
  const std::size_t mark = t.Mark();
  const Clock::time_point sent = Clock::now();
  if (!send()) return r;

  // The first byte: each Pump returns as soon as output is there, so the
  // clock is read right after it arrived.
  const Clock::time_point deadline = sent + timing.firstByteTimeout;
  Clock::time_point first{};
  while (t.Mark() == mark) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    // Rounded up, so that a remainder below one millisecond does not become a wait of zero.
    const ms left = std::chrono::ceil<ms>(deadline - now);
    if (t.Pump(left) == 0 && t.Mark() == mark) {
      // The program may have closed the terminal, when Pump returns at once.
      std::this_thread::sleep_for(ms(1));
    }
  }
  if (t.Mark() == mark) return r;
  first = Clock::now();

  // The rest, until nothing more comes for the quiet time.
  Clock::time_point last = first;
  while (t.Pump(timing.quiet) > 0) last = Clock::now();

  r.responded = true;
  r.firstByteMs = MsBetween(sent, first);
  r.lastByteMs = MsBetween(sent, last);
  r.raw = t.BytesSince(mark);
  r.bytes = r.raw.size();
  const Snapshot after = TakeSnapshot(t, cols, rows);
  r.changedCells = ChangedCells(before, after);
  r.lowerBound = LowerBound(before, after);
  r.fullPage = ClearsScreen(r.raw);
  return r;
}

std::optional<long> PeakResidentKb(pid_t pid) {
  // For a pid without a process the file does not open, the loop ends at once and the result is
  // nullopt.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    long kb = 0;
    if (fields >> kb) return kb;
  }
  return std::nullopt;
}

double Median(std::vector<double> values) {
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // For {4, 1, 3, 2} the sorted middle pair is 2 and 3, which gives 2.5.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  // Unsigned, because a signed char would make UTF-8 bytes negative and send them into the branch
  // for control bytes.
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace bench
