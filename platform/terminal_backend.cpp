#include "platform/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>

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

void InstallSignalHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndingSignal;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnCrashSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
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

std::optional<KeyEvent> FunctionKey(wint_t key) {
  auto ext = [](std::uint8_t code) { return std::optional<KeyEvent>(KeyEvent{code, true}); };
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
  return std::nullopt;
}

}  // namespace

bool TerminalBackend::Start(std::string* error) {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  haveSavedModes = tcgetattr(STDIN_FILENO, &savedModes) == 0;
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
  AppendCapability("rmcup");
  AppendCapability("cnorm");
  AppendCapability("sgr0");
  InstallSignalHandlers();
  repaint_ = true;
  return true;
}

void TerminalBackend::Stop() {
  if (!started_) return;
  curs_set(1);
  flushinp();
  endwin();
  tcflush(STDIN_FILENO, TCIFLUSH);
  started_ = false;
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
  werase(stdscr);
  const std::string notice = "dvcfg needs a terminal of at least 80 x 25 (this one is " + std::to_string(COLS) +
                             " x " + std::to_string(LINES) + ")";
  mvaddnstr(0, 0, notice.c_str(), COLS);
  curs_set(0);
  cursorVisibility_ = 0;
  refresh();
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

void TerminalBackend::Present() {
  if (!started_) return;
  if (TooSmall()) {
    ShowSizeNotice();
    return;
  }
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
}

std::optional<KeyEvent> TerminalBackend::NextKey(bool wait) {
  for (;;) {
    timeout(wait ? -1 : 0);
    wint_t key = 0;
    const int kind = get_wch(&key);
    if (kind == ERR) {
      if (!wait) return std::nullopt;
      // A blocking read that fails means the terminal is gone: end as a
      // hang-up would, never spin on a dead terminal.
      RestoreTerminalFromSignal();
      _exit(128 + SIGHUP);
    }
    std::optional<KeyEvent> event;
    if (kind == KEY_CODE_YES) {
      if (key == KEY_RESIZE) {
        repaint_ = true;
        Present();
        continue;
      }
      event = FunctionKey(key);
    } else if (key == 127) {
      event = KeyEvent{8, false};
    } else if (key != 0) {
      const int code = UnicodeToCp437(static_cast<char32_t>(key));
      if (code > 0) event = KeyEvent{static_cast<std::uint8_t>(code), false};
    }
    if (!event) continue;          // a key the PC keyboard does not have
    if (TooSmall()) continue;      // no key counts until the page can be seen
    return event;
  }
}

void TerminalBackend::DiscardInput() { flushinp(); }

}  // namespace platform
