#pragma once
// Tests that need another user than the one running them, for the headless
// and the end-to-end tests alike. The suite passes for root and for an
// ordinary user: a permission test that root would not feel runs as
// "nobody" under root and as the user itself otherwise; a test that gives
// files another owner (or mounts one) runs as root, or as root of a user
// namespace where the system allows one, and is skipped with its reason
// everywhere else.
#include <gtest/gtest.h>
#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test_users {

inline constexpr unsigned kNobody = 65534;

// In a child process that is about to test a permission: leaves root for
// "nobody"; any other user feels permissions already and stays itself.
inline bool BecomeOrdinaryUser() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Makes path the file of the ordinary user of BecomeOrdinaryUser: root gives
// it to "nobody"; any other user owns it already.
inline bool GiveToOrdinaryUser(const std::string& path) {
  return geteuid() != 0 || chown(path.c_str(), kNobody, kNobody) == 0;
}

// The words in front of a shell command that run it as an ordinary user.
inline std::string OrdinaryUserPrefix() {
  return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

// A user namespace whose root is this user and in which the subordinate ids
// (/etc/subuid, newuidmap) make "nobody" and other groups real; with a mount
// namespace of its own, where a test may mount a small file system.
inline constexpr const char* kRootNamespace = "unshare --map-root-user --map-auto --mount";

inline bool UserNamespaceAllowed() {
  static const bool allowed =
      std::system((std::string(kRootNamespace) + " true >/dev/null 2>&1").c_str()) == 0;
  return allowed;
}

enum class RootRun { kHere, kElsewhere, kNowhere };

// Where the current test can run as root: here, or (for an ordinary user)
// again in a user namespace, whose result then counts for this test.
inline RootRun RunAsRoot() {
  if (geteuid() == 0) return RootRun::kHere;
  if (!UserNamespaceAllowed()) return RootRun::kNowhere;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return RootRun::kNowhere;
  const std::string command =
      std::string(kRootNamespace) + " '" + std::string(self) + "' '--gtest_filter=" + filter + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << "as root of a user namespace: " << command;
  return RootRun::kElsewhere;
}

}  // namespace test_users

// Opens a test that needs root (to give files another owner, to mount a file
// system): the body goes on only as root; an ordinary user's run is the
// namespace's, or a skip that says why.
#define DVCFG_NEEDS_ROOT()                                                                  \
  do {                                                                                      \
    const ::test_users::RootRun where = ::test_users::RunAsRoot();                          \
    if (where == ::test_users::RootRun::kElsewhere) return;                                 \
    if (where == ::test_users::RootRun::kNowhere)                                           \
      GTEST_SKIP() << "needs root; as an ordinary user it needs a user namespace with "     \
                      "subordinate ids (unshare --map-root-user --map-auto --mount: the "   \
                      "uidmap package and entries in /etc/subuid and /etc/subgid)";         \
  } while (false)
