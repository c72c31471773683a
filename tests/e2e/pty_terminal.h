// PtyTerminal runs a real program on a pseudo-terminal and keeps a libvterm
// screen of everything it wrote, so an end-to-end test sees what a terminal
// emulator would show: characters, colours, attributes, the cursor, and the
// primary/alternate screen switch an ncurses program does on start and exit.
//
// Coordinates are 1-based (col, row), the way the program addresses its text
// page. Every wait is bounded and returns false on timeout; put ScreenDump()
// in the failure message to see what was on the screen instead.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace e2e {

// Bytes an xterm sends for common keys with the cursor keys in normal mode.
// A program that enables keypad transmit (ncurses keypad(), terminfo smkx)
// switches xterm to application cursor mode, where Up is "\x1bOA" and Home
// "\x1bOH", and with TERM=xterm-256color ncurses then knows only those: it
// reads "\x1b[A" as Esc, '[', 'A'. PtyTerminal::SendKey() follows the
// switch; these constants don't.
namespace keys {
inline constexpr char kUp[] = "\x1b[A";
inline constexpr char kDown[] = "\x1b[B";
inline constexpr char kRight[] = "\x1b[C";
inline constexpr char kLeft[] = "\x1b[D";
inline constexpr char kHome[] = "\x1b[H";
inline constexpr char kEnd[] = "\x1b[F";
inline constexpr char kPgUp[] = "\x1b[5~";
inline constexpr char kPgDn[] = "\x1b[6~";
inline constexpr char kIns[] = "\x1b[2~";
inline constexpr char kDel[] = "\x1b[3~";
inline constexpr char kF1[] = "\x1bOP";
inline constexpr char kEnter[] = "\r";
inline constexpr char kEsc[] = "\x1b";
inline constexpr char kBackspace[] = "\x7f";
inline constexpr char kTab[] = "\t";
inline constexpr char kShiftTab[] = "\x1b[Z";

// F1..F12 as xterm sends them ("\x1bOP".."\x1bOS", then "\x1b[15~".."\x1b[24~").
std::string F(int n);
// Ctrl+letter: the letter's control code, e.g. Ctrl('q') == "\x11".
std::string Ctrl(char c);
// Alt+key the xterm way (metaSendsEscape): ESC followed by the key.
std::string Alt(char c);
}  // namespace keys

// Keys for PtyTerminal::SendKey(), which asks libvterm for the bytes, so the
// current cursor-key and keypad modes of the screen are honoured.
enum class Key {
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kEnter, kEsc, kBackspace, kTab,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};
enum KeyMod : unsigned { kNoMod = 0, kShift = 1, kAlt = 2, kCtrl = 4 };

// How the program ended: an exit code, or the signal that killed it.
struct ExitStatus {
  int code = -1;   // exit code when it exited normally, else -1
  int signal = 0;  // terminating signal, else 0

  static ExitStatus Exited(int c) { return {c, 0}; }
  static ExitStatus Signalled(int s) { return {-1, s}; }
  bool operator==(const ExitStatus&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ExitStatus& s);

// Environment entries for the child. A value replaces the default (or adds a
// variable); std::nullopt removes a default such as LANG.
using EnvOverrides = std::map<std::string, std::optional<std::string>>;

struct CellPos {
  int col = 0;
  int row = 0;
  bool operator==(const CellPos&) const = default;
};
std::ostream& operator<<(std::ostream& os, const CellPos& p);

// Colour values besides palette indexes 0..255.
inline constexpr int kDefaultColor = -1;  // terminal default fg/bg (SGR 39/49)
inline constexpr int kOtherColor = -2;    // direct RGB that is not in 0..15
inline constexpr int kNoCell = -3;        // position outside the screen

// One cell as the emulator shows it: the glyph, its colours and the
// attributes that change its look.
struct ShownCell {
  char32_t ch = 0;
  int fg = 0;
  int bg = 0;
  bool bold = false;
  bool reverse = false;
  bool operator==(const ShownCell&) const = default;
};

class PtyTerminal {
 public:
  using Clock = std::chrono::steady_clock;
  using ms = std::chrono::milliseconds;

