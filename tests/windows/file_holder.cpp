// Plays another program that holds a file open for writing (Remote-Access
// with its FILES.RA, say) for the end-to-end tests under wine: opens the
// file for reading and writing, sharing both, says "held" and keeps it open
// until it is ended.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: file_holder FILE\n", stderr);
    return 2;
  }
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "file_holder: cannot open %s (%lu)\n", argv[1], static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
