#include "platform/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/program_end.h"

namespace platform {
namespace {

// What a signal handler needs to give the terminal back: the saved terminal
// modes and the byte string that leaves the alternate screen, shows the
// cursor and resets the attributes. Both are prepared before any signal can
// arrive, so that the handler only calls async-signal-safe functions.
struct termios savedModes;
bool haveSavedModes = false;
char restoreSequence[256];
std::size_t restoreLength = 0;

void AppendCapability(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  const std::size_t n = std::strlen(cap);
  if (restoreLength + n >= sizeof restoreSequence) return;
  std::memcpy(restoreSequence + restoreLength, cap, n);
  restoreLength += n;
}

void RestoreTerminalFromSignal() {
  if (restoreLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, restoreSequence, restoreLength);
    (void)ignored;
  }
  if (haveSavedModes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
}

void OnEndingSignal(int sig) {
  RestoreTerminalFromSignal();
  _exit(128 + sig);
}

void OnCrashSignal(int sig) {
  RestoreTerminalFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Whose idea of the terminal is true. The cell writer leaves colours, the
// cursor's place and its visibility behind that ncurses does not know of;
// ncurses' painting leaves the writer's idea of them stale. The stop and
// continue handlers look at these too.
volatile sig_atomic_t cursesKnowsTerminal = 1;
volatile sig_atomic_t writerKnowsTerminal = 0;

// What puts the terminal into the state ncurses assumes after each refresh
// (attributes off, light grey on black), with the cursor shown: sent before
// ncurses leaves the screen for a stop. Prepared at start, like the restore
// sequence.
char handBackSequence[128];
std::size_t handBackLength = 0;

// A window-size change or a continue after a stop wakes the wait for a key
// through this pipe: a flag alone would be lost when the signal came after
// the last look at it and before the wait began.
int wakePipe[2] = {-1, -1};
constexpr char kResized = 'r';
constexpr char kContinued = 'c';

void Wake(char why) {
  const int saved = errno;
  ssize_t ignored = write(wakePipe[1], &why, 1);  // a full pipe already says it
  (void)ignored;
  errno = saved;
}

void OnResize(int) { Wake(kResized); }

// The terminal may have been written to meanwhile (by ncurses' repaint after
// a stop, or by the shell): the writer knows nothing of its state any more.
void OnContinue(int) {
  writerKnowsTerminal = 0;
  Wake(kContinued);
}

struct Wakes {
  bool resized = false;
  bool continued = false;
};

// Takes the pending wake-ups.
Wakes TakeWakes() {
  char buf[64];
  Wakes wakes;
  ssize_t n;
  while ((n = read(wakePipe[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == kResized) wakes.resized = true;
      if (buf[i] == kContinued) wakes.continued = true;
    }
  }
  return wakes;
}

// ncurses' own stop handler: it leaves the screen, stops the program and on
// continuing paints its copy of the page again. Ours runs first and makes
// ncurses' idea of the terminal true, as it would have been after ncurses'
// own refresh.
struct sigaction cursesStop;

void OnStop(int sig) {
  if (!cursesKnowsTerminal) {
    ssize_t ignored = write(STDOUT_FILENO, handBackSequence, handBackLength);
    (void)ignored;
    mvcur(-1, -1, LINES - 1, 0);  // from an unknown place: an absolute move
    std::fflush(stdout);
    cursesKnowsTerminal = 1;
  }
  cursesStop.sa_handler(sig);
  // ncurses has painted its copy of the page again, whether the program
  // stopped or not (a program no shell waits for cannot stop).
  writerKnowsTerminal = 0;
  Wake(kContinued);
}

// Holds a stop back while the writer's bytes go out and while ncurses'
// idea of the terminal is put right: ncurses' stop handler must not come in
// between. (ncurses' own painting needs no hold: it ignores stops meanwhile,
// and a stop held back until then would be lost.)
class StopHeld {
 public:
  StopHeld() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_BLOCK, &stop, &saved_);
  }
  ~StopHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  StopHeld(const StopHeld&) = delete;
  StopHeld& operator=(const StopHeld&) = delete;

 private:
  sigset_t saved_;
};

void InstallSignalHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndingSignal;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnCrashSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
  // Resizes replace the terminal library's own handler: the new size is
  // taken in NextKey (resizeterm), whose wait the pipe interrupts.
  if (wakePipe[0] >= 0) {
    sa.sa_handler = OnResize;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = OnContinue;
    sigaction(SIGCONT, &sa, nullptr);
  }
  // The stop handler ncurses installed (none when stops were ignored).
  struct sigaction current;
  if (sigaction(SIGTSTP, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
      current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN && current.sa_handler != OnStop) {
    cursesStop = current;
    current.sa_handler = OnStop;
    sigaction(SIGTSTP, &current, nullptr);
  }
}

// Ends the program as a hang-up does: the terminal is gone.
[[noreturn]] void EndOnHangUp() {
  RestoreTerminalFromSignal();
  _exit(128 + SIGHUP);
}

// PC colour n (0 to 7) as curses colour: blue and red, cyan and brown trade places.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Line-drawing glyphs for a terminal that cannot show Unicode.
chtype AcsFor(std::uint8_t c) {
  switch (c) {
    case 218: case 201: case 213: case 214: return ACS_ULCORNER;
    case 191: case 187: case 184: case 183: return ACS_URCORNER;
    case 192: case 200: case 212: case 211: return ACS_LLCORNER;
    case 217: case 188: case 190: case 189: return ACS_LRCORNER;
    case 196: case 205: return ACS_HLINE;
    case 179: case 186: return ACS_VLINE;
    case 197: case 206: case 215: case 216: return ACS_PLUS;
    case 195: case 204: case 198: case 199: return ACS_LTEE;
    case 180: case 185: case 181: case 182: return ACS_RTEE;
    case 194: case 203: case 209: case 210: return ACS_TTEE;
    case 193: case 202: case 207: case 208: return ACS_BTEE;
    case 176: case 177: case 178: return ACS_CKBOARD;
    case 219: return ACS_BLOCK;
    default: return 0;
  }
}

// The PC key of a curses key code; code 0 for a key the PC keyboard lacks.
KeyEvent FunctionKey(wint_t key) {
  auto ext = [](std::uint8_t code) { return KeyEvent{code, true}; };
  switch (key) {
    case KEY_UP: return ext(72);
    case KEY_DOWN: return ext(80);
    case KEY_LEFT: return ext(75);
    case KEY_RIGHT: return ext(77);
    case KEY_HOME: case KEY_A1: case KEY_FIND: return ext(71);
    case KEY_END: case KEY_C1: case KEY_SELECT: return ext(79);
    case KEY_PPAGE: case KEY_A3: return ext(73);
    case KEY_NPAGE: case KEY_C3: return ext(81);
    case KEY_IC: return ext(82);
    case KEY_DC: return ext(83);
    case KEY_BACKSPACE: return KeyEvent{8, false};
    case KEY_ENTER: return KeyEvent{13, false};
    default: break;
  }
  if (key >= static_cast<wint_t>(KEY_F(1)) && key <= static_cast<wint_t>(KEY_F(10)))
    return ext(static_cast<std::uint8_t>(59 + (key - KEY_F(1))));
  if (key == static_cast<wint_t>(KEY_F(11))) return ext(133);
  if (key == static_cast<wint_t>(KEY_F(12))) return ext(134);
  return KeyEvent{0, false};
}

// A terminfo string without its padding ("$<5>"): the delays are for real
// terminals of old, and the writer sends its strings as they are.
std::string WithoutPadding(const char* cap) {
  std::string out;
  if (cap == nullptr) return out;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Capability(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(cap);
}

std::function<std::string(int)> WithParameter(const char* name) {
  std::string cap = Capability(name);
  if (cap.empty()) return {};
  return [cap](int n) { return WithoutPadding(tiparm(cap.c_str(), n)); };
}

// The terminal's repeat in the one form that repeats any glyph just written,
// also one of several UTF-8 bytes: the character, then CSI n b. None when
// the terminal has no repeat, or another form of it.
std::function<std::string(int)> RepeatCode() {
  std::string cap = Capability("rep");
  if (cap.empty() || WithoutPadding(tiparm(cap.c_str(), 'x', 5)) != "x\x1b[4b") return {};
  return [cap](int n) { return WithoutPadding(tiparm(cap.c_str(), 'x', n + 1)).substr(1); };
}

// All of the bytes, unless the terminal has gone (the next read finds that).
void WriteOut(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return;
    } else if (n == 0 || errno != EINTR) {
      return;
    }
  }
}

}  // namespace

