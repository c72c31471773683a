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

bool ClearsScreen(const std::string& bytes) { return bytes.find("\x1b[2J") != std::string::npos; }

namespace {

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

Reaction Measure(e2e::PtyTerminal& t, const std::function<bool()>& send, const Timing& timing, int cols,
                 int rows) {
  Reaction r;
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
  r.changedCells = ChangedCells(before, TakeSnapshot(t, cols, rows));
  r.fullPage = ClearsScreen(r.raw);
  return r;
}

std::optional<long> PeakResidentKb(pid_t pid) {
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
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Escaped(const std::string& bytes) {
  std::string out;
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
