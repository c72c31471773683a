#include "session.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

namespace bench {
namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::PtyTerminal;
using Check = std::function<bool(const PtyTerminal&)>;

// A scratch copy of the sample BBS as a DOS drive: the designs in its BBS
// directory, with the FILES.RA and DV.CFG that make-sample-bbs adds;
// removed again at the end of the run.
class ScratchBbs {
 public:
  explicit ScratchBbs(const SessionConfig& config) {
    char pattern[] = "/tmp/dvcfg-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      error_ = "cannot make a scratch directory";
      return;
    }
    dir_ = pattern;
    std::error_code ec;
    fs::create_directory(Bbs(), ec);
    if (!ec && !config.sampleDir.empty()) fs::copy(config.sampleDir, Bbs(), fs::copy_options::recursive, ec);
    if (ec) error_ = "cannot copy " + config.sampleDir + ": " + ec.message();
    if (!config.makeSample.empty() && access(config.makeSample.c_str(), X_OK) == 0) {
      const std::string command = "'" + config.makeSample + "' '" + dir_ + "' >/dev/null";
      if (std::system(command.c_str()) != 0) error_ = "make-sample-bbs failed";
    } else {
      error_ = "no make-sample-bbs: the area list will have no FILES.RA";
    }
  }
  ~ScratchBbs() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  ScratchBbs(const ScratchBbs&) = delete;
  ScratchBbs& operator=(const ScratchBbs&) = delete;

  const std::string& Dir() const { return dir_; }
  // C:\BBS, where the editor starts.
  std::string Bbs() const { return dir_ + "/BBS"; }
  const std::string& Error() const { return error_; }

 private:
  std::string dir_;
  std::string error_;
};

Check Shows(std::string text) {
  return [text = std::move(text)](const PtyTerminal& t) { return t.ScreenContains(text); };
}

Check Both(Check a, Check b) {
  return [a = std::move(a), b = std::move(b)](const PtyTerminal& t) { return a(t) && b(t); };
}

Check Not(Check a) {
  return [a = std::move(a)](const PtyTerminal& t) { return !a(t); };
}

bool Always(const PtyTerminal&) { return true; }

bool AtSavePrompt(const PtyTerminal& t) { return t.ScreenContains("Save Config ? [Y/N]"); }

// Black as either program shows it: ANSI colour 0, or the 256-colour cube's
// black, as dvcfg's VGA colours have it.
bool Black(int colour) { return colour == 0 || colour == 16; }

// The main menu, waiting in its list (not under the save prompt).
bool MenuShowing(const PtyTerminal& t) {
  return t.ScreenContains(" This is the Main Menu, ") && !t.ScreenContains("Save Config");
}

// The highlighted entry of the main menu: the one on black in the cyan box.
int MenuEntry(const PtyTerminal& t) {
  if (!MenuShowing(t)) return 0;
  int found = 0;
  for (int k = 1; k <= 5; ++k) {
    if (!Black(t.CellBg(5, 3 + k))) continue;
    if (found != 0) return 0;
    found = k;
  }
  return found;
}

Check MenuAt(int entry) {
  return [entry](const PtyTerminal& t) { return MenuEntry(t) == entry; };
}

// A list's highlight on the cell: the lists highlight on black.
Check HighlightOn(int col, int row) {
  return [col, row](const PtyTerminal& t) { return Black(t.CellBg(col, row)); };
}

// One step of a session: the key to send, what must show afterwards, and
// whether the rest of its block depends on it.
struct StepSpec {
  const char* kind;
  std::string label;
  std::function<bool(PtyTerminal&)> send;
  Check expect;
  bool gate = true;
  bool loneEsc = false;
};

std::function<bool(PtyTerminal&)> Press(Key key) {
  return [key](PtyTerminal& t) { return t.SendKey(key); };
}

std::function<bool(PtyTerminal&)> Type(std::string bytes) {
  return [bytes = std::move(bytes)](PtyTerminal& t) { return t.SendKeys(bytes); };
}

class Driver {
 public:
  Driver(PtyTerminal& t, const Timing& timing, RunResult& out) : t_(t), timing_(timing), out_(out) {}

  bool Alive() const { return alive_; }

  bool Start(const std::vector<std::string>& argv, const std::string& cwd, const std::string& term,
             const Check& expect) {
    Timing startTiming = timing_;
    startTiming.firstByteTimeout = std::max(timing_.firstByteTimeout, ms(5000));
    Sample s{kind::kStartup, argv[0], false, false, false, {}};
    s.reaction = Measure(t_, [&] { return t_.Start(argv, cwd, {{"TERM", term}}); }, startTiming);
    s.measured = s.reaction.responded && expect(t_);
    if (!s.measured) Fail("no first frame" + (t_.Error().empty() ? "" : ": " + t_.Error()));
    out_.samples.push_back(std::move(s));
    return alive_;
  }

