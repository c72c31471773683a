#include "platform/backend.h"

#include <stdexcept>

namespace platform {
namespace {

// The backend before one is installed: nothing to show, and no keyboard. A
// wait for a key there could never end, so it is reported instead.
class NoBackend : public Backend {
 public:
  void Present() override {}
  std::optional<KeyEvent> NextKey(bool wait) override {
    if (wait) throw std::logic_error("keyboard: a key is awaited but no backend is installed");
    return std::nullopt;
  }
  void DiscardInput() override {}
};

NoBackend noBackend;
Backend* current = &noBackend;
NoticeExit noticeExit;

}  // namespace

void SetNoticeExit(const NoticeExit& exit) { noticeExit = exit; }
const NoticeExit& CurrentNoticeExit() { return noticeExit; }

Backend& CurrentBackend() { return *current; }
void InstallBackend(Backend* backend) { current = backend != nullptr ? backend : &noBackend; }

}  // namespace platform
