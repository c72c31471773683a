#include "platform/terminal/terminal_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/page/console.h"
#include "platform/page/cp437.h"
#include "platform/program_end.h"
#include "platform/terminal/ncurses.h"  // before <ncursesw/term.h>, which needs it
#include "platform/terminal/terminal_look.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminfo_strings.h"
#include "platform/terminal/wake_pipe.h"

#include <ncursesw/term.h>

namespace platform {
namespace {

// Why the terminal's description cannot be had, naming the type asked for.
std::string UnusableTerminal() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "the terminal type is not set (TERM)";
  return "terminal type \"" + PrintableName(term) + "\" is unknown here";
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
  // A stop waits until the terminal is set up and the program's modes are
  // known, so that continuing can give them back.
  const StopHeld held;
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = CharsetOfCodeset(codeset != nullptr ? codeset : "") == InputCharset::kUtf8;
  // The handlers go in before anything changes the terminal: a signal from
  // here on gives back what has been changed so far and ends as it should.
  SaveShellModes();
  KeepPreviousHandlers();
  OpenWakePipe();
  InstallSignalHandlers();
  const auto refuse = [&](const std::string& why) {
    UninstallSignalHandlers();
    if (error) *error = why;
    return false;
  };
  // The terminal's description is looked at before the screen is set up: an
  // unknown terminal, or one that cannot place the cursor (TERM=dumb), cannot
  // show a page, and is refused before anything is sent to it.
  int found = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &found) != OK) return refuse(UnusableTerminal());
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool placesCursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  // Attributes off, wrapping on (the writer turns it off around a
  // bottom-right cell), cursor keys and the meta key back to normal, the
  // shell's screen back, cursor shown: what endwin() does, for the signal
  // path; and the program's screen again on continuing after a stop. Known
  // before ncurses sends anything, so that a signal while it starts gives
  // the terminal back too. The cursor is shown last: leaving an alternate
  // screen that was never entered restores a saved cursor state, hidden on
  // some emulators (libvterm).
  // The cursor keys are put in normal mode, so that an SS3 cursor key can
  // only be PuTTY's Ctrl + arrow; where the meta key may send a high-bit
  // byte (xterm, mlterm), it sends Esc for the run, the setting it had kept
  // (XTSAVE) and given back (XTRESTORE) at every end and stop.
  const bool metaSendsEscape = QuirksOf(LoadedTerminalFacts(codeset != nullptr ? codeset : "")).metaSendsEscape;
  keyModes_ = Capability("rmkx") + (metaSendsEscape ? "\x1b[?1036s\x1b[?1036h" : "");
  metaRestore_ = metaSendsEscape ? "\x1b[?1036r" : "";
  for (const char* name : {"sgr0", "smam", "rmkx", "rmm"}) AddRestoreBytes(Capability(name));
  AddRestoreBytes(metaRestore_);
  for (const char* name : {"rmcup", "cnorm"}) AddRestoreBytes(Capability(name));
  AddResumeBytes(Capability("smcup"));
  AddResumeBytes(keyModes_);
  del_curterm(cur_term);  // newterm reads the description again for its screen
  if (!placesCursor) return refuse("this terminal cannot place the cursor");
  if (newterm(nullptr, stdout, stdin) == nullptr) return refuse(UnusableTerminal());
  started_ = true;
  quirks_ = QuirksOf(LoadedTerminalFacts(codeset != nullptr ? codeset : ""));
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  SaveProgramModes();
  SetStopPlace(StopPlace());
  StartInput();
  std::fflush(stdout);
  WriteOut(keyModes_);
  clearScreen_ = Capability("sgr0") + Capability("clear");
  if (!has_colors()) {
    // Colours claimed without the codes that set them: none at all.
    quirks_.palette = Palette::kNone;
    quirks_.monochrome = true;
    quirks_.brightAsBold = false;
  }
  if (!quirks_.monochrome) start_color();
  // Where the program writes the VGA colours itself, ncurses (which paints
  // only for a moment after a stop) keeps to the eight the description has.
  pairs_.Start(quirks_.ownColourCodes ? Palette::kEight : quirks_.palette);
  int pair = 0;
  pairs_.Shown(0x07, &pair);
  wbkgdset(stdscr, static_cast<chtype>(COLOR_PAIR(pair)));
  StartWriter();
  repaint_ = true;
  return true;
}