  // Runs the steps in order; once a gate step fails, the rest are n/a.
  // True when every gate passed.
  bool Block(const std::vector<StepSpec>& steps) {
    bool open = alive_;
    for (const StepSpec& step : steps) {
      if (!open) {
        Skip(step);
        continue;
      }
      if (!Run(step) && step.gate) open = false;
    }
    return open;
  }

  bool Resize(int cols, int rows, const Check& expect) {
    Sample s{kind::kResize, std::to_string(cols) + "x" + std::to_string(rows), false, false, false, {}};
    if (alive_) {
      s.reaction = Measure(t_, [&] {
        t_.Resize(cols, rows);
        return true;
      }, timing_);
      s.measured = s.reaction.responded && expect(t_);
    }
    out_.samples.push_back(std::move(s));
    return out_.samples.back().measured;
  }

  // Back to the main menu from wherever a failed step left the program,
  // with keys that are not measured: Esc leaves every screen, two keys in
  // one write get out of a preview that waits for a second one.
  // Never past the save prompt, where Esc would end the program.
  bool BackToMenu() {
    if (!alive_) return false;
    t_.WaitQuiet(timing_.quiet, ms(2000));
    for (std::string keys : {"\x1b", "  ", "\x1b", "\x1b"}) {
      if (MenuShowing(t_)) return true;
      if (AtSavePrompt(t_)) return false;
      t_.SendKeys(keys);
      t_.WaitQuiet(std::max(timing_.quiet, ms(100)), ms(2000));
    }
    if (MenuShowing(t_)) return true;
    Fail("could not get back to the main menu");
    return false;
  }

  // Measuring goes on from a state reached without the script, such as the
  // save prompt of a program whose menu did not respond.
  void Resume() { alive_ = t_.Running(); }

  void Skip(const StepSpec& step) {
    out_.samples.push_back({step.kind, step.label, false, true, step.loneEsc, {}});
  }

  // The keys that move the menu's highlight from where it is to `entry`.
  std::vector<StepSpec> MenuMovesTo(int entry) {
    std::vector<StepSpec> moves;
    int at = MenuEntry(t_);
    if (at == 0) {
      // Not in the menu: a step that fails, so that its block is n/a.
      moves.push_back({kind::kMenuMove, "to menu entry " + std::to_string(entry),
                       [](PtyTerminal&) { return false; }, MenuAt(entry)});
      return moves;
    }
    while (at != entry) {
      const bool down = at < entry;
      at += down ? 1 : -1;
      moves.push_back({kind::kMenuMove, std::string(down ? "Down" : "Up") + " to menu entry " + std::to_string(at),
                       Press(down ? Key::kDown : Key::kUp), MenuAt(at)});
    }
    return moves;
  }

  void Fail(const std::string& why) {
    if (out_.problem.empty()) out_.problem = why;
    alive_ = false;
  }

 private:
  bool Run(const StepSpec& step) {
    Timing stepTiming = timing_;
    // A program that waits for the escape sequence to go on before it takes
    // a lone Esc may wait long: ncurses waits a second by default.
    if (step.loneEsc) stepTiming.firstByteTimeout = std::max(timing_.firstByteTimeout, ms(3000));
    Sample s{step.kind, step.label, false, true, step.loneEsc, {}};
    s.reaction = Measure(t_, [&] { return step.send(t_); }, stepTiming);
    s.measured = s.reaction.responded && step.expect(t_);
    out_.samples.push_back(std::move(s));
    return out_.samples.back().measured;
  }

  PtyTerminal& t_;
  Timing timing_;
  RunResult& out_;
  bool alive_ = true;
};

// The last key, which ends the program: measured wherever the script got to,
// as long as the program waits where that key ends it.
void Finish(PtyTerminal& t, Driver& d, RunResult& out, const char* label, const Check& beforeExit) {
  const StepSpec last{kind::kEscExit, label, Press(Key::kEsc), Always, true, true};
  if (!t.Running() || !beforeExit(t)) {
    d.Fail("not where the last key ends the program");
    d.Skip(last);
    return;
  }
  // The peak so far; the last key only takes the program down.
  out.peakKb = PeakResidentKb(t.Pid());
  d.Resume();
  d.Block({last});
  out.exit = t.WaitForExit(ms(3000));
  if (!out.exit && out.problem.empty()) out.problem = "did not end after the last Esc";
}

}  // namespace

