// The command line: the real binary's answers and refusals, and the one
// option table that --help and the manual page must both agree with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::RunProgram;
using testing_support::TempBbs;

// The names left in a directory: what a run touched.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(Options, BadCommandLinesNameTheWordAndTheHelp) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--frobnicate"}, "dvcfg: unknown option '--frobnicate' (try 'dvcfg --help')\n"},
      {{"--prin"}, "dvcfg: unknown option '--prin' (try 'dvcfg --help')\n"},
      {{"-p"}, "dvcfg: unknown option '-p' (try 'dvcfg --help')\n"},
      {{"-hV"}, "dvcfg: unknown option '-hV' (try 'dvcfg --help')\n"},
      {{"--print=x"}, "dvcfg: option '--print' takes no value (try 'dvcfg --help')\n"},
      {{"--frob=x"}, "dvcfg: unknown option '--frob=x' (try 'dvcfg --help')\n"},
      {{"--print", "x"}, "dvcfg: unexpected argument 'x' (try 'dvcfg --help')\n"},
      {{"-"}, "dvcfg: unexpected argument '-' (try 'dvcfg --help')\n"},
      {{"--print", "--drive"}, "dvcfg: option '--drive' needs a value: X=DIR (try 'dvcfg --help')\n"},
      {{"--drives=C=/"}, "dvcfg: unknown option '--drives=C=/' (try 'dvcfg --help')\n"},
      // A bad word anywhere refuses the line before any answer is given.
      {{"--help", "--frobnicate"}, "dvcfg: unknown option '--frobnicate' (try 'dvcfg --help')\n"},
      // A word is shown escaped, never sent to the terminal as it is.
      {{"--\x1b[2J"}, "dvcfg: unknown option '--\\x1b[2J' (try 'dvcfg --help')\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempBbs bbs;
    const ProgramRun run = RunProgram(c.args);
    EXPECT_EQ(run.status, app::kUsageError);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(Entries(bbs.Path()).empty()) << "no DV.CFG is created";
  }
}

TEST(Options, HelpAndVersionAnswerInBothFormsTouchingNothing) {
  TempBbs bbs;
  const ProgramRun help = RunProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: dvcfg [OPTION]", 0), 0u) << help.out;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
  }
  EXPECT_EQ(RunProgram({"-h"}).out, help.out);
  // The answer comes first, whatever else the line asks for.
  EXPECT_EQ(RunProgram({"--print", "--help"}).out, help.out);

  for (const char* version : {"--version", "-V"}) {
    const ProgramRun run = RunProgram({version});
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_EQ(run.out, "dvcfg 1.30\n") << version;
  }
  EXPECT_TRUE(Entries(bbs.Path()).empty());
}

// Words and blanks as one line, for comparing texts broken differently.
std::string Joined(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// A line of the manual page's source as the reader sees it: the font macros'
// arguments joined (alternating fonts join without a blank), the escapes of
// dashes and backslashes resolved.
std::string ManText(std::string line) {
  static const std::regex macro(R"(^\.(B|I|BR|RB|BI|IB|IR|RI)\s+(.*)$)");
  std::smatch m;
  if (std::regex_match(line, m, macro)) {
    const bool alternating = m[1].length() == 2;
    std::string joined;
    static const std::regex word(R"re("([^"]*)"|(\S+))re");
    const std::string args = m[2];
    for (auto it = std::sregex_iterator(args.begin(), args.end(), word); it != std::sregex_iterator(); ++it)
      joined += (joined.empty() || alternating ? "" : " ") + ((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    line = joined;
  }
  line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  return std::regex_replace(line, std::regex(R"(\\e)"), "\\");
}

struct ManEntry {
  std::string tag, text;
};

// The tagged paragraphs of the manual page's OPTIONS section.
std::vector<ManEntry> ManOptions() {
  std::ifstream in(DVCFG_MAN_PAGE);
  std::vector<ManEntry> entries;
  bool inOptions = false, tagNext = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (line == ".TP") {
      tagNext = true;
    } else if (line == ".PP") {
      inOptions = false;  // the options' list ends with its first plain paragraph
    } else if (tagNext) {
      entries.push_back({ManText(line), ""});
      tagNext = false;
    } else if (!entries.empty() && line.rfind(".SH", 0) != 0) {
      entries.back().text += " " + ManText(line);
    }
  }
  return entries;
}

TEST(Options, TheTableHelpAndManualPageAgree) {
  const std::string help = RunProgram({"--help"}).out;
  const std::vector<ManEntry> man = ManOptions();
  ASSERT_EQ(man.size(), app::Options().size()) << "one manual entry per option";

  std::vector<std::string> helpOptions;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  -", 0) == 0 || line.rfind("      --", 0) == 0) helpOptions.push_back(line);
  ASSERT_EQ(helpOptions.size(), app::Options().size()) << help;

  for (std::size_t i = 0; i < man.size(); ++i) {
    const app::Option& o = app::Options()[i];
    std::string synopsis = o.shortName ? std::string("-") + o.shortName + ", " : "";
    synopsis += "--" + std::string(o.longName) + (o.argument.empty() ? "" : " " + std::string(o.argument));
    SCOPED_TRACE(synopsis);
    EXPECT_EQ(man[i].tag, synopsis);
    EXPECT_EQ(Joined(man[i].text).rfind(std::string(o.help), 0), 0u) << man[i].text;
    EXPECT_EQ(Joined(helpOptions[i]).rfind(synopsis + " ", 0), 0u) << helpOptions[i];
    EXPECT_NE(Joined(help).find(synopsis + " " + std::string(o.help)), std::string::npos) << help;
  }
}

}  // namespace