std::string TerminalBackend::StopPlace() const {
  const std::string cup = Capability("cup");
  return cup.empty() ? std::string() : WithoutPadding(tiparm(cup.c_str(), LINES - 1, 0));
}

void TerminalBackend::StartWriter() {
  writer_.reset();
#ifdef DVCFG_CURSES_PAINTS
  // The benchmark's measure of ncurses' own refresh: no writer at all.
  quirks_.asciiGlyphs = !utf8_ || quirks_.cp437Glyphs;
  quirks_.cp437Glyphs = false;
  return;
#endif
  TerminalCodes codes;
  if (const std::string cup = Capability("cup"); !cup.empty() && !WithoutPadding(tiparm(cup.c_str(), 0, 0)).empty())
    codes.moveTo = [cup](int row, int column) { return WithoutPadding(tiparm(cup.c_str(), row, column)); };
  codes.toColumn = WithParameter("hpa");
  codes.toRow = WithParameter("vpa");
  if (quirks_.ownColourCodes) {
    codes.foreground = [](int colour) { return "\x1b[38;5;" + std::to_string(colour) + "m"; };
    codes.background = [](int colour) { return "\x1b[48;5;" + std::to_string(colour) + "m"; };
  } else {
    codes.foreground = WithParameter("setaf");
    codes.background = WithParameter("setab");
  }
  codes.resetAttributes = Capability("sgr0");
  codes.bold = Capability("bold");
  codes.reverse = Capability("rev");
  codes.hideCursor = Capability("civis");
  codes.showCursor = Capability("cnorm");
  codes.wrapOff = Capability("rmam");
  codes.wrapOn = Capability("smam");
  codes.lineDrawingOn = Capability("smacs");
  codes.lineDrawingOff = Capability("rmacs");
  codes.lineDrawing = Capability("acsc");
  if (codes.lineDrawingOff.empty()) codes.lineDrawingOn.clear();
  const bool colours = !quirks_.monochrome;
  bool usable = codes.moveTo && !codes.resetAttributes.empty();
  if (colours) usable = usable && codes.foreground && codes.background;
  if (quirks_.brightAsBold || quirks_.monochrome) usable = usable && !codes.bold.empty();
  if (quirks_.monochrome) usable = usable && !codes.reverse.empty();
  // A cell looks as ncurses shows it: the colours of its pair, bold and
  // reverse where ncurses would set them; the VGA colours as they are where
  // ncurses cannot show them.
  std::function<CellLook(std::uint8_t)> look = [this](std::uint8_t attr) {
    int pair = 0;
    return pairs_.Shown(attr, &pair);
  };
  if (quirks_.ownColourCodes) look = [](std::uint8_t attr) { return LookOf(attr, Palette::kVga); };
  plainColours_ = codes.resetAttributes;
  if (colours && usable) {
    const CellLook plain = look(0x07);
    plainColours_ += codes.foreground(plain.foreground) + codes.background(plain.background);
  }
  cursorCodes_[0] = codes.hideCursor;
  cursorCodes_[1] = codes.showCursor;
  if (!usable) {
    // ncurses alone: a code page 437 terminal then gets ASCII stand-ins,
    // whatever the locale (it could not show UTF-8).
    quirks_.asciiGlyphs = !utf8_ || quirks_.cp437Glyphs;
    quirks_.cp437Glyphs = false;
    return;
  }
  const GlyphBytes glyphs = quirks_.cp437Glyphs  ? GlyphBytes::kCp437
                            : quirks_.asciiGlyphs ? GlyphBytes::kAscii
                                                  : GlyphBytes::kUtf8;
  writer_.emplace(std::move(codes), std::move(look), glyphs, quirks_.lastCellScrolls);
}

