#pragma once
// The temporary file a save builds beside DV.CFG, under a name of its own:
// made afresh each time, removed on every failure and by a signal that ends
// the program meanwhile, and cleared away at the next start when a kill
// left it behind.
#include <sys/types.h>

namespace platform {

// Makes a fresh temporary file in the directory dir (a descriptor, or
// AT_FDCWD), open for writing. The first name is ".dvcfg-save.tmp"; a
// regular file under it (a leftover) is replaced, and where the name is
// taken by anything else (a directory, a FIFO) the next name
// (".dvcfg-save.1.tmp", ...) is used. 0 or the error.
int MakeTemporary(int dir, mode_t mode, int& fd);
// The name the last MakeTemporary used.
const char* TemporaryName();
// The temporary file has been renamed or linked in and needs no removal.
void TemporaryDone();
// Removes the temporary file (a failure, or its name's link after linking).
void DropTemporary();
// Removes what a killed save may have left in the directory dir: a regular
// file under one of the temporary names, such as a second hard link of
// DV.CFG. Anything else under those names is left alone.
void RemoveSaveLeftovers(int dir);
// From a signal handler that ends the program: removes the temporary file
// of a save in progress. Async-signal-safe: unlinkat only.
void RemoveSaveTemporaryFromSignal();

}  // namespace platform
