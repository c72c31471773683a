/*
 * Runs a program on a pseudo-terminal and feeds everything it prints to a libvterm emulator, so a
 * test can type keys and read the screen as a person would. Start forks the program; after that no
 * thread runs in the background, and output reaches the emulator only while a call such as Pump, a
 * wait or a send reads it. Bytes go from ReadAvailable through Feed into libvterm, whose callbacks
 * update flags and scrollback and queue replies in answers_. FlushAnswers writes that queue back
 * to the program, and key presses encoded by libvterm take the same way. The cell and text queries
 * are const and show the state as of the last read, with columns and rows counted from 1.
 */
#include "pty_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <thread>

namespace e2e {

namespace keys {

// F1 to F4 are SS3 sequences, the rest CSI numbers with gaps in them, hence a table instead of
// arithmetic: F(5) is entry 4, "\x1b[15~". A number outside 1 to 12 gives an empty string.
std::string F(int n) {
  static const char* const kSeq[] = {
      "\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~",
      "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
  if (n < 1 || n > 12) return {};
  return kSeq[n - 1];
}

// Keeps the low five bits, so 'C' (0x43) and 'c' (0x63) both give 0x03. The explicit length of 1
// keeps the NUL that Ctrl('@') yields.
std::string Ctrl(char c) { return std::string(1, static_cast<char>(c & 0x1f)); }

std::string Alt(char c) { return std::string("\x1b") + c; }

}  // namespace keys

std::ostream& operator<<(std::ostream& os, const ExitStatus& s) {
  if (s.signal != 0) return os << "killed by signal " << s.signal << " (" << strsignal(s.signal) << ")";
  return os << "exit code " << s.code;
}

std::ostream& operator<<(std::ostream& os, const CellPos& p) {
  return os << "(col " << p.col << ", row " << p.row << ")";
}

namespace {

using ms = PtyTerminal::ms;
using Clock = PtyTerminal::Clock;

// libvterm marks the right half of a double-width character this way.
constexpr uint32_t kWideContinuation = 0xffffffffu;

// Rounds up, so 0.3 ms left counts as 1 ms: zero means that the deadline has really passed, and
// the wait loops take it as their signal to stop.
ms Remaining(Clock::time_point deadline) {
  auto now = Clock::now();
  if (now >= deadline) return ms(0);
  return std::chrono::ceil<ms>(deadline - now);
}

// poll takes an int, and a negative one would wait for ever; the cap keeps a huge timeout from
// turning into that.
int PollMs(ms timeout) {
  return static_cast<int>(std::min<ms::rep>(timeout.count(), 1 << 30));
}

// Six bits go into each continuation byte: U+2500 becomes E2 94 80. Values beyond U+10FFFF become
// the replacement character.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += "\xef\xbf\xbd";  // U+FFFD
  }
}

// Appends one cell the way it reads on screen; the right half of a wide
// character adds nothing, as its left half already stands for both.
void AppendCell(std::string& out, const VTermScreenCell& cell) {
  if (cell.chars[0] == kWideContinuation) return;
  // A cell nothing was written to holds no character but reads as a blank, which keeps later text
  // in its column.
  if (cell.chars[0] == 0) {
    out += ' ';
    return;
  }
  // A cell may hold a base character and combining marks; the list ends at a zero or when the
  // array is full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(out, cell.chars[i]);
}

// An empty entry in the list means the current directory. The loop runs while start <= size so
// that the empty entry after a trailing colon is tried too: for "a:" the second pass starts at 2,
// the size. Returns an empty string when nothing executable is found.
std::string SearchPath(const std::string& name, const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

VTermKey ToVTermKey(Key key) {
  switch (key) {
    case Key::kUp: return VTERM_KEY_UP;
    case Key::kDown: return VTERM_KEY_DOWN;
    case Key::kLeft: return VTERM_KEY_LEFT;
    case Key::kRight: return VTERM_KEY_RIGHT;
    case Key::kHome: return VTERM_KEY_HOME;
    case Key::kEnd: return VTERM_KEY_END;
    case Key::kPgUp: return VTERM_KEY_PAGEUP;
    case Key::kPgDn: return VTERM_KEY_PAGEDOWN;
    case Key::kIns: return VTERM_KEY_INS;
    case Key::kDel: return VTERM_KEY_DEL;
    case Key::kEnter: return VTERM_KEY_ENTER;
    case Key::kEsc: return VTERM_KEY_ESCAPE;
    case Key::kBackspace: return VTERM_KEY_BACKSPACE;
    case Key::kTab: return VTERM_KEY_TAB;
    default: break;
  }
  // Every key not listed above is taken for a function key, numbered by its distance from kF1; the
  // function keys must therefore stay consecutive in the enum.
  int n = static_cast<int>(key) - static_cast<int>(Key::kF1) + 1;
  return static_cast<VTermKey>(VTERM_KEY_FUNCTION(n));
}

}  // namespace

// The functions libvterm calls back, nested here to reach the private members. Each gets the
// PtyTerminal as `user`, a plain pointer registered in Start, so the object must stay at its
// address while the emulator lives.
struct PtyTerminal::Glue {
  // Only queues the bytes. This can run inside vterm_input_write, and writing to the program from
  // here could read more output and enter the emulator a second time.
  static void Output(const char* s, size_t len, void* user) {
    static_cast<PtyTerminal*>(user)->answers_.append(s, len);
  }

  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* t = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) t->cursor_visible_ = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) t->alt_screen_ = val->boolean != 0;
    return 1;
  }

  // Receives a line that scrolls off the top. For a line of blanks alone find_last_not_of gives
  // npos, and npos + 1 wraps to 0, so the whole line is erased and an empty one kept.
  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    std::string line;
    for (int i = 0; i < cols; ++i) AppendCell(line, cells[i]);
    line.erase(line.find_last_not_of(' ') + 1);
    static_cast<PtyTerminal*>(user)->scrollback_.push_back(std::move(line));
    return 1;
  }

  // The one place where columns and rows counted from 1 become libvterm's, counted from 0. False
  // before Start and outside the current size, leaving *cell unset.
  static bool Cell(const PtyTerminal& t, int col, int row, VTermScreenCell* cell) {
    if (t.screen_ == nullptr || col < 1 || row < 1 || col > t.cols_ || row > t.rows_) return false;
    return vterm_screen_get_cell(t.screen_, VTermPos{row - 1, col - 1}, cell) != 0;
  }

  // The default flag is tested first, because a default colour carries a concrete value as well
  // and would otherwise pass for a palette entry. A direct RGB colour is matched against the first
  // 16 palette entries; the lowest index wins where two are equal.
  static int MapColor(const PtyTerminal& t, const VTermColor& c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return kDefaultColor;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    for (int i = 0; i < 16; ++i) {
      VTermColor p;
      vterm_state_get_palette_color(t.state_, i, &p);
      vterm_state_convert_color_to_rgb(t.state_, &p);
      if (p.rgb.red == c.rgb.red && p.rgb.green == c.rgb.green && p.rgb.blue == c.rgb.blue) return i;
    }
    return kOtherColor;
  }

  // The row's text plus the byte offset at which each cell starts.
  static std::string RowWithOffsets(const PtyTerminal& t, int row, std::vector<size_t>* starts) {
    std::string out;
    VTermScreenCell cell;
    for (int col = 1; col <= t.cols_; ++col) {
      // Recorded before the cell's text is added. The right half of a wide character adds none, so
      // it shares its offset with the cell after it; Find relies on this.
      if (starts) starts->push_back(out.size());
      if (!Cell(t, col, row, &cell)) break;
      AppendCell(out, cell);
    }
    return out;
  }

  static constexpr VTermScreenCallbacks kCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &SetTermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = &PushLine,
      .sb_popline = nullptr,
  };
};