void TerminalBackend::Stop() {
  if (!started_) return;
  const StopHeld held;
  // A continue from here on leaves the modes as the end sets them.
  terminalSignals.haveProgramModes = 0;
  HandBack();
  // The screen cleared (the alternate one, where there is one, which leaves
  // the shell's screen as it was) and the meta key given back. ncurses
  // leaves the cursor on its last row before it leaves the alternate screen;
  // told of one row, it leaves it on the first, so that without an alternate
  // screen (mosh, GNU screen's default, the Linux console) the text left
  // after the end stands at the top of the cleared screen, as on the PC.
  WriteOut(clearScreen_ + metaRestore_);
  resize_term(1, COLS);
  curs_set(1);
  flushinp();
  meta(stdscr, FALSE);  // whoever ran before may have left the meta mode on
  endwin();
  tcflush(STDIN_FILENO, TCIFLUSH);
  UninstallSignalHandlers();
  started_ = false;
}

void TerminalBackend::HandBack() {
  const StopHeld held;
  if (terminalSignals.cursesKnowsTerminal) return;
  std::string out = plainColours_;
  if (cursorVisibility_ >= 0 && cursorVisibility_ != writerVisibility_) out += cursorCodes_[cursorVisibility_];
  WriteOut(out);
  mvcur(-1, -1, LINES - 1, 0);  // from an unknown place: an absolute move
  std::fflush(stdout);          // mvcur writes through stdio
  terminalSignals.cursesKnowsTerminal = 1;
}

void TerminalBackend::DrawCell(int index) {
  const std::uint8_t c = TextPage.bytes[index * 2];
  const std::uint8_t attr = TextPage.bytes[index * 2 + 1];
  int pair = 0;
  const attr_t attrs = CursesAttributes(pairs_.Shown(attr, &pair));
  const int y = index / kColumns - top_, x = index % kColumns;
  if (y < 0 || y >= LINES) {
    // Out of view on a terminal of 24 rows.
  } else if (!quirks_.asciiGlyphs && !quirks_.cp437Glyphs) {
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(c)), 0};
    cchar_t cell;
    setcchar(&cell, glyph, attrs, static_cast<short>(pair), nullptr);
    mvadd_wch(y, x, &cell);
  } else {
    // On a code page 437 terminal plain ASCII: ncurses paints from stdscr
    // only after a stop, and the writer then paints the page again.
    chtype ch = quirks_.cp437Glyphs ? 0 : AcsFor(c);
    if (ch == 0) ch = static_cast<unsigned char>(Cp437ToAscii(c));
    mvaddch(y, x, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
  }
  shown_.bytes[index * 2] = c;
  shown_.bytes[index * 2 + 1] = attr;
}

void TerminalBackend::DrawChangedCells() {
  for (int i = 0; i < kColumns * kRows; ++i)
    if (TextPage.bytes[i * 2] != shown_.bytes[i * 2] || TextPage.bytes[i * 2 + 1] != shown_.bytes[i * 2 + 1])
      DrawCell(i);
}

int TerminalBackend::CursorRowInView() const {
  const int row = Console.y - top_;
  return row < 0 ? 0 : row >= LINES ? LINES - 1 : row;
}

bool TerminalBackend::TooSmall() const { return COLS < kColumns || LINES < kViewRows; }

int TerminalBackend::TopRowInView() const {
  // On 24 rows the desktop's bottom frame is left out, unless what the user
  // works with is there: every screen leaves the console cursor by it (a
  // field, the row under a list, the design preview's last line).
  return LINES < kRows && Console.y >= kRows - 1 ? 1 : 0;
}

void TerminalBackend::ShowSizeNotice() {
  HandBack();
  werase(stdscr);
  const std::string notice[] = {
      "dvcfg needs a terminal of at least " + std::to_string(kColumns) + " x " + std::to_string(kViewRows),
      "(this one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ").",
      noticeAsks_ ? "Save Config ? [Y/N]" : "Make it larger, or press Esc to leave.",
  };
  for (int row = 0; row < 3 && row < LINES; ++row) mvaddnstr(row, 0, notice[row].c_str(), COLS);
  curs_set(0);
  cursorVisibility_ = 0;
  refresh();
  terminalSignals.writerKnowsTerminal = 0;
  repaint_ = true;
}

