// Keys from the terminal: the bytes it sends, read as they come and handed
// to the key decoder, and the wait for them that a resize, a continue after
// a stop or a hang-up ends. ncurses translates no key here: its keypad mode
// stays off, so it sends no keypad-transmit sequence, and the cursor keys,
// put in normal mode at start, come in their CSI form: an SS3 arrow is
// PuTTY's Ctrl + arrow.
#include "platform/terminal/terminal_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/ncurses.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/wake_pipe.h"

namespace platform {
namespace {

// How long a lone Esc waits for the rest of a sequence. Terminals send a
// key's sequence in one write, so its bytes are all there at once; a user's
// next key is far slower.
constexpr auto kEscDelay = std::chrono::milliseconds(25);

}  // namespace

void TerminalBackend::StartInput() {
  // A code page 437 terminal (its locale, or a PC-ANSI emulator such as
  // SyncTERM) types code page 437 bytes as well.
  decoder_ = KeyDecoder(quirks_.cp437Glyphs ? InputCharset::kCp437
                        : utf8_             ? InputCharset::kUtf8
                                            : InputCharset::kLatin1);
  // The keys are read from the descriptor here, never through ncurses; its
  // refresh need not look for typed-ahead input either.
  typeahead(-1);
}

void TerminalBackend::HandleWakes() {
  // A stop waits until ncurses has the new size and the page is out.
  const StopHeld held;
  const Wakes wakes = TakeWakes();
  if (wakes.resized) {
    struct winsize ws {};
    // The page is painted at once at the new size; stdscr is then up to
    // date, so that ncurses does not paint it a second time.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      HandBack();
      resizeterm(ws.ws_row, ws.ws_col);
      SetStopPlace(StopPlace());
      repaint_ = true;
      Present();
    }
  }
  // After a stop: the whole page again, whatever the shell left on the
  // screen.
  if (wakes.continued) {
    repaint_ = true;
    Present();
  }
}

std::optional<KeyEvent> TerminalBackend::NextKey(bool wait) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    HandleWakes();
    // Bytes that began a sequence are complete once the Esc delay has
    // passed without another.
    const bool late = decoder_.AwaitsEscDelay() && Clock::now() - lastByte_ >= kEscDelay;
    if (const std::optional<KeyEvent> key = decoder_.Next(late)) {
      if (TooSmall()) {
        OnNoticeKey(*key);  // no other key counts until the page can be seen
        continue;
      }
      return key;
    }
    // Sleep until a byte arrives, the Esc delay ends, the window changes
    // size, or the terminal goes away.
    int timeout = -1;
    if (!wait) {
      timeout = 0;
    } else if (decoder_.AwaitsEscDelay()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastByte_ + kEscDelay - Clock::now());
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const int wakeFd = WakeFd();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int n = poll(fds, wakeFd >= 0 ? 2 : 1, timeout);
    if (n < 0 && errno != EINTR) EndOnHangUp();
    if (n <= 0) {
      if (!wait && n == 0) return std::nullopt;
      continue;
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) EndOnHangUp();
    if (!(fds[0].revents & POLLIN)) continue;
    char bytes[256];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    // Readable with nothing to read is the end of the input.
    if (got == 0 || (got < 0 && errno == EIO)) EndOnHangUp();
    if (got < 0) continue;  // interrupted
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)));
    lastByte_ = Clock::now();
  }
}

void TerminalBackend::DiscardInput() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  decoder_.Clear();  // with the first bytes of a key or character typed so far
}

}  // namespace platform