PtyTerminal::PtyTerminal() = default;

PtyTerminal::~PtyTerminal() {
  // Reaping comes first: once a process has been waited for, its number may belong to another,
  // which must not be killed.
  if (pid_ > 0 && !TryReap()) {
    // The program is the leader of its own session and process group, so
    // this also takes down anything it started (a shell's children).
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    // SIGKILL takes effect with a delay, so the process is polled for to leave no zombie; the
    // limit keeps a stuck one from hanging the test run.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!TryReap() && Clock::now() < deadline) std::this_thread::sleep_for(ms(1));
  }
  if (master_ >= 0) close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

// Returns true only once the program has been executed. On failure error_ names the step. After a
// failed chdir or exec pid_ stays set, so the object refuses another Start.
bool PtyTerminal::Start(const std::vector<std::string>& argv, const std::string& cwd,
                        const EnvOverrides& env, int cols, int rows) {
  if (pid_ != -1) {
    error_ = "Start: already started";
    return false;
  }
  if (argv.empty() || cols < 1 || rows < 1) {
    error_ = "Start: needs a program and a positive size";
    return false;
  }

  // The environment is built from nothing rather than inherited, so that a developer's own TERM or
  // locale does not change what the program draws.
  std::map<std::string, std::string> vars;
  const char* path = getenv("PATH");
  vars["PATH"] = (path != nullptr && *path != '\0') ? path : "/usr/local/bin:/usr/bin:/bin";
  const char* home = getenv("HOME");
  vars["HOME"] = home != nullptr ? home : "/";
  vars["TERM"] = "xterm-256color";
  vars["LANG"] = "C.UTF-8";
  // A sanitizer build of the program under test should honour the same
  // options as the test that runs it.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = getenv(name)) vars[name] = v;
  }
  // An override without a value removes the variable, which differs from setting it to an empty
  // string.
  for (const auto& [name, value] : env) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }

  std::string program = argv[0];
  if (program.find('/') == std::string::npos) {
    // execve does no search of its own. The PATH used is the child's, overrides included.
    program = SearchPath(program, vars.count("PATH") ? vars["PATH"] : "");
    if (program.empty()) {
      error_ = "Start: " + argv[0] + " not found in PATH";
      return false;
    }
  }

  // Everything the child touches is built before fork: between fork and
  // exec it may only make async-signal-safe calls.
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : vars) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers lead into the strings themselves, so env_strings must be complete by now: another
  // push_back could move them and leave envp dangling. The same holds for arg_strings and args.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings = argv;
  std::vector<char*> args;
  for (auto& s : arg_strings) args.push_back(s.data());
  args.push_back(nullptr);
  const char* dir = cwd.empty() ? nullptr : cwd.c_str();

  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  state_ = vterm_obtain_state(vt_);
  screen_ = vterm_obtain_screen(vt_);
  vterm_output_set_callback(vt_, &Glue::Output, this);
  vterm_screen_set_callbacks(screen_, &Glue::kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // Without merging every change lands in the cells at once; a merged scroll
  // would only move the text on the next flush.
  vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_CELL);
  // The reset comes after the callbacks are registered, so the properties it sets reach
  // SetTermProp.
  vterm_screen_reset(screen_, 1);
  cols_ = cols;
  rows_ = rows;

  // The child reports a failed chdir or exec through this pipe; a
  // successful exec closes it (O_CLOEXEC) without a word.
  int report_pipe[2];
  if (pipe2(report_pipe, O_CLOEXEC) != 0) {
    error_ = std::string("Start: pipe2: ") + strerror(errno);
    return false;
  }

  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The child gets the terminal as its controlling terminal and as standard input, output and
  // error, with the size already set before its first instruction.
  pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid < 0) {
    error_ = std::string("Start: forkpty: ") + strerror(errno);
    close(report_pipe[0]);
    close(report_pipe[1]);
    master_ = -1;
    return false;
  }
  if (pid == 0) {
    close(report_pipe[0]);
    sigset_t none;
    sigemptyset(&none);
    // Blocked and ignored signals survive exec, so both are put back to their defaults; otherwise
    // the program could miss SIGWINCH or SIGTSTP because the test runner blocks it. The loop below
    // fails for SIGKILL and SIGSTOP, which does no harm.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    // What failed (1 chdir, 2 exec) and its errno.
    int report[2] = {0, 0};
    if (dir != nullptr && chdir(dir) != 0) {
      report[0] = 1;
    } else {
      execve(program.c_str(), args.data(), envp.data());
      report[0] = 2;
    }
    report[1] = errno;
    ssize_t ignored = write(report_pipe[1], report, sizeof report);
    (void)ignored;
    // _exit runs none of the exit handlers copied from the test process and does not flush its
    // buffered output a second time.
    _exit(127);
  }

  pid_ = pid;
  // The parent's write end must go before the read, which would otherwise never see the end of the
  // pipe. After a successful exec the read gives 0 bytes.
  close(report_pipe[1]);
  int report[2] = {0, 0};
  ssize_t n;
  do {
    n = read(report_pipe[0], report, sizeof report);
  } while (n < 0 && errno == EINTR);
  close(report_pipe[0]);
  // ReadAvailable reads until EAGAIN and WriteAll has a time limit; both need calls that do not
  // block.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);  // keep it out of later children
  if (n == static_cast<ssize_t>(sizeof report)) {
    error_ = "Start: " + std::string(report[0] == 1 ? "chdir " + cwd : "exec " + program) + ": " +
             strerror(report[1]);
    // Collects the child, which has ended with 127 by itself.
    WaitForExit(ms(2000));
    return false;
  }
  return true;
}

