/*
 * Turns the samples of all runs into one Figures per program and prints them as tables, goals and
 * raw dumps. Summarize does the arithmetic and the table and goal printers read its result, while
 * PrintDump works on a run directly. A figure without measurements travels as NaN from Median or
 * Max to Num, which prints it as n/a. A null pointer stands for a comparison program that has no
 * figures at all.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

namespace bench {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Num(double v, int decimals = 0) {
  if (std::isnan(v)) return "n/a";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Text already as wide as its column comes back whole, so a long label shifts the rest of its row
// instead of losing characters.
std::string Pad(const std::string& s, std::size_t width, bool right = true) {
  if (s.size() >= width) return s;
  const std::string fill(width - s.size(), ' ');
  return right ? fill + s : s + fill;
}

double Max(const std::vector<double>& v) {
  return v.empty() ? kNaN : *std::max_element(v.begin(), v.end());
}

// The parameter does not get in the way of kind::kStartup: name lookup before :: passes over
// variables.
bool IsStartOrResize(const std::string& kind) { return kind == kind::kStartup || kind == kind::kResize; }

}  // namespace

// Works in two passes: the first files each sample's numbers under its kind and into the session
// totals, the second reduces the collected lists to medians and worst values. Session totals start
// afresh with each run; those of a kind go on across all runs.
Figures Summarize(const std::vector<RunResult>& runs) {
  struct Acc {
    std::vector<double> bytes, cells, first, last, bounds;
    double sumBytes = 0, sumCells = 0;
    int notAvailable = 0, fullPages = 0;
  };
  // The map below iterates by name, so the order in which kinds first appear is kept here for the
  // table.
  std::vector<std::string> order;
  std::map<std::string, Acc> acc;
  std::vector<double> startup, startupFirst, ratios, sessionBytes, sessionCells, esc, peaks;
  std::set<std::string> problems;
  Figures f;

  for (const RunResult& run : runs) {
    double runBytes = 0, runCells = 0;
    for (const Sample& s : run.samples) {
      // Must come before acc[s.kind], which inserts the kind and would make count find it.
      if (!acc.count(s.kind)) order.push_back(s.kind);
      Acc& a = acc[s.kind];
      // A step can have produced output and still be unmeasured, because the expected screen did
      // not show. Its numbers stay out of the medians, but its kind keeps a row.
      if (!s.measured) {
        ++a.notAvailable;
        continue;
      }
      const Reaction& r = s.reaction;
      a.bytes.push_back(static_cast<double>(r.bytes));
      a.bounds.push_back(static_cast<double>(r.lowerBound));
      a.cells.push_back(r.changedCells);
      a.first.push_back(r.firstByteMs);
      a.last.push_back(r.lastByteMs);
      a.sumBytes += static_cast<double>(r.bytes);
      a.sumCells += r.changedCells;
      if (r.fullPage) {
        ++a.fullPages;
        // The end clears the screen, so that without an alternate screen
        // the farewell stands at its top: no repaint.
        if (!IsStartOrResize(s.kind) && s.kind != kind::kEscExit) ++f.fullPagesElsewhere;
      }
      if (s.kind == kind::kStartup) {
        startup.push_back(r.lastByteMs);
        startupFirst.push_back(r.firstByteMs);
      }
      // The last key only takes the terminal back; it is no presentation.
      if (s.key && s.kind != kind::kEscExit) {
        // Keys of 60, 70 and 30 bytes that change 40, 40 and 20 cells give the run 160 / 100 = 1.6
        // bytes per cell, whatever the start and the resizes cost.
        runBytes += static_cast<double>(r.bytes);
        runCells += r.changedCells;
      }
      // The last Esc counts here although the session totals leave it out: first bytes after 26
      // and 30 ms give a median of 28 and a worst of 30.
      if (s.loneEsc) esc.push_back(r.firstByteMs);
    }
    // A run without a changed cell has no ratio; dividing by zero would put infinity or NaN among
    // the values to be sorted.
    if (runCells > 0) {
      ratios.push_back(runBytes / runCells);
      sessionBytes.push_back(runBytes);
      sessionCells.push_back(runCells);
    }
    if (run.peakKb) peaks.push_back(static_cast<double>(*run.peakKb));
    if (!run.problem.empty()) problems.insert(run.problem);
  }

  for (const std::string& k : order) {
    const Acc& a = acc[k];
    KindFigures kf;
    kf.kind = k;
    kf.measured = static_cast<int>(a.bytes.size());
    kf.notAvailable = a.notAvailable;
    kf.bytes = Median(a.bytes);
    kf.lowerBound = Median(a.bounds);
    kf.cells = Median(a.cells);
    kf.firstByteMs = Median(a.first);
    kf.lastByteMs = Median(a.last);
    kf.worstFirstByteMs = Max(a.first);
    kf.worstBytes = Max(a.bytes);
    // A ratio of sums, not a median of ratios: 60 and 70 bytes over 40 cells each give 130 / 80 =
    // 1.625. Steps that changed no cell still add their bytes.
    kf.bytesPerCell = a.sumCells > 0 ? a.sumBytes / a.sumCells : kNaN;
    kf.fullPages = a.fullPages;
    f.kinds.push_back(kf);
  }
  f.startupMs = Median(startup);
  f.startupFirstByteMs = Median(startupFirst);
  // These three medians are taken separately, so the ratio need not equal bytes over cells. Runs
  // of 100/100, 200/50 and 300/100 have median bytes 200 and median cells 100, yet a median ratio
  // of 3.
  f.sessionBytesPerCell = Median(ratios);
  f.sessionBytes = Median(sessionBytes);
  f.sessionCells = Median(sessionCells);
  f.loneEscMs = Median(esc);
  f.worstLoneEscMs = Max(esc);
  f.peakKb = Median(peaks);
  f.problems.assign(problems.begin(), problems.end());
  return f;
}

// The pointer leads into f.kinds, so it holds only while f lives and its kinds stay unchanged. A
// kind the runs never met gives nullptr; one that was met but never measured is found, with
// measured at 0.
const KindFigures* FindKind(const Figures& f, const std::string& kind) {
  for (const KindFigures& k : f.kinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

void PrintKinds(std::ostream& out, const std::string& title, const Figures& f) {
  out << title << " (medians over all steps of a kind in all runs)\n";
  // The widths here must match those of the rows in the loop below, column by column.
  out << Pad("kind", 24, false) << Pad("steps", 6) << Pad("n/a", 5) << Pad("bytes", 8) << Pad("bound", 7)
      << Pad("cells", 7)
      << Pad("B/cell", 8) << Pad("1st byte ms", 12) << Pad("last ms", 9) << Pad("worst 1st", 10)
      << Pad("full page", 10) << "\n";
  for (const KindFigures& k : f.kinds) {
    out << Pad(k.kind, 24, false) << Pad(std::to_string(k.measured), 6) << Pad(std::to_string(k.notAvailable), 5)
        << Pad(Num(k.bytes), 8) << Pad(Num(k.lowerBound), 7) << Pad(Num(k.cells), 7) << Pad(Num(k.bytesPerCell, 2), 8)
        << Pad(Num(k.firstByteMs, 2), 12) << Pad(Num(k.lastByteMs, 2), 9) << Pad(Num(k.worstFirstByteMs, 2), 10)
        << Pad(k.measured > 0 ? std::to_string(k.fullPages) : "n/a", 10) << "\n";
  }
  out << "session (every key but the last): " << Num(f.sessionBytes) << " bytes for " << Num(f.sessionCells)
      << " changed cells = " << Num(f.sessionBytesPerCell, 2) << " bytes per changed cell\n";
  for (const std::string& p : f.problems) out << "note: " << p << "\n";
  out << "\n";
}

void PrintSideBySide(std::ostream& out, const Figures& dvcfg, const Figures* dialog, const Figures* curses) {
  const KindFigures* dm = FindKind(dvcfg, kind::kMenuMove);
  const KindFigures* gm = dialog ? FindKind(*dialog, kind::kMenuMove) : nullptr;
  const KindFigures* cm = curses ? FindKind(*curses, kind::kMenuMove) : nullptr;
  // A dash means the program has no figures at all, n/a that it ran but this figure was not
  // measured.
  auto cell = [](const Figures* f, double v, int decimals) { return Pad(f ? Num(v, decimals) : "-", 10); };
  auto row = [&](const std::string& name, double a, double b, double c, int decimals) {
    out << Pad(name, 40, false) << Pad(Num(a, decimals), 10) << cell(dialog, b, decimals) << cell(curses, c, decimals)
        << "\n";
  };
  // Takes the field as a pointer to member, so that one null and zero-count check serves every
  // menu move row.
  auto mv = [&](const KindFigures* k, double KindFigures::*field) { return k && k->measured ? k->*field : kNaN; };
  auto of = [](const Figures* f, double Figures::*field) { return f ? f->*field : kNaN; };
  out << Pad("side by side (medians)", 40, false) << Pad("dvcfg", 10) << Pad("dialog", 10) << Pad("ncurses", 10)
      << "\n";
  row("startup to first frame (ms)", dvcfg.startupMs, of(dialog, &Figures::startupMs), of(curses, &Figures::startupMs),
      2);
  row("  start to first byte (ms)", dvcfg.startupFirstByteMs, of(dialog, &Figures::startupFirstByteMs),
      of(curses, &Figures::startupFirstByteMs), 2);
  row("menu move: bytes", mv(dm, &KindFigures::bytes), mv(gm, &KindFigures::bytes), mv(cm, &KindFigures::bytes), 0);
  row("menu move: lower bound", mv(dm, &KindFigures::lowerBound), mv(gm, &KindFigures::lowerBound),
      mv(cm, &KindFigures::lowerBound), 0);
  row("menu move: worst bytes", mv(dm, &KindFigures::worstBytes), mv(gm, &KindFigures::worstBytes),
      mv(cm, &KindFigures::worstBytes), 0);
  row("menu move: changed cells", mv(dm, &KindFigures::cells), mv(gm, &KindFigures::cells), mv(cm, &KindFigures::cells),
      0);
  row("menu move: bytes per changed cell", mv(dm, &KindFigures::bytesPerCell), mv(gm, &KindFigures::bytesPerCell),
      mv(cm, &KindFigures::bytesPerCell), 2);
  row("menu move: first byte (ms)", mv(dm, &KindFigures::firstByteMs), mv(gm, &KindFigures::firstByteMs),
      mv(cm, &KindFigures::firstByteMs), 2);
  // The dialog column gets NaN on purpose: its session consists of menu moves and the final Esc,
  // which is no match for the editor's whole session.
  row("session: bytes per changed cell", dvcfg.sessionBytesPerCell, kNaN, of(curses, &Figures::sessionBytesPerCell),
      2);
  row("lone Esc acted on (ms)", dvcfg.loneEscMs, of(dialog, &Figures::loneEscMs), of(curses, &Figures::loneEscMs), 2);
  row("peak resident memory, VmHWM (kB)", dvcfg.peakKb, of(dialog, &Figures::peakKb), of(curses, &Figures::peakKb), 0);
  out << "(ncurses: the editor's same session with every cell painted by ncurses' own refresh)\n\n";
}

bool PrintGoals(std::ostream& out, const Figures& dvcfg, const Figures* dialog, const Figures* curses) {
  bool all = true;
  // The text is built before the call whatever the verdict, so the callers guard each pointer
  // again inside it. The met argument has no effect when measured is false.
  auto goal = [&](bool measured, bool met, const std::string& text) {
    const char* verdict = !measured ? "n/a " : met ? "PASS" : "FAIL";
    if (!measured || !met) all = false;
    out << "[" << verdict << "] " << text << "\n";
  };
  out << "goals\n";

  const KindFigures* move = FindKind(dvcfg, kind::kMenuMove);
  const bool haveMove = move && move->measured > 0;
  // The same move in dialog's menu, and the fewest bytes it could take: the
  // VGA colours' SGRs are longer than the sixteen's, so the measure is
  // against what the move must send.
  const KindFigures* dialogMove = dialog ? FindKind(*dialog, kind::kMenuMove) : nullptr;
  const bool haveDialogMove = haveMove && dialogMove && dialogMove->measured > 0;
  // If dialog needs 100 bytes for the move, the limit is 75: a median of 65 passes, 80 fails.
  goal(haveDialogMove, haveDialogMove && move->bytes <= 0.75 * dialogMove->bytes,
       "main-menu highlight move <= 0.75 x dialog's bytes for the same move: " +
           (haveMove ? Num(move->bytes) : "n/a") + " bytes (lower bound " +
           (haveMove ? Num(move->lowerBound) : "n/a") + ") against " +
           (haveDialogMove ? Num(dialogMove->bytes) : "n/a") + " (lower bound " +
           (haveDialogMove ? Num(dialogMove->lowerBound) : "n/a") + "), " +
           (haveDialogMove ? Num(move->bytes / dialogMove->bytes, 2) : "n/a") + " x");

  const bool haveSession = !std::isnan(dvcfg.sessionBytesPerCell) && curses && !std::isnan(curses->sessionBytesPerCell);
  goal(haveSession, haveSession && dvcfg.sessionBytesPerCell <= 0.8 * curses->sessionBytesPerCell,
       "session <= 0.8 x the bytes per changed cell of ncurses' own refresh: " +
           Num(dvcfg.sessionBytesPerCell, 2) + " against " + (curses ? Num(curses->sessionBytesPerCell, 2) : "n/a") +
           " (" + (haveSession ? Num(dvcfg.sessionBytesPerCell / curses->sessionBytesPerCell, 2) : "n/a") + " x)");

  const KindFigures* start = FindKind(dvcfg, kind::kStartup);
  const KindFigures* resize = FindKind(dvcfg, kind::kResize);
  const bool haveStart = start && start->measured > 0;
  const bool haveResize = resize && resize->measured > 0;
  // Every measured start must have cleared the screen, and so must every measured resize; a
  // session without a measured resize can still pass. The clear sent with the last key does not
  // count as elsewhere, since Summarize leaves it out.
  const bool pagesOk = haveStart && start->fullPages == start->measured && dvcfg.fullPagesElsewhere == 0 &&
                       (!haveResize || resize->fullPages == resize->measured);
  goal(haveStart, pagesOk,
       "whole page sent only at start and after a resize: at start " +
           (haveStart ? std::to_string(start->fullPages) + " of " + std::to_string(start->measured) : "n/a") +
           ", after a resize " +
           (haveResize ? std::to_string(resize->fullPages) + " of " + std::to_string(resize->measured) : "n/a") +
           ", at any other step " + std::to_string(dvcfg.fullPagesElsewhere));

  const bool haveEsc = !std::isnan(dvcfg.loneEscMs);
  // The median decides; the worst value is printed for information and cannot fail the goal.
  goal(haveEsc, haveEsc && dvcfg.loneEscMs <= 50,
       "lone Esc acted on within 50 ms (aim 25): " + Num(dvcfg.loneEscMs, 2) + " ms (worst " +
           Num(dvcfg.worstLoneEscMs, 2) + ")");

  const bool haveStartup = !std::isnan(dvcfg.startupMs) && dialog && !std::isnan(dialog->startupMs);
  goal(haveStartup, haveStartup && dvcfg.startupMs <= 1.5 * dialog->startupMs,
       "startup to first frame <= 1.5 x dialog's: " + Num(dvcfg.startupMs, 2) + " ms against " +
           (dialog ? Num(dialog->startupMs, 2) : "n/a") + " ms (" +
           (haveStartup ? Num(dvcfg.startupMs / dialog->startupMs, 2) : "n/a") + " x)");

  const bool havePeak = !std::isnan(dvcfg.peakKb);
  // The figure is in kB, so 4096 is the 4 MB limit; 3000 kB passes and prints as 2.93 MB.
  goal(havePeak, havePeak && dvcfg.peakKb <= 4096,
       "peak resident memory <= 4 MB: " + Num(dvcfg.peakKb) + " kB (" + Num(dvcfg.peakKb / 1024, 2) + " MB)");
  return all;
}

void PrintDump(std::ostream& out, const RunResult& run, const std::string& kind) {
  out << "raw output of the steps \"" << kind << "\" in the first run\n";
  for (const Sample& s : run.samples) {
    if (s.kind != kind) continue;
    // A step that answered but missed its expected screen is still dumped, since its bytes can
    // show what came instead; n/a is left for steps without any output.
    if (!s.measured && !s.reaction.responded) {
      out << "  " << s.label << ": n/a\n";
      continue;
    }
    out << "  " << s.label << ": " << s.reaction.bytes << " bytes, " << s.reaction.changedCells
        << " changed cells\n    " << Escaped(s.reaction.raw) << "\n";
  }
  out << "\n";
}

}  // namespace bench