bool TerminalBackend::Start(std::string* error) {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  haveSavedModes = tcgetattr(STDIN_FILENO, &savedModes) == 0;
  // The terminal's description is looked at before the screen is set up: an
  // unknown terminal, or one that cannot place the cursor (TERM=dumb), cannot
  // show a page, and is refused before anything is sent to it.
  int found = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) {
    if (error) *error = "cannot use this terminal (is TERM set?)";
    return false;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool placesCursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);  // newterm reads the description again for its screen
  if (!placesCursor) {
    if (error) *error = "this terminal cannot place the cursor";
    return false;
  }
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    if (error) *error = "cannot use this terminal (is TERM set?)";
    return false;
  }
  started_ = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  colour_ = has_colors();
  if (colour_) {
    start_color();
    sixteen_ = COLORS >= 16;
    bool bold = false;
    wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(PairFor(0x07, &bold))));
  }
  // Attributes off, cursor shown, cursor keys and the meta key back to
  // normal, the shell's screen back: what endwin() does, for the signal path.
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmkx");
  AppendCapability("rmm");
  AppendCapability("rmcup");
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  StartWriter();
  InstallSignalHandlers();
  repaint_ = true;
  return true;
}

void TerminalBackend::StartWriter() {
  writer_.reset();
  if (!utf8_ || !colour_) return;  // line drawing, or no colours: ncurses alone
  TerminalCodes codes;
  if (const std::string cup = Capability("cup"); !cup.empty() && !WithoutPadding(tiparm(cup.c_str(), 0, 0)).empty())
    codes.moveTo = [cup](int row, int column) { return WithoutPadding(tiparm(cup.c_str(), row, column)); };
  codes.toColumn = WithParameter("hpa");
  codes.toRow = WithParameter("vpa");
  codes.foreground = WithParameter("setaf");
  codes.background = WithParameter("setab");
  codes.repeat = RepeatCode();
  codes.resetAttributes = Capability("sgr0");
  codes.bold = Capability("bold");
  codes.hideCursor = Capability("civis");
  codes.showCursor = Capability("cnorm");
  if (!codes.moveTo || !codes.foreground || !codes.background || codes.resetAttributes.empty()) return;
  if (!sixteen_ && codes.bold.empty()) return;  // eight colours show bright ones in bold

  plainColours_ = codes.resetAttributes + codes.foreground(COLOR_WHITE) + codes.background(COLOR_BLACK);
  cursorCodes_[0] = codes.hideCursor;
  cursorCodes_[1] = codes.showCursor;
  const std::string handBack = plainColours_ + codes.showCursor;
  if (handBack.size() > sizeof handBackSequence) return;
  std::memcpy(handBackSequence, handBack.data(), handBack.size());
  handBackLength = handBack.size();
  lastCellSafe_ = tigetflag(const_cast<char*>("xenl")) > 0 || tigetflag(const_cast<char*>("am")) <= 0;

  // A cell looks as ncurses shows it: the colours of its pair, bold where
  // ncurses would set it.
  writer_.emplace(std::move(codes), [this](std::uint8_t attr) {
    bool bold = false;
    const int pair = PairFor(attr, &bold);
    short fg = COLOR_WHITE, bg = COLOR_BLACK;
    if (pair != 0) pair_content(static_cast<short>(pair), &fg, &bg);
    return CellLook{fg, bg, bold};
  });
}