// Collects the exit status without blocking, and just once, as a second waitpid would fail; later
// calls answer from reaped_. True means the program has ended. If waitpid itself fails, it counts
// as ended, with a default status and the reason in error_.
bool PtyTerminal::TryReap() {
  if (pid_ <= 0 || reaped_) return reaped_;
  int st = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &st, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  reaped_ = true;
  if (r < 0) {
    error_ = std::string("waitpid: ") + strerror(errno);
    status_ = ExitStatus{};
  } else if (WIFSIGNALED(st)) {
    status_ = ExitStatus::Signalled(WTERMSIG(st));
  } else {
    status_ = ExitStatus::Exited(WEXITSTATUS(st));
  }
  return true;
}

bool PtyTerminal::Running() { return pid_ > 0 && !TryReap(); }

// Feeds the emulator all that can be read now and adds the byte count to *total. True while the
// terminal is open and merely has nothing more, false once it has ended.
bool PtyTerminal::ReadAvailable(size_t* total) {
  char buf[16384];
  while (master_ >= 0 && !eof_) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      Feed(buf, static_cast<size_t>(n));
      *total += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    // EIO (or 0): every process has closed the program side; whatever it
    // wrote before that has been read.
    eof_ = true;
    // eof_ is already set, which makes Feed pass on the held bytes instead of waiting for the
    // rest.
    if (!partial_.empty()) Feed("", 0);  // a character that stays cut short
  }
  return false;
}

