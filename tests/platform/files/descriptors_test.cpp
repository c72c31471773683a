// Only regular files are opened: a FIFO, a device or a socket in the place
// of DV.CFG, FILES.RA or a design is the error of that file, found without
// blocking.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "config/area_reader.h"
#include "config/config_file.h"
#include "config/config_record.h"
#include "harness.h"
#include "platform/files/startup_directory.h"
#include "ui/design_render.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A name of each kind that is no regular file.
enum class Odd { kFifo, kDevice, kSocket };

// GoogleTest finds this by argument-dependent lookup and prints the word for a parameter instead
// of its raw value.
void PrintTo(Odd o, std::ostream* os) { *os << (o == Odd::kFifo ? "Fifo" : o == Odd::kDevice ? "Device" : "Socket"); }

// Returns void because the ASSERT macros leave a function with a plain return.
void MakeOdd(Odd kind, const std::string& path) {
  switch (kind) {
    case Odd::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); break;
    // A link to /dev/zero gives a device without the privilege that mknod needs.
    case Odd::kDevice: fs::create_symlink("/dev/zero", path); break;
    case Odd::kSocket: {
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      // strcpy also writes the terminating zero, so the path must be strictly shorter than the
      // array: with Linux's 108 bytes, 107 is the longest that passes.
      ASSERT_LT(path.size(), sizeof addr.sun_path);
      std::strcpy(addr.sun_path, path.c_str());
      ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      close(s);  // the socket file stays
      break;
    }
  }
}

class NotRegular : public ::testing::TestWithParam<Odd> {};

TEST_P(NotRegular, IsTheErrorOfThatFileWithoutBlocking) {
  {
    // Each block has a directory of its own and puts the odd file in the way of another reader. A
    // reader that simply opened the FIFO would wait for a writer and hang the test.
    TempBbs bbs;
    MakeOdd(GetParam(), bbs.File("DV.CFG"));
    config::ReadFailure failure{};
    RunHeadless({}, [&] { failure = config::LoadConfig(); });
    EXPECT_EQ(failure, config::ReadFailure::kConfigUnreadable);
  }
  {
    TempBbs bbs;
    fs::create_directory(bbs.File("RA"));
    MakeOdd(GetParam(), bbs.File("RA/FILES.RA"));
    config::ReadFailure failure{};
    RunHeadless({}, [&] {
      platform::StartupDirectory.Take(bbs.Path());
      config::SetDefaultConfig();
      config::ConfigRecord.RaPath.Assign(DosPath(bbs.File("RA")));
      failure = config::ReadAreas(config::RaLayout::k1xx).failure;
    });
    EXPECT_EQ(failure, config::ReadFailure::kAreaFile);
  }
  {
    TempBbs bbs;
    MakeOdd(GetParam(), bbs.File("STAT.CFG"));
    const RunResult r = RunHeadless({}, [&] {
      platform::StartupDirectory.Take(bbs.Path());
      config::SetDefaultConfig();
      ui::LoadDesign("stat.cfg");
    });
    // A 0 can only come from a ProgramEnd; had LoadDesign returned, exitCode would still be -1.
    EXPECT_EQ(r.exitCode, 0);
    // 48 is the length of the message with its leading and trailing blanks.
    EXPECT_EQ(PageText(10, 7, 48), " Unable to read Design file (AREA.CFG/STAT.CFG) ");
  }
}

// With no name generator the instances end in /0, /1 and /2 in this order.
INSTANTIATE_TEST_SUITE_P(Kinds, NotRegular, ::testing::Values(Odd::kFifo, Odd::kDevice, Odd::kSocket));

}  // namespace