void TerminalBackend::Stop() {
  if (!started_) return;
  const StopHeld held;
  HandBack();
  curs_set(1);
  flushinp();
  meta(stdscr, FALSE);  // endwin() leaves the terminal's meta mode on
  endwin();
  tcflush(STDIN_FILENO, TCIFLUSH);
  // From here on a stop only stops: ncurses' handler would take the screen
  // again on continuing.
  signal(SIGTSTP, SIG_DFL);
  started_ = false;
}

void TerminalBackend::HandBack() {
  const StopHeld held;
  if (cursesKnowsTerminal) return;
  std::string out = plainColours_;
  if (cursorVisibility_ >= 0 && cursorVisibility_ != writerVisibility_) out += cursorCodes_[cursorVisibility_];
  WriteOut(out);
  mvcur(-1, -1, LINES - 1, 0);  // from an unknown place: an absolute move
  std::fflush(stdout);          // mvcur writes through stdio
  cursesKnowsTerminal = 1;
}

int TerminalBackend::PairFor(std::uint8_t attr, bool* bold) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;
  *bold = false;
  if (!colour_) return 0;
  std::uint8_t key = attr;
  short fgc, bgc;
  if (sixteen_) {
    fgc = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
    bgc = static_cast<short>(kCursesColour[bg & 7] + (bg & 8));
  } else {
    // Eight colours: a bright foreground is its base colour in bold, a
    // bright background its base colour.
    *bold = (fg & 8) != 0;
    key = static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 7));
    fgc = kCursesColour[fg & 7];
    bgc = kCursesColour[bg & 7];
  }
  // Pair 0 is light grey on black (default colours are never switched on),
  // so every other combination gets a pair of its own: all 64 of an
  // eight-colour terminal fit.
  if (fgc == COLOR_WHITE && bgc == COLOR_BLACK) return 0;
  if (pairs_[key] == 0) {
    if (nextPair_ >= COLOR_PAIRS) {
      // Out of pairs: fall back to the eight-colour form of the cell.
      if (sixteen_) {
        const std::uint8_t base = static_cast<std::uint8_t>(((bg & 7) << 4) | (fg & 7));
        if (pairs_[base] != 0) {
          *bold = (fg & 8) != 0;
          return pairs_[base];
        }
      }
      return 0;
    }
    init_pair(nextPair_, fgc, bgc);
    pairs_[key] = nextPair_++;
  }
  return pairs_[key];
}