// Appends to the raw log at once, but gives the emulator whole UTF-8 characters only, since a read
// may end in the middle of one.
void PtyTerminal::Feed(const char* data, size_t n) {
  raw_.append(data, n);
  partial_.append(data, n);
  // Where a character of several bytes begins near the end and its bytes
  // are not all there, the rest waits for the next read.
  size_t whole = partial_.size();
  // With E2 94 of a three-byte character at the end, back = 1 is a continuation byte and back = 2
  // the lead byte with length 3 > 2, so both bytes stay behind. Once 80 has arrived, length 3 is
  // no longer greater than back = 3 and everything goes through.
  for (size_t back = 1; back <= 3 && back <= partial_.size(); ++back) {
    const auto byte = static_cast<unsigned char>(partial_[partial_.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) whole = partial_.size() - back;
    break;
  }
  if (eof_) whole = partial_.size();
  vterm_input_write(vt_, partial_.data(), whole);
  partial_.erase(0, whole);
  vterm_screen_flush_damage(screen_);
}

// One turn of the machinery: read what is there, wait up to `timeout` only if that was nothing,
// then send the emulator's replies. Returns as soon as some output has come, so a caller with a
// condition has to loop. The default-style call with no wait just catches up.
size_t PtyTerminal::Pump(ms timeout) {
  size_t total = 0;
  if (master_ < 0) return 0;
  // While stalled, output stays unread, so that the program meets a terminal that accepts no more;
  // the short sleep keeps waiting callers from spinning.
  if (stalled_) {
    std::this_thread::sleep_for(std::min(timeout, ms(2)));
    return 0;
  }
  ReadAvailable(&total);
  if (total == 0 && !eof_ && timeout.count() > 0) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, PollMs(timeout)) > 0) ReadAvailable(&total);
  }
  FlushAnswers();
  return total;
}

