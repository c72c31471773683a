/*
 * Feeds the program keys from two queues and keeps a copy of the text page at each present, so a
 * run needs no terminal.
 */
#include "platform/headless/headless_backend.h"

namespace platform {

void HeadlessBackend::Script(const std::vector<KeyEvent>& keys) {
  script_.insert(script_.end(), keys.begin(), keys.end());
}

void HeadlessBackend::TypeAhead(const std::vector<KeyEvent>& keys) {
  typeAhead_.insert(typeAhead_.end(), keys.begin(), keys.end());
}

void HeadlessBackend::Present() {
  ++presents_;
  presented_ = TextPage;
}

std::optional<KeyEvent> HeadlessBackend::NextKey(bool wait) {
  // Type-ahead goes first, even for a blocking read. The script is reached only when wait is true,
  // so polling neither uses it up nor throws.
  std::deque<KeyEvent>* source = !typeAhead_.empty() ? &typeAhead_ : (wait ? &script_ : nullptr);
  if (source == nullptr) return std::nullopt;
  if (source->empty())
    throw ScriptExhausted("headless keyboard: the program waits for a key but the script has none left");
  const KeyEvent key = source->front();
  source->pop_front();
  return key;
}

// The script stays: its keys count as not typed yet.
void HeadlessBackend::DiscardInput() { typeAhead_.clear(); }

namespace keys {
std::vector<KeyEvent> Text(std::string_view text) {
  std::vector<KeyEvent> out;
  for (unsigned char c : text) out.push_back(Char(c));
  return out;
}
std::vector<KeyEvent> Seq(std::initializer_list<std::vector<KeyEvent>> parts) {
  std::vector<KeyEvent> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
}  // namespace keys

}  // namespace platform