RunResult RunEditorSession(const SessionConfig& config) {
  RunResult out;
  ScratchBbs bbs(config);
  if (bbs.Dir().empty()) {
    out.problem = bbs.Error();
    return out;
  }
  PtyTerminal t;
  Driver d(t, config.timing, out);
  if (!bbs.Error().empty()) out.problem = bbs.Error();

  d.Start({config.dvcfg}, bbs.Bbs(), config.term, Shows("[Configuration]"));
  d.Block({{kind::kTitleKey, "Space at the title", Type(" "), MenuAt(1)}});

  // The highlight down to "Back to DOS" and up again.
  d.Block(d.MenuMovesTo(5));
  d.Block(d.MenuMovesTo(1));
  d.Resize(100, 30, MenuAt(1));
  d.Resize(80, 25, MenuAt(1));

  // Lists Management: list 1's area list, paged down and up, two tags.
  std::vector<StepSpec> lists = d.MenuMovesTo(3);
  const Check chooser = Shows("Here you will choose list");
  const Check areaList = Shows("SPACE - Tagging");
  lists.push_back({kind::kOpenScreen, "Enter: Lists Management", Press(Key::kEnter), chooser});
  lists.push_back({kind::kOpenScreen, "Enter: area list of list 1", Press(Key::kEnter), areaList});
  for (int i = 0; i < 3; ++i) lists.push_back({kind::kAreaPage, "PgDn", Press(Key::kPgDn), areaList, false});
  for (int i = 0; i < 3; ++i) lists.push_back({kind::kAreaPage, "PgUp", Press(Key::kPgUp), areaList, false});
  for (int i = 0; i < 2; ++i) lists.push_back({kind::kListMove, "Down in the area list", Press(Key::kDown), areaList, false});
  for (int i = 0; i < 2; ++i) lists.push_back({kind::kTag, "Space: tag", Type(" "), areaList, false});
  lists.push_back({kind::kEsc, "Esc: area list to list chooser", Press(Key::kEsc), Both(chooser, Not(areaList)), true, true});
  lists.push_back({kind::kEsc, "Esc: list chooser to menu", Press(Key::kEsc), MenuAt(3), true, true});
  d.Block(lists);
  d.BackToMenu();

  // Miscellaneous: the "Missing" text edited.
  std::vector<StepSpec> misc = d.MenuMovesTo(1);
  const Check miscList = Shows("In this menu you will organize");
  misc.push_back({kind::kOpenScreen, "Enter: Miscellaneous", Press(Key::kEnter), Both(miscList, HighlightOn(5, 6))});
  for (int item = 2; item <= 5; ++item)
    misc.push_back({kind::kListMove, "Down to item " + std::to_string(item), Press(Key::kDown), HighlightOn(5, 5 + item)});
  misc.push_back({kind::kFieldOpen, "Enter: edit Missing", Press(Key::kEnter), Shows("if file is MISSING")});
  for (char c : std::string("Not here")) misc.push_back({kind::kFieldType, std::string("type '") + c + "'", Type(std::string(1, c)), Always, false});
  misc.push_back({kind::kFieldKey, "Backspace", Press(Key::kBackspace), Always, false});
  misc.push_back({kind::kFieldKey, "Enter: keep the text", Press(Key::kEnter), Both(miscList, Shows("[Not her "))});
  misc.push_back({kind::kEsc, "Esc: Miscellaneous to menu", Press(Key::kEsc), MenuAt(1), true, true});
  d.Block(misc);
  d.BackToMenu();

  // View Designs: AREA.CFG previewed.
  std::vector<StepSpec> designs = d.MenuMovesTo(4);
  designs.push_back({kind::kOpenScreen, "Enter: View Designs", Press(Key::kEnter), Shows("designed (have you?")});
  designs.push_back({kind::kPreview, "Enter: preview AREA.CFG", Press(Key::kEnter), Shows("Press any key to return")});
  designs.push_back({kind::kLeavePreview, "Space: back to the menu", Type(" "), MenuAt(4)});
  d.Block(designs);
  d.BackToMenu();

  const StepSpec toPrompt{kind::kEsc, "Esc: menu to save prompt", Press(Key::kEsc), AtSavePrompt, true, true};
  if (d.Alive() && MenuShowing(t)) {
    d.Block({toPrompt});
  } else {
    d.Skip(toPrompt);
  }
  Finish(t, d, out, "Esc at the save prompt", AtSavePrompt);
  return out;
}

RunResult RunDialogSession(const SessionConfig& config) {
  RunResult out;
  PtyTerminal t;
  Driver d(t, config.timing, out);
  d.Start({config.dialog, "--menu", "Main Menu", "12", "40", "5", "1", "Miscellaneous", "2", "Lists Filenames",
           "3", "Lists Management", "4", "View Designs", "5", "Back to DOS"},
          "", config.term, Shows("Back to DOS"));
  std::vector<StepSpec> moves;
  for (int i = 0; i < 4; ++i) moves.push_back({kind::kMenuMove, "Down", Press(Key::kDown), Always, false});
  for (int i = 0; i < 4; ++i) moves.push_back({kind::kMenuMove, "Up", Press(Key::kUp), Always, false});
  d.Block(moves);
  Finish(t, d, out, "Esc in the menu", Always);
  return out;
}

}  // namespace bench