void TerminalBackend::DrawCell(int index) {
  const std::uint8_t c = TextPage.bytes[index * 2];
  const std::uint8_t attr = TextPage.bytes[index * 2 + 1];
  bool bold = false;
  const int pair = PairFor(attr, &bold);
  const attr_t attrs = bold ? A_BOLD : A_NORMAL;
  const int y = index / kColumns, x = index % kColumns;
  if (utf8_) {
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(c)), 0};
    cchar_t cell;
    setcchar(&cell, glyph, attrs, static_cast<short>(pair), nullptr);
    mvadd_wch(y, x, &cell);
  } else {
    chtype ch = AcsFor(c);
    if (ch == 0) ch = static_cast<unsigned char>(Cp437ToAscii(c));
    mvaddch(y, x, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
  }
  shown_.bytes[index * 2] = c;
  shown_.bytes[index * 2 + 1] = attr;
}

bool TerminalBackend::TooSmall() const { return COLS < kColumns || LINES < kRows; }

void TerminalBackend::ShowSizeNotice() {
  HandBack();
  werase(stdscr);
  const std::string notice = "dvcfg needs a terminal of at least 80 x 25 (this one is " + std::to_string(COLS) +
                             " x " + std::to_string(LINES) + ")";
  mvaddnstr(0, 0, notice.c_str(), COLS);
  curs_set(0);
  cursorVisibility_ = 0;
  refresh();
  writerKnowsTerminal = 0;
  noticeShown_ = true;
  repaint_ = true;
}

void TerminalBackend::RepaintAll() {
  werase(stdscr);
  clearok(curscr, TRUE);
  for (int i = 0; i < kColumns * kRows; ++i) DrawCell(i);
  repaint_ = false;
  noticeShown_ = false;
}

bool TerminalBackend::WriterUsable() const {
  // Without the wait to wrap after the last column, writing the
  // bottom-right cell of the screen would scroll it.
  return writer_ && (lastCellSafe_ || COLS > kColumns || LINES > kRows);
}

void TerminalBackend::PresentThroughWriter() {
  const StopHeld held;
  if (!writerKnowsTerminal) {
    writer_->Assume(shown_);
    writerKnowsTerminal = 1;
    writerVisibility_ = -1;
  }
  // stdscr, and through it ncurses' picture of what it wants shown, follow
  // the page, so that a repaint by ncurses (after a stop) shows it; its copy
  // of the screen follows what the writer sends, so that ncurses never sends
  // those cells again.
  for (int i = 0; i < kColumns * kRows; ++i)
    if (TextPage.bytes[i * 2] != shown_.bytes[i * 2] || TextPage.bytes[i * 2 + 1] != shown_.bytes[i * 2 + 1])
      DrawCell(i);
  const bool visible = CursorShape.Visible();
  leaveok(stdscr, !visible);
  if (visible) move(Console.y, Console.x);
  wnoutrefresh(stdscr);
  copywin(stdscr, curscr, 0, 0, 0, 0, kRows - 1, kColumns - 1, FALSE);

  std::string out;
  writer_->Update(TextPage, visible, Console.y, Console.x, out);
  if (out.empty()) return;
  cursesKnowsTerminal = 0;
  writerVisibility_ = visible ? 1 : 0;
  WriteOut(out);
}

