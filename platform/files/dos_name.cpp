// The one piece of the DOS paths that is the same on every system: a DOS
// name in the system's own (UTF-8) spelling.
#include <string>
#include <string_view>

#include "platform/files/dos_path.h"
#include "platform/page/cp437.h"

namespace platform {

bool NativeName(std::string_view dos, std::string& out) {
  while (!dos.empty() && dos.back() == ' ') dos.remove_suffix(1);
  out.clear();
  for (unsigned char c : dos) {
    if (c == 0) return false;
    if (c < 128)
      out += static_cast<char>(c);
    else
      AppendUtf8(out, Cp437ToUnicode(c));
  }
  return true;
}

}  // namespace platform
