#pragma once
// A text handed to the program on its command line: a file by its Linux
// name, or standard input. Unlike the program's own files, the name may be a
// pipe or a FIFO (a shell's process substitution): it is read to its end.
#include <cstddef>
#include <string>

namespace platform {

// Reads at most `most` bytes of the named file, or of standard input, into
// bytes. 0 or the error number; a directory is EISDIR.
int ReadNamedInput(const std::string& name, std::size_t most, std::string& bytes);
int ReadStandardInput(std::size_t most, std::string& bytes);

}  // namespace platform