void TerminalBackend::Present() {
  if (!started_) return;
  if (TooSmall()) {
    ShowSizeNotice();
    return;
  }
  if (!repaint_ && WriterUsable()) {
    PresentThroughWriter();
    return;
  }
  HandBack();
  if (repaint_) {
    RepaintAll();
  } else {
    for (int i = 0; i < kColumns * kRows; ++i)
      if (TextPage.bytes[i * 2] != shown_.bytes[i * 2] || TextPage.bytes[i * 2 + 1] != shown_.bytes[i * 2 + 1])
        DrawCell(i);
  }
  const int visibility = CursorShape.Visible() ? 1 : 0;
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
  // A hidden cursor may stay wherever the last write left it, which saves the
  // bytes of moving it.
  leaveok(stdscr, visibility == 0);
  if (visibility) move(Console.y, Console.x);
  refresh();
  writerKnowsTerminal = 0;
  if (WriterUsable()) {
    // The writer takes over from this picture. The cursor is sent once more
    // as ncurses has just left it, so that the next change need not; the
    // attributes it sets with its first cell.
    const StopHeld held;
    writer_->Assume(shown_);
    writerKnowsTerminal = 1;
    std::string out;
    writer_->Update(TextPage, visibility != 0, Console.y, Console.x, out);
    writerVisibility_ = visibility;
    WriteOut(out);
  }
}

std::optional<KeyEvent> TerminalBackend::NextKey(bool wait) {
  // The library is only asked for what it holds or can read at once; the
  // wait itself is the poll below, which a resize also ends. Characters come
  // byte by byte and are put together here, so that one whose bytes arrive
  // apart is not lost.
  timeout(0);
  for (;;) {
    const Wakes wakes = TakeWakes();
    if (wakes.resized) {
      struct winsize ws {};
      // The page is painted at once at the new size; stdscr is then up to
      // date, so that ncurses does not paint it a second time at the next
      // read, and the KEY_RESIZE that resizeterm queues is passed over.
      if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        HandBack();
        resizeterm(ws.ws_row, ws.ws_col);
        repaint_ = true;
        Present();
      }
    }
    // After a stop: the cursor and the colours as the page has them, also
    // when ncurses has painted the screen again.
    if (wakes.continued) Present();
    int c, readError;
    {
      const StopHeld held;  // ncurses' stop handler must not come into its own read
      errno = 0;
      c = getch();
      readError = errno;
    }
    if (c == ERR) {
      if (readError == EIO) EndOnHangUp();
      if (!wait) return std::nullopt;
      // Nothing to take: sleep until a byte arrives, the window changes
      // size, or the terminal goes away.
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
      const int n = poll(fds, wakePipe[0] >= 0 ? 2 : 1, -1);
      if (n < 0 && errno != EINTR) EndOnHangUp();
      if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) EndOnHangUp();
      if (n > 0 && (fds[0].revents & POLLIN)) {
        // Readable with nothing to read is the end of the input.
        int pending = 0;
        if (ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0) EndOnHangUp();
      }
      continue;
    }
    KeyEvent event{0, false};  // code 0: a key the PC keyboard does not have
    if (c == KEY_RESIZE) continue;  // painted when the resize was taken
    if (c >= KEY_MIN) {
      inputState_ = {};  // a key cuts a half-typed character short
      event = FunctionKey(static_cast<wint_t>(c));
    } else if (c == 127) {
      event = KeyEvent{8, false};
    } else if (const auto cp = DecodeByte(static_cast<unsigned char>(c))) {
      const int code = UnicodeToCp437(*cp);
      if (code > 0) event = KeyEvent{static_cast<std::uint8_t>(code), false};
    }
    if (event.code == 0) continue;
    if (TooSmall()) continue;  // no key counts until the page can be seen
    return event;
  }
}

std::optional<char32_t> TerminalBackend::DecodeByte(unsigned char byte) {
  if (byte < 0x80 && std::mbsinit(&inputState_)) return byte;
  wchar_t wc = 0;
  const char in = static_cast<char>(byte);
  const std::size_t n = std::mbrtowc(&wc, &in, 1, &inputState_);
  if (n == static_cast<std::size_t>(-2)) return std::nullopt;  // more bytes to come
  if (n == static_cast<std::size_t>(-1)) {
    inputState_ = {};
    // A byte the locale does not know (the C locale has no characters above
    // 127): taken as Latin-1 where that is what it is alone, else dropped.
    return utf8_ ? std::nullopt : std::optional<char32_t>(byte);
  }
  return static_cast<char32_t>(wc);
}

void TerminalBackend::DiscardInput() {
  const StopHeld held;
  flushinp();
  inputState_ = {};  // with the first bytes of a character typed so far
}

}  // namespace platform