// Writes everything or fails with error_ set; part of the bytes may have gone out by then. The
// time limit covers the whole call and is not renewed by progress.
bool PtyTerminal::WriteAll(std::string_view bytes, ms timeout) {
  auto deadline = Clock::now() + timeout;
  while (!bytes.empty()) {
    if (master_ < 0 || eof_) {
      error_ = "write: the program has closed the terminal";
      return false;
    }
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      error_ = std::string("write: ") + strerror(errno);
      return false;
    }
    // The input queue is full. Keep reading so a program that is busy
    // writing is not stuck behind us, and retry.
    ms left = Remaining(deadline);
    if (left.count() == 0) {
      error_ = "write: the program did not read its input";
      return false;
    }
    pollfd p{master_, POLLIN | POLLOUT, 0};
    poll(&p, 1, PollMs(std::min(left, ms(50))));
    size_t ignored = 0;
    if (!stalled_ && (p.revents & (POLLIN | POLLHUP | POLLERR))) ReadAvailable(&ignored);
  }
  return true;
}

// Loops because WriteAll may read output that holds further queries, whose replies land in
// answers_ again. After a failure the remaining replies are dropped, so they cannot turn up in
// front of later input.
bool PtyTerminal::FlushAnswers() {
  bool ok = true;
  while (ok && !answers_.empty()) {
    std::string pending;
    pending.swap(answers_);  // replies to output read meanwhile queue up anew
    ok = WriteAll(pending, ms(3000));
  }
  answers_.clear();
  return ok;
}

// Catching up first sends replies to queries already received ahead of the typed bytes.
bool PtyTerminal::SendKeys(std::string_view bytes) {
  Pump();
  return WriteAll(bytes, ms(3000)) && FlushAnswers();
}

bool PtyTerminal::SendKey(Key key, unsigned mods) {
  Pump();  // the mode switches the program sent so far must be seen first
  if (master_ < 0 || eof_) {
    error_ = "SendKey: the program has closed the terminal";
    return false;
  }
  // libvterm picks the sequence by the modes in force: Up is ESC [ A normally and ESC O A in
  // application cursor mode. The result arrives through Glue::Output, so FlushAnswers is what
  // actually sends it.
  vterm_keyboard_key(vt_, ToVTermKey(key), static_cast<VTermModifier>(mods & VTERM_ALL_MODS_MASK));
  return FlushAnswers();
}

bool PtyTerminal::WaitFor(const std::function<bool(const PtyTerminal&)>& pred, ms timeout) {
  auto deadline = Clock::now() + timeout;
  Pump();
  for (;;) {
    // Tested before the end of the program is, so a condition met by its very last output still
    // counts.
    if (pred(*this)) return true;
    if (master_ < 0 || eof_) return false;
    ms left = Remaining(deadline);
    if (left.count() == 0) return false;
    Pump(left);
  }
}

