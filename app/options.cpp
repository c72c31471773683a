/*
 * Reads and carries out the command line from one table, kOptions. ReadArguments turns the words
 * into table rows with their values, and RunOptions calls no row's function until the whole line
 * has been found sound. It then goes through the given options once per kind, so their effect
 * follows the kind before the order typed. HelpText walks the same table, which keeps the help in
 * step with what is accepted.
 */
#include "app/options.h"

#include <cstdio>

#include "app/apply_config.h"
#include "app/drive_options.h"
#include "app/print_config.h"
#include "platform/program_end.h"

namespace app {

namespace {

// The parameter is there to fit Option::run. A row with an empty argument name gets an empty
// value, as ReadOption refuses a joined one.
int PrintHelp(std::string_view) {
  std::fputs(HelpText().c_str(), stdout);
  return 0;
}

int PrintVersion(std::string_view) {
  std::fputs("dvcfg 1.30\n", stdout);
  return 0;
}

int Print(std::string_view) { return PrintConfig(); }

int Apply(std::string_view file) { return ApplyConfig(file); }

// The order of the rows is their order in --help. Given options are kept as pointers into this
// table, and two are the same option when they point to the same row.
const Option kOptions[] = {
    {'h', "help", "", OptionKind::kAnswer, "print this help and exit", PrintHelp},
    {'V', "version", "", OptionKind::kAnswer, "print the version and exit", PrintVersion},
    {'\0', "print", "", OptionKind::kTask,
     "print the configuration of DV.CFG as text and exit; nothing is written and no terminal is needed", Print},
    {'\0', "apply", "FILE", OptionKind::kTask,
     "read that text back from FILE (- for standard input) into DV.CFG, creating it when missing; settings the "
     "text leaves out keep their values, and a mistake is named by its line with nothing written; no terminal is "
     "needed",
     Apply},
#ifndef _WIN32  // Windows has its own drive letters (app/run_console.cpp refuses a table)
    {'\0', "drive", "X=DIR", OptionKind::kSetting,
     "make the directory DIR the root of drive X: (a letter A to Z); may be repeated, and wins over DVCFG_DRIVES "
     "for the same letter",
     MapDriveOption},
#endif
};

// The text in front of the help of an option: "-h, --help", "    --print".
std::string Synopsis(const Option& o) {
  // The four blanks stand in for "-h, ", so that the long names line up.
  std::string s = o.shortName ? std::string("-") + o.shortName + ", " : std::string("    ");
  s += "--";
  s += o.longName;
  if (!o.argument.empty()) {
    s += ' ';
    s += o.argument;
  }
  return s;
}

// text broken into lines of at most width characters after indent blanks,
// the first line going on from where the caller stands.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  std::string out, line;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The 1 is the blank before the word. With indent 20 and width 80, a line of 55 characters
    // still takes a word of 4 (20 + 55 + 1 + 4 = 80), but one of 5 starts a new line. A word too
    // long for any line is kept whole, since an empty line is never broken.
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  return out + line + "\n";
}

// Has no line end of its own; RunOptions adds it when printing.
std::string Refusal(const std::string& what) { return "dvcfg: " + what + " (try 'dvcfg --help')"; }

// The row of "--name" or "-n"; none for anything else ("-hV" included).
const Option* Find(std::string_view word) {
  // A bare "--" is neither long nor short, so it finds no row and is refused as unknown. Names
  // must match in full: "--pri" is not taken for --print.
  const bool isLong = word.size() > 2 && word.substr(0, 2) == "--";
  const bool isShort = word.size() == 2 && word[0] == '-' && word[1] != '-';
  for (const Option& o : kOptions) {
    if ((isLong && word.substr(2) == o.longName) || (isShort && o.shortName != '\0' && word[1] == o.shortName))
      return &o;
  }
  return nullptr;
}

}  // namespace

std::span<const Option> Options() { return kOptions; }

namespace {

// Reads the option at argv[i] (and its value, which may be the next word)
// into given; returns the refusal of a bad one, empty otherwise.
std::string ReadOption(int argc, const char* const* argv, int& i, GivenOption& given) {
  std::string_view word = argv[i];
  // Kept before the value is cut off, so that an unknown option is shown as typed, "--foo=1" and
  // not "--foo".
  const std::string whole = platform::PrintableName(word);
  // A lone "-" is no option, but it can still be the value of one: "--apply -" takes it below as
  // the next word.
  if (word.empty() || word[0] != '-' || word == "-") return Refusal("unexpected argument '" + whole + "'");
  // Only the first '=' splits, and only in a long option: "--drive=C=/srv" gives the value
  // "C=/srv", while "-h=1" stays whole and matches no row.
  const std::size_t equals = word.substr(0, 2) == "--" ? word.find('=') : std::string_view::npos;
  const bool joinedValue = equals != std::string_view::npos;
  if (joinedValue) {
    given.value = std::string(word.substr(equals + 1));
    word = word.substr(0, equals);
  }
  given.option = Find(word);
  if (given.option == nullptr) return Refusal("unknown option '" + whole + "'");
  const std::string name = platform::PrintableName(word);
  // What counts is the '=' and not the length of the value: "--print=" is refused here, and
  // "--apply=" goes on with an empty value.
  if (given.option->argument.empty()) return joinedValue ? Refusal("option '" + name + "' takes no value") : "";
  if (joinedValue) return "";
  if (i + 1 == argc) return Refusal("option '" + name + "' needs a value: " + std::string(given.option->argument));
  // Moves the caller's index too, so that its loop does not read the value as an option. The word
  // is taken whatever it looks like: in "--apply --print" the file is named "--print".
  given.value = argv[++i];
  return "";
}

}  // namespace