void TerminalBackend::RepaintAll() {
  werase(stdscr);
  clearok(curscr, TRUE);
  for (int i = 0; i < kColumns * kRows; ++i) DrawCell(i);
  repaint_ = false;
}

void TerminalBackend::PresentThroughWriter() {
  const bool whole = repaint_;
  if (whole) {
    // ncurses clears the screen its own way (and so forgets its first-time
    // or after-resize repaint); the writer then writes every cell, so that
    // nothing depends on what that clear left.
    HandBack();
    werase(stdscr);
    clearok(curscr, TRUE);
    leaveok(stdscr, TRUE);
    refresh();
  }
  if (whole) {
    writer_->SetTerminalSize(COLS, LINES);
    writer_->SetTopRow(top_);
    writer_->Forget();
    for (int i = 0; i < kColumns * kRows; ++i) DrawCell(i);
    repaint_ = false;
    writerVisibility_ = -1;
  }
  terminalSignals.writerKnowsTerminal = 1;
  // stdscr, and through it ncurses' picture of what it wants shown, follow
  // the page, so that a repaint by ncurses (after a stop) shows it; its copy
  // of the screen follows what the writer sends, so that ncurses never sends
  // those cells again.
  DrawChangedCells();
  const bool visible = CursorShape.Visible();
  leaveok(stdscr, !visible);
  if (visible) move(CursorRowInView(), Console.x);
  wnoutrefresh(stdscr);
  copywin(stdscr, curscr, 0, 0, 0, 0, LINES - 1, COLS - 1, FALSE);

  std::string out;
  if (whole) writer_->BlankBeyondPage(out);
  writer_->Update(TextPage, visible, Console.y, Console.x, out);
  if (out.empty()) return;
  terminalSignals.cursesKnowsTerminal = 0;
  writerVisibility_ = visible ? 1 : 0;
  WriteOut(out);
}

void TerminalBackend::OnNoticeKey(const KeyEvent& key) {
  if (key.extended) return;
  const std::uint8_t c = key.code >= 'a' && key.code <= 'z' ? key.code - 32 : key.code;
  const NoticeExit& exit = CurrentNoticeExit();
  if (c == code::kEsc && (noticeAsks_ || exit.asksToSave)) {
    noticeAsks_ = !noticeAsks_;  // to the question, or back from it
    ShowSizeNotice();
  } else if (c == code::kEsc || (noticeAsks_ && (c == 'Y' || c == 'N'))) {
    const bool save = c == 'Y';
    noticeAsks_ = false;
    if (exit.leave != nullptr) exit.leave(save);
    EndProgram();
  }
}

void TerminalBackend::Present() {
  if (!started_) return;
  // The stop handler's bytes never land inside the page's.
  const StopHeld held;
  if (TooSmall()) {
    ShowSizeNotice();
    return;
  }
  noticeAsks_ = false;
  if (const int top = TopRowInView(); top != top_) {
    top_ = top;
    repaint_ = true;  // every row moves
  }
  if (writer_) {
    // Whatever ncurses painted last (the size notice, its own repaint after
    // a stop) goes: the writer paints the whole page again.
    if (!terminalSignals.writerKnowsTerminal) repaint_ = true;
    PresentThroughWriter();
    return;
  }
  // ncurses alone, on a terminal that lacks what the writer needs.
  HandBack();
  if (repaint_) {
    RepaintAll();
  } else {
    DrawChangedCells();
  }
  const int visibility = CursorShape.Visible() ? 1 : 0;
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
  // A hidden cursor may stay wherever the last write left it, which saves the
  // bytes of moving it.
  leaveok(stdscr, visibility == 0);
  if (visibility) move(CursorRowInView(), Console.x);
  refresh();
}

}  // namespace platform