bool PtyTerminal::WaitForText(std::string_view text, ms timeout) {
  return WaitFor([text](const PtyTerminal& t) { return t.ScreenContains(text); }, timeout);
}

bool PtyTerminal::WaitForRowContains(int row, std::string_view text, ms timeout) {
  return WaitFor(
      [row, text](const PtyTerminal& t) { return t.RowText(row).find(text) != std::string::npos; },
      timeout);
}

// Waits for `quiet` without a byte of output, starting again with each one that comes. With 200 ms
// and 10 s, output every 100 ms makes it fail after 10 s. A terminal that has closed counts as
// quiet.
bool PtyTerminal::WaitQuiet(ms quiet, ms total) {
  auto start = Clock::now();
  auto deadline = start + total;
  auto quiet_since = start;
  for (;;) {
    auto now = Clock::now();
    if (now >= quiet_since + quiet || master_ < 0 || eof_) return true;
    if (now >= deadline) return false;
    ms wait = std::min(Remaining(quiet_since + quiet), Remaining(deadline));
    if (Pump(wait) > 0) quiet_since = Clock::now();
  }
}

// Keeps reading while it waits, because a program blocked on a full terminal would never exit.
// Returns nothing on timeout or if no program was started; once it has ended, further calls give
// the same status.
std::optional<ExitStatus> PtyTerminal::WaitForExit(ms timeout) {
  if (pid_ <= 0) return std::nullopt;
  auto deadline = Clock::now() + timeout;
  while (!TryReap()) {
    ms left = Remaining(deadline);
    if (left.count() == 0) return std::nullopt;
    if (master_ >= 0 && !eof_) {
      Pump(std::min(left, ms(20)));
    } else {
      std::this_thread::sleep_for(std::min(left, ms(2)));
    }
  }
  // Read what it wrote before it ended. Normally the terminal reports the
  // close right after the data; a background child that keeps the terminal
  // open is waited for only until its output pauses.
  while (master_ >= 0 && !eof_) {
    ms left = Remaining(deadline);
    if (left.count() == 0 || Pump(std::min(left, ms(100))) == 0) break;
  }
  return status_;
}

void PtyTerminal::Resize(int cols, int rows) {
  if (vt_ == nullptr || cols < 1 || rows < 1) return;
  Pump();  // output meant for the old size is laid out on the old size
  // The emulator changes size before the kernel is told: the repaint that SIGWINCH sets off must
  // find the new size in place.
  vterm_set_size(vt_, rows, cols);
  vterm_screen_flush_damage(screen_);
  cols_ = cols;
  rows_ = rows;
  if (master_ >= 0) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
  }
}

// Running reaps first, so a signal never goes to a number whose process has been collected. It
// reaches the program alone, not its process group.
bool PtyTerminal::Signal(int sig) { return Running() && kill(pid_, sig) == 0; }

