// The I/O failure report names its file safely.
#include <gtest/gtest.h>

#include "platform/program_end.h"

namespace {

TEST(IoReport, EveryByteOfANameThatIsNotPrintableAsciiIsEscaped) {
  EXPECT_EQ(platform::PrintableName("C:\\BBS\x1b]2;t\x07\xe9 ok"), "C:\\BBS\\x1b]2;t\\x07\\xe9 ok");
}

}  // namespace
