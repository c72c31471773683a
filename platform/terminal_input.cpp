// Keys from the terminal: bytes put together into characters of the locale,
// function keys as the PC keyboard delivers them, and the wait for them that
// a resize, a continue after a stop or a hang-up ends.
#include "platform/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/terminal_signals.h"

namespace platform {
namespace {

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

}  // namespace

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
      const int wakeFd = WakeFd();
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      const int n = poll(fds, wakeFd >= 0 ? 2 : 1, -1);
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
