/*
 * Reads capabilities and facts out of the loaded terminfo description, turning a missing string
 * capability into an empty string or an empty function that callers can test for.
 */
#include "platform/terminal/terminfo_strings.h"

#include <cstdlib>
#include <cstring>

#include "platform/terminal/ncurses.h"

#include <ncursesw/term.h>

namespace platform {

std::string WithoutPadding(const char* cap) {
  std::string out;
  if (cap == nullptr) return out;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        // The loop's ++p then steps over the '>': "a$<5>b" gives "ab", while an unclosed "$<" is
        // copied as it stands.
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
  // Null means absent, -1 that the name is no string capability.
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(cap);
}

std::function<std::string(int)> WithParameter(const char* name) {
  std::string cap = Capability(name);
  if (cap.empty()) return {};
  return [cap](int n) { return WithoutPadding(tiparm(cap.c_str(), n)); };
}

TerminalFacts LoadedTerminalFacts(const std::string& codeset) {
  TerminalFacts facts;
  facts.codeset = codeset;
  if (const char* name = termname()) facts.name = name;
  facts.colours = tigetnum(const_cast<char*>("colors"));
  facts.autoMargins = tigetflag(const_cast<char*>("am")) > 0;
  facts.waitsToWrap = tigetflag(const_cast<char*>("xenl")) > 0;
  facts.lineDrawing = Capability("acsc");
  const char* noColour = std::getenv("NO_COLOR");
  // NO_COLOR set to an empty string counts as unset.
  facts.noColour = noColour != nullptr && *noColour != '\0';
  return facts;
}

}  // namespace platform
