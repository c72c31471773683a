/*
 * Reads a named input or standard input into a string, both through ReadAll, which sizes the
 * buffer to the limit and then trims it.
 */
#include "platform/files/text_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/descriptors.h"

namespace platform {
namespace {

int ReadAll(int fd, std::size_t most, std::string& bytes) {
  bytes.resize(most);
  std::size_t got = 0;
  const int error = ReadUpTo(fd, bytes.data(), most, got);
  // A read that fails part way leaves bytes empty, not holding a partial text.
  bytes.resize(error == 0 ? got : 0);
  return error;
}

}  // namespace

int ReadNamedInput(const std::string& name, std::size_t most, std::string& bytes) {
  bytes.clear();
  if (name.empty()) return ENOENT;
  Descriptor file;
  file.fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (file.fd < 0) return errno;
  return ReadAll(file.fd, most, bytes);
}

int ReadStandardInput(std::size_t most, std::string& bytes) { return ReadAll(STDIN_FILENO, most, bytes); }

}  // namespace platform