  PtyTerminal();
  ~PtyTerminal();  // SIGKILLs the program's process group and reaps it
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts argv[0] (searched in PATH when it has no '/'; a relative path is
  // taken from cwd) on a new pty of cols x rows in working directory cwd
  // (empty: this process's cwd).
  // The child's environment is clean: PATH and HOME from this process,
  // TERM=xterm-256color, LANG=C.UTF-8, the sanitizer option variables if set
  // here, then env applied on top. False with Error() set if the program
  // could not be started; an exec failure is reported here, not as exit 127.
  bool Start(const std::vector<std::string>& argv, const std::string& cwd = "",
             const EnvOverrides& env = {}, int cols = 80, int rows = 25);
  const std::string& Error() const { return error_; }
  pid_t Pid() const { return pid_; }
  bool Running();  // started, not yet reaped

  // Input. Raw bytes go to the program unchanged; SendKey asks the screen
  // model which bytes the key produces in the current modes. Both first read
  // pending output so the modes are up to date. False if the bytes could not
  // all be written (program gone, or not reading input for seconds).
  bool SendKeys(std::string_view bytes);
  bool SendKey(Key key, unsigned mods = kNoMod);

  // Waiting. Each reads output while it waits and returns as soon as the
  // condition holds. WaitFor/WaitForText/WaitForRowContains also give up
  // early once the program has closed the terminal, as nothing can change.
  bool WaitFor(const std::function<bool(const PtyTerminal&)>& pred, ms timeout = ms(5000));
  bool WaitForText(std::string_view text, ms timeout = ms(5000));
  bool WaitForRowContains(int row, std::string_view text, ms timeout = ms(5000));
  // True once no output has arrived for `quiet`; false if output kept coming
  // for all of `total`.
  bool WaitQuiet(ms quiet = ms(150), ms total = ms(5000));
  // The exit status once the program has ended and its last output has been
  // read; nullopt if it is still running at the timeout.
  std::optional<ExitStatus> WaitForExit(ms timeout = ms(5000));
  // Reads what output is there or arrives within timeout; returns the byte count.
  size_t Pump(ms timeout = ms(0));
  // A terminal that stops reading (its flow stopped, its connection
  // jammed): while stalled nothing the program writes is read, so that its
  // writes block once the terminal's buffer is full. The waits still wait.
  void StallOutput(bool stalled) { stalled_ = stalled; }

  // Sets the pty window size (the program gets SIGWINCH) and the screen size.
  void Resize(int cols, int rows);
  bool Signal(int sig);  // sends sig to the program (not its process group)

  // Screen, 1-based. Out-of-range positions read as kNoCell / 0 / "".
  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  // Code point of the cell; U+0020 for an empty cell, 0 for the right half
  // of a double-width character (and outside the screen).
  char32_t CellChar(int col, int row) const;
  // Palette index (0..255) of an indexed colour, also for direct RGB that
  // equals one of the 16 palette colours; kDefaultColor or kOtherColor else.
  // SGR 30-37/40-47 give 0..7, 90-97/100-107 give 8..15; bold does not
  // brighten the index.
  int CellFg(int col, int row) const;
  int CellBg(int col, int row) const;
  bool Bold(int col, int row) const;
  bool Reverse(int col, int row) const;
  bool Underline(int col, int row) const;
  // The top-left cols x rows cells, row after row (the 80 x 25 page by
  // default), for comparing whole pictures.
  std::vector<ShownCell> Cells(int cols = 80, int rows = 25) const;
  std::string RowText(int row) const;         // exactly Cols() cells as UTF-8
  std::string RowTextTrimmed(int row) const;  // same without trailing blanks
  std::vector<std::string> ScreenLines() const;  // RowTextTrimmed of all rows
  bool ScreenContains(std::string_view text) const;
  std::optional<CellPos> Find(std::string_view text) const;  // first, row-major
  CellPos CursorPos() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreen() const { return alt_screen_; }
  // Lines that scrolled off the top of the primary screen, oldest first.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }
  // Every row with its number, the cursor and the screen in use, for
  // failure messages.
  std::string ScreenDump() const;

  // Raw log of everything the program wrote, for byte counts and checks for
  // control sequences that must not appear.
  const std::string& RawOutput() const { return raw_; }
  size_t Mark() const { return raw_.size(); }
  std::string BytesSince(size_t mark) const;

 private:
  struct Glue;  // libvterm callbacks and cell access, in the .cpp

  bool ReadAvailable(size_t* total);
  void Feed(const char* data, size_t n);
  bool WriteAll(std::string_view bytes, ms timeout);
  bool FlushAnswers();
  bool TryReap();

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  int cols_ = 0;
  int rows_ = 0;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool eof_ = false;  // the program side of the pty is closed
  bool stalled_ = false;
  ExitStatus status_;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  std::string raw_;
  // The first bytes of a UTF-8 character whose last bytes have not been
  // read yet: libvterm 0.1.4 shows a character split across two writes to
  // it as U+FFFD, so it is given whole characters only.
  std::string partial_;
  std::string answers_;  // bytes libvterm sends back: query replies, keys
  std::vector<std::string> scrollback_;
  std::string error_;
};

}  // namespace e2e
