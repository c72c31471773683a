#pragma once
// Shared pieces of the end-to-end tests: a fresh BBS directory per test, the
// DV.CFG a new run writes, the title screen as a terminal must show it, and
// the usual road through the program (title key, Esc out of the menu, the
// save prompt).
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "tests/temp_bbs.h"

namespace e2e {

using namespace std::chrono_literals;

inline constexpr const char* kBinary = DVCFG_BINARY;
inline constexpr const char* kFarewell = "Thank you for using Dorvandine 1.30 !";
inline constexpr const char* kSavePrompt = "Save Config ? [Y/N]";

using testing_support::TempBbs;

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names of the entries of a directory, sorted.
std::vector<std::string> ListDir(const std::string& path);

// Empty when the file holds exactly want; else where the two part, for a
// failure message that does not print thousands of bytes.
std::string FileDifference(const std::optional<std::string>& got, const std::string& want);

// The 3456 bytes of a DV.CFG created with the defaults.
std::string DefaultConfig();

// The terminal's palette index of PC colour n (0..15) among sixteen: blue
// and red, cyan and brown trade places.
int AnsiOf(int pc);
// The same on a terminal of 256 colours (the tests' TERM=xterm-256color):
// the entry of the colour cube or grey ramp nearest the PC's VGA colour.
int VgaOf(int pc);

// Starts the program in dir on a fresh terminal; fails the test on error.
void StartProgram(PtyTerminal& t, const std::string& dir, const EnvOverrides& env = {},
                  int cols = 80, int rows = 25);
// Waits until the whole title screen is drawn and the program waits for its
// key.
::testing::AssertionResult WaitForTitle(PtyTerminal& t);
// From the title screen to the main menu (any key), down to its help box.
::testing::AssertionResult TitleToMenu(PtyTerminal& t);
// From the main menu to the save prompt (Esc).
::testing::AssertionResult MenuToSavePrompt(PtyTerminal& t);
// From the main menu out through the save prompt with the answer (Esc, then
// "Y" or "N"): exit status 0.
::testing::AssertionResult LeaveAnswering(PtyTerminal& t, const std::string& answer);
// The same with N, and the terminal given back.
::testing::AssertionResult LeaveWithoutSaving(PtyTerminal& t);

// The program's end: its exit status, and then everything it wrote, up to
// the close of its side of the terminal (on a loaded machine the last
// output can reach the test well after the exit). Nullopt if it is still
// running at the timeout.
std::optional<ExitStatus> WaitForEnd(PtyTerminal& t, PtyTerminal::ms timeout = 10s);
// Reads the program's output until its side of the terminal is closed.
void ReadToClose(PtyTerminal& t);

// Waits until the check holds (reading output meanwhile) and returns its
// last result: for a screen that a repaint must bring about.
::testing::AssertionResult Eventually(PtyTerminal& t,
                                      const std::function<::testing::AssertionResult(const PtyTerminal&)>& check,
                                      PtyTerminal::ms timeout = 10s);

// The terminal is given back: alternate screen left, cursor shown, cursor
// keys out of application mode and the meta mode off again.
::testing::AssertionResult TerminalRestored(const PtyTerminal& t);

// How the terminal shows the colours of a cell: 256 colours as the VGA
// colours, 16 colours as they are, or 8 colours with bright foregrounds as
// bold.
enum class Palette { kVga, kSixteen, kEight };
// PC colour n as the palette shows it.
int ColourIn(Palette palette, int pc);

// Checks every one of the 2000 cells of the title screen: glyph, foreground,
// background and, with eight colours, bold; the rest of a larger terminal
// blank. A failure lists the differences and the screen.
// Glyphs: Unicode (a UTF-8 locale) or the terminal's line-drawing set, where
// the light shade shows as the checkerboard (U+2592) and text is ASCII.
enum class Glyphs { kUnicode, kLineDrawing };
::testing::AssertionResult TitleScreenShown(const PtyTerminal& t, Palette palette = Palette::kVga,
                                            Glyphs glyphs = Glyphs::kUnicode);

// A program run without a terminal: standard input from stdinPath, standard
// output and error captured.
struct Captured {
  int status = -1;  // exit code, or 128 + signal
  std::string out;
  std::string err;
};
Captured RunCaptured(const std::vector<std::string>& argv, const std::string& cwd,
                     const std::string& stdinPath = "/dev/null");

}  // namespace e2e