// Gives 0 outside the screen and for the right half of a wide character, a space for an empty
// cell. Combining marks are left out; RowText has them.
char32_t PtyTerminal::CellChar(int col, int row) const {
  VTermScreenCell cell;
  if (!Glue::Cell(*this, col, row, &cell) || cell.chars[0] == kWideContinuation) return 0;
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

int PtyTerminal::CellFg(int col, int row) const {
  VTermScreenCell cell;
  return Glue::Cell(*this, col, row, &cell) ? Glue::MapColor(*this, cell.fg, true) : kNoCell;
}

int PtyTerminal::CellBg(int col, int row) const {
  VTermScreenCell cell;
  return Glue::Cell(*this, col, row, &cell) ? Glue::MapColor(*this, cell.bg, false) : kNoCell;
}

bool PtyTerminal::Bold(int col, int row) const {
  VTermScreenCell cell;
  return Glue::Cell(*this, col, row, &cell) && cell.attrs.bold;
}

// Reverse video is reported only here: CellFg and CellBg give the colours as set, not swapped.
bool PtyTerminal::Reverse(int col, int row) const {
  VTermScreenCell cell;
  return Glue::Cell(*this, col, row, &cell) && cell.attrs.reverse;
}

// Row after row, so with 80 columns the cell at column 3 of row 2 has index 82. Positions beyond
// the screen are filled with 0 and kNoCell, which keeps the length at cols * rows whatever the
// terminal's size.
std::vector<ShownCell> PtyTerminal::Cells(int cols, int rows) const {
  std::vector<ShownCell> cells;
  cells.reserve(static_cast<size_t>(cols) * static_cast<size_t>(rows));
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= cols; ++col)
      cells.push_back({CellChar(col, row), CellFg(col, row), CellBg(col, row), Bold(col, row), Reverse(col, row)});
  return cells;
}

bool PtyTerminal::Underline(int col, int row) const {
  VTermScreenCell cell;
  return Glue::Cell(*this, col, row, &cell) && cell.attrs.underline != VTERM_UNDERLINE_OFF;
}

std::string PtyTerminal::RowText(int row) const {
  if (row < 1 || row > rows_) return {};
  return Glue::RowWithOffsets(*this, row, nullptr);
}

std::string PtyTerminal::RowTextTrimmed(int row) const {
  std::string s = RowText(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::vector<std::string> PtyTerminal::ScreenLines() const {
  std::vector<std::string> lines;
  for (int row = 1; row <= rows_; ++row) lines.push_back(RowTextTrimmed(row));
  return lines;
}

bool PtyTerminal::ScreenContains(std::string_view text) const { return Find(text).has_value(); }

// Searches each row by itself from the top, so text that wraps onto the next row is not found.
std::optional<CellPos> PtyTerminal::Find(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    std::vector<size_t> starts;
    std::string line = Glue::RowWithOffsets(*this, row, &starts);
    size_t at = line.find(text);
    if (at == std::string::npos) continue;
    // The cell whose text contains byte `at`.
    auto it = std::upper_bound(starts.begin(), starts.end(), at);
    // upper_bound gives the first cell starting after `at`, and its index from 0 is the column
    // from 1 of the cell before it: with starts 0, 3, 6 and at = 3 it is index 2, column 2. Where
    // a wide character's right half shares the offset, the later cell is chosen, the one that
    // holds the text.
    return CellPos{static_cast<int>(it - starts.begin()), row};
  }
  return std::nullopt;
}

CellPos PtyTerminal::CursorPos() const {
  if (state_ == nullptr) return {};
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return {pos.col + 1, pos.row + 1};
}

std::string PtyTerminal::ScreenDump() const {
  CellPos cur = CursorPos();
  std::string out = "screen " + std::to_string(cols_) + "x" + std::to_string(rows_) + ", " +
                    (alt_screen_ ? "alternate" : "primary") + ", cursor at col " +
                    std::to_string(cur.col) + " row " + std::to_string(cur.row) +
                    (cursor_visible_ ? " (visible)" : " (hidden)") + (eof_ ? ", program gone" : "") +
                    "\n";
  for (int row = 1; row <= rows_; ++row) {
    std::string num = std::to_string(row);
    // The bars make trailing blanks visible in a failure message.
    out += std::string(num.size() < 2 ? 2 - num.size() : 0, ' ') + num + "|" + RowText(row) + "|\n";
  }
  return out;
}

// `mark` is an offset into the raw log, which is never shortened. Bytes of a character still cut
// short are included, though the screen does not show them yet.
std::string PtyTerminal::BytesSince(size_t mark) const {
  return mark >= raw_.size() ? std::string() : raw_.substr(mark);
}

}  // namespace e2e