Arguments ReadArguments(int argc, const char* const* argv) {
  Arguments args;
  const Option* task = nullptr;
  for (int i = 1; i < argc && args.error.empty(); ++i) {
    GivenOption given{nullptr, {}};
    args.error = ReadOption(argc, argv, i, given);
    if (!args.error.empty()) break;
    if (given.option->kind == OptionKind::kTask) {
      // Rows are compared, so "--print --print" is no clash while "--print --apply x" is.
      if (task != nullptr && task != given.option)
        args.error = Refusal("--" + std::string(task->longName) + " and --" + std::string(given.option->longName) +
                             " cannot be given together");
      task = given.option;
    }
    args.given.push_back(given);
  }
  return args;
}

bool RunOptions(int argc, const char* const* argv, int& status) {
  const Arguments args = ReadArguments(argc, argv);
  if (!args.error.empty()) {
    std::fprintf(stderr, "%s\n", args.error.c_str());
    status = kUsageError;
    return false;
  }
  // One pass for each kind: "--print --drive C=/a" maps the drive first and prints afterwards. An
  // answer returns before the environment is looked at, so --help works even with a bad
  // DVCFG_DRIVES.
  for (const OptionKind kind : {OptionKind::kAnswer, OptionKind::kSetting, OptionKind::kTask}) {
    // The environment's settings come before the command line's, which win.
    if (kind == OptionKind::kSetting && (status = MapEnvironmentDrives()) != 0) return false;
    for (const GivenOption& g : args.given) {
      if (g.option->kind != kind) continue;
      status = g.option->run(g.value);
      // An answer or a task ends the run whatever its status; a setting ends it only when it
      // failed.
      if (kind != OptionKind::kSetting || status != 0) return false;
    }
  }
  // Reached only with status 0: the environment's drives set it, and each setting after them
  // returned 0.
  return true;
}

std::string HelpText() {
  std::string text =
      "Usage: dvcfg [OPTION]...\n"
      "Edit DV.CFG, the configuration of the Dorvandine 1.30 file-list generator, in\n"
      "the current directory (the BBS directory), through the 80x25 screens of the PC\n"
      "program. A missing DV.CFG is created with the defaults.\n"
      "\n"
      "Options:\n";
  // The column where the help texts start. "  -h, --help" has 12 characters and gets 8 blanks; a
  // synopsis of 20 or more would get a single one, so that it never runs into its text.
  constexpr std::size_t kColumn = 20;
  for (const Option& o : kOptions) {
    const std::string synopsis = "  " + Synopsis(o);
    text += synopsis + std::string(synopsis.size() < kColumn ? kColumn - synopsis.size() : 1, ' ');
    // Given the same column as the padding above, so that continued lines start under the first
    // one.
    text += Wrapped(o.help, kColumn, 80);
  }
  text +=
      "\n"
      "The text of --print and --apply: [Section] lines, \"Key = value\" lines (the\n"
      "value is everything after \"= \", blanks kept), # comments and blank lines.\n"
      "  dvcfg --print > dv.txt && dvcfg --apply dv.txt     (DV.CFG stays as it was)\n"
      "  printf '[Miscellaneous]\\nDays Back = 14\\n' | dvcfg --apply -   (one setting)\n"
      "\n"
      "Keys: Up, Down, PgUp, PgDn, Home, End move; Enter chooses; Esc goes back.\n"
      "Enter on a text setting or Days Back opens it for typing (the first character\n"
      "typed replaces it; Enter keeps, Esc restores). Enter on Statistics steps it\n"
      "(Everywhere, Nowhere, At the END), on RA Version switches 1.xx and 2.xx.\n"
      "Space tags or untags an area. On leaving: \"Save Config ? [Y/N]\".\n"
      "\n"
#ifdef _WIN32
      "Paths are Windows paths with their drive letters; Ctrl-C and Ctrl-Break are\n"
      "keys.\n"
      "\n"
      "Exit status: 0 after every ordinary end and every error screen; 2 for a bad\n"
      "argument or no console; 75 when another dvcfg edits the same DV.CFG; 65 when\n"
      "the text of --apply has a mistake; 129 when the console is closed; otherwise\n"
      "the Windows error number of the failing file\n"
      "operation (DOS's: 2 not found, 5 access denied, 32 sharing violation ...).\n"
      "dvcfg.txt, beside dvcfg.exe, has them all and the files.\n";
#else
      "Paths are DOS paths. Started in the BBS directory with no drive mapped, the\n"
      "root of C: is the nearest directory from there upward in which RA Path leads\n"
      "to FILES.RA, so a BBS beside DOSBox or dosemu works as it is; --drive maps\n"
      "a drive by hand.\n"
      "\n"
      "Environment: DVCFG_DRIVES=\"C=DIR;D=DIR\" maps drives as --drive does;\n"
      "NO_COLOR, when set and not empty, gives the monochrome look (reverse video\n"
      "and bold) on any terminal; TERM names the terminal.\n"
      "\n"
      "Exit status: 0 after every ordinary end and every error screen; 2 for a bad\n"
      "argument or drive entry or no usable terminal; 75 when another dvcfg edits\n"
      "the same DV.CFG; 65 when the text of --apply has a mistake (nothing is\n"
      "written); otherwise the error number of the failing file operation.\n"
      "dvcfg(1) has them all, the files and the environment: man dvcfg\n";
#endif
  return text;
}

}  // namespace app
