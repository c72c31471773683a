// The benchmark's measuring, against small shell programs whose output per
// key is known: if these hold, a figure of the benchmark is about the
// editor, not about how it was taken.
#include "measure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report.h"

namespace bench {
namespace {

using e2e::PtyTerminal;

// A program that, for each stage, waits for one byte of input and then
// prints the stage's output (printf format).
std::vector<std::string> Stages(const std::vector<std::string>& stages) {
  std::string script = "stty raw -echo; printf '\\033[2J';";
  for (const std::string& s : stages) script += " head -c1 >/dev/null; " + s + ";";
  script += " exec sleep 30";
  return {"/bin/sh", "-c", script};
}

Timing Quick() {
  Timing t;
  t.firstByteTimeout = ms(2000);
  t.quiet = ms(200);
  return t;
}

TEST(Measure, CountsTheBytesAndTheCellsThatChangeOnScreen) {
  PtyTerminal t;
  ASSERT_TRUE(t.Start(Stages({
      "printf '\\033[3;5Habc'",          // three new cells
      "printf '\\033[3;5Habc'",          // the same again: bytes, but no change
      "printf '\\033[3;5H\\033[41mabc'", // only the background changes
      "printf '\\033[m\\033[H\\033[2Jx'",  // a clear and one cell
  })));
  ASSERT_TRUE(t.WaitQuiet(ms(200)));
  auto key = [&] { return t.SendKeys("k"); };

  struct Case {
    std::size_t bytes;
    int cells;
    bool fullPage;
    std::size_t lowerBound;  // glyphs, and a move and a colour per run
  };
  // The clear blanks the three cells of row 3 and writes one.
  const Case cases[] = {{9, 3, false, 14}, {9, 0, false, 0}, {14, 3, false, 14}, {11, 4, true, 12 + 14}};
  for (const Case& c : cases) {
    const Reaction r = Measure(t, key, Quick());
    ASSERT_TRUE(r.responded);
    EXPECT_EQ(r.bytes, c.bytes) << Escaped(r.raw);
    EXPECT_EQ(r.raw.size(), r.bytes);
    EXPECT_EQ(r.changedCells, c.cells) << Escaped(r.raw);
    EXPECT_EQ(r.fullPage, c.fullPage);
    EXPECT_EQ(r.lowerBound, c.lowerBound);
    EXPECT_LE(r.firstByteMs, r.lastByteMs);
  }
}

TEST(Measure, TakesOutputInPartsUntilItSettlesAndTimesFromTheKey) {
  PtyTerminal t;
  ASSERT_TRUE(t.Start(Stages({
      "sleep 0.05; printf '\\033[1;1Ha'; sleep 0.03; printf 'b'",
  })));
  ASSERT_TRUE(t.WaitQuiet(ms(200)));
  const Reaction r = Measure(t, [&] { return t.SendKeys("k"); }, Quick());
  ASSERT_TRUE(r.responded);
  EXPECT_EQ(r.bytes, 8u);
  EXPECT_EQ(r.changedCells, 2);
  // Lower bounds only: a sleep is never shorter than asked.
  EXPECT_GE(r.firstByteMs, 50);
  EXPECT_GE(r.lastByteMs - r.firstByteMs, 30);
}

TEST(Measure, AKeyWithoutOutputIsNoResponse) {
  PtyTerminal t;
  ASSERT_TRUE(t.Start(Stages({"true"})));
  ASSERT_TRUE(t.WaitQuiet(ms(200)));
  Timing timing = Quick();
  timing.firstByteTimeout = ms(300);
  const Reaction r = Measure(t, [&] { return t.SendKeys("k"); }, timing);
  EXPECT_FALSE(r.responded);
  EXPECT_EQ(r.bytes, 0u);
}

TEST(Measure, ReadsThePeakResidentSizeOfARunningProgram) {
  PtyTerminal t;
  ASSERT_TRUE(t.Start({"/bin/sh", "-c", "exec sleep 30"}));
  const std::optional<long> kb = PeakResidentKb(t.Pid());
  ASSERT_TRUE(kb.has_value());
  EXPECT_GT(*kb, 0);
  EXPECT_FALSE(PeakResidentKb(-1).has_value());
}

TEST(Median, OfOddEvenAndNoValues) {
  EXPECT_EQ(Median({3, 1, 2}), 2);
  EXPECT_EQ(Median({4, 1, 3, 2}), 2.5);
  EXPECT_TRUE(std::isnan(Median({})));
}

Sample Step(const char* kind, std::size_t bytes, int cells, bool fullPage = false, bool key = true,
            bool loneEsc = false, double firstMs = 1) {
  Sample s;
  s.kind = kind;
  s.measured = true;
  s.key = key;
  s.loneEsc = loneEsc;
  s.reaction.responded = true;
  s.reaction.bytes = bytes;
  s.reaction.changedCells = cells;
  s.reaction.fullPage = fullPage;
  s.reaction.firstByteMs = firstMs;
  s.reaction.lastByteMs = firstMs;
  return s;
}

TEST(Summarize, SessionRatioLeavesOutStartResizeAndTheLastKey) {
  RunResult run;
  run.samples = {
      Step(kind::kStartup, 9000, 2000, true, false),
      Step(kind::kMenuMove, 60, 40),
      Step(kind::kMenuMove, 70, 40),
      Step(kind::kResize, 9000, 0, true, false),
      Step(kind::kEsc, 30, 20, false, true, true, 26),
      Step(kind::kEscExit, 500, 1900, false, true, true, 30),
  };
  Sample missing;
  missing.kind = kind::kMenuMove;
  run.samples.push_back(missing);
  run.peakKb = 3000;

  const Figures f = Summarize({run, run});
  EXPECT_DOUBLE_EQ(f.sessionBytesPerCell, 160.0 / 100.0);
  EXPECT_EQ(f.fullPagesElsewhere, 0);
  EXPECT_DOUBLE_EQ(f.loneEscMs, 28);
  EXPECT_DOUBLE_EQ(f.worstLoneEscMs, 30);
  EXPECT_DOUBLE_EQ(f.peakKb, 3000);
  const KindFigures* move = FindKind(f, kind::kMenuMove);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->measured, 4);
  EXPECT_EQ(move->notAvailable, 2);
  EXPECT_DOUBLE_EQ(move->bytes, 65);
  EXPECT_DOUBLE_EQ(move->worstBytes, 70);
  ASSERT_EQ(f.kinds.size(), 5u);
  EXPECT_EQ(f.kinds[0].kind, kind::kStartup);
  EXPECT_EQ(f.kinds[0].fullPages, 2);

  run.samples[2].reaction.fullPage = true;  // a repaint where none belongs
  EXPECT_EQ(Summarize({run}).fullPagesElsewhere, 1);
}

}  // namespace
}  // namespace bench
