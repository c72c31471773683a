#include "platform/backend.h"

#include <stdexcept>

#include "platform/program_end.h"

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

std::array<std::string, 3> SizeNoticeLines(std::string_view screen, int needColumns, int needRows, int columns,
                                           int rows, bool asks) {
  return {"dvcfg needs a " + std::string(screen) + " of at least " + std::to_string(needColumns) + " x " +
              std::to_string(needRows),
          "(this one is " + std::to_string(columns) + " x " + std::to_string(rows) + ").",
          asks ? "Save Config ? [Y/N]" : "Make it larger, or press Esc to leave."};
}

bool AnswerSizeNotice(const KeyEvent& key, bool& asks) {
  if (key.extended) return false;
  const std::uint8_t c = key.code >= 'a' && key.code <= 'z' ? key.code - 32 : key.code;
  if (c == code::kEsc && (asks || noticeExit.asksToSave)) {
    asks = !asks;  // to the question, or back from it
    return true;
  }
  if (c == code::kEsc || (asks && (c == 'Y' || c == 'N'))) {
    asks = false;
    if (noticeExit.leave != nullptr) noticeExit.leave(c == 'Y');
    EndProgram();
  }
  return false;
}

Backend& CurrentBackend() { return *current; }
void InstallBackend(Backend* backend) { current = backend != nullptr ? backend : &noBackend; }

}  // namespace platform
