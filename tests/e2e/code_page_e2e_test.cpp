// A PC-ANSI terminal (TERM=pcansi, what BBS users connect with) shows code
// page 437 itself: the glyphs go out as their own bytes whatever the
// locale, never as UTF-8, and no page byte reaches it as a control.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "pty_terminal.h"

namespace e2e {
namespace {

TEST(CodePage437Terminal, GetsEveryGlyphAsItsOwnByte) {
  TempBbs bbs;
  PtyTerminal t;
  StartProgram(t, bbs.Path(), {{"TERM", "pcansi"}, {"LANG", "C.UTF-8"}});
  // The emulator here decodes UTF-8: the text of the page shows, its frames
  // and shades do not, and are checked in the bytes.
  ASSERT_TRUE(t.WaitForText("[Configuration]", 10s)) << t.ScreenDump();
  ASSERT_TRUE(t.WaitQuiet(200ms, 10s));
  const std::string shown = t.RawOutput();
  for (const char* glyph : {"\xb0", "\xda", "\xc4", "\xbf", "\xb3", "\xc0", "\xd9"})
    EXPECT_NE(shown.find(glyph), std::string::npos) << "no byte " << int(static_cast<unsigned char>(glyph[0]));
  EXPECT_EQ(shown.find("\xe2\x96\x91"), std::string::npos) << "the shade was sent as UTF-8";
  EXPECT_EQ(shown.find("\xe2\x94"), std::string::npos) << "a frame was sent as UTF-8";
  for (unsigned char c : shown) EXPECT_TRUE(c >= 32 || c == 27 || c == '\r' || c == '\n') << "control byte " << int(c);

  ASSERT_TRUE(TitleToMenu(t));
  EXPECT_TRUE(LeaveWithoutSaving(t));
}

}  // namespace
}  // namespace e2e
