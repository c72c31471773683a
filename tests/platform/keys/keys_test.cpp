// The key vocabulary as tests and failure messages print it.
#include "platform/keys/keys.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "platform/headless/headless_backend.h"

using platform::KeyEvent;
namespace keys = platform::keys;

namespace {

TEST(KeyEvent, PrintsAsTheKey) {
  // Extended keys print with "ext" before the code, so Ext(250) and Char(130), which get no name,
  // still differ in kind: "ext 250" against "130".
  const std::pair<KeyEvent, const char*> cases[] = {
      {keys::Up, "ext 72 Up"},
      {keys::Enter, "13 Enter"},
      {keys::Char('a'), "'a'"},
      {keys::CtrlRight, "ext 116 Ctrl-Right"},
      {keys::Alt('y'), "ext 21 Alt-Y"},
      {keys::Ext(136), "ext 136 Shift-F12"},
      {keys::Char(3), "3 Ctrl-C"},
      {keys::Ext(250), "ext 250"},
      {keys::Char(130), "130"},
  };
  for (const auto& [key, text] : cases) {
    // A new stream per key, because str() returns everything written so far and would carry
    // earlier keys into the comparison.
    std::ostringstream out;
    out << key;
    EXPECT_EQ(out.str(), text);
  }
}

}  // namespace
