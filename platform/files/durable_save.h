#pragma once
// Writing DV.CFG so that it is never torn: the old file or the new one, whole.
#include <cstddef>
#include <string_view>

namespace platform {

// The outcome of a multi-step file operation: the error number and the step
// that failed, in the words of the I/O report ("writing", "replacing", ...).
struct FileResult {
  int error = 0;
  std::string_view operation;
};

// Writes record over the first record of the existing regular file dosName,
// keeping every byte behind it. The new file is built beside the old one
// (the target's directory, for a symbolic link) with the old owner, group,
// mode, extended attributes and ACLs, its holes left holes, flushed to the
// disk and renamed over it, then the directory is flushed: the file is old
// or new, never torn. Where a rename would lose what users rely on (other
// hard links, an owner or an attribute that cannot be given back, a
// directory that cannot be written), or where there is no room for the new
// file (a full disk, a file size limit), the record is written in place
// instead: only once the size limit and the free space let it be written
// whole, and with the old bytes written back should it still fail part-way.
// Another program's exclusive lock on the file, a flock or a record lock
// (fcntl, lockf, Samba), fails as EACCES before anything is written; shared
// ones do not count. A failure leaves no temporary file behind, and neither
// does a signal that ends the program meanwhile. ENOENT when missing.
FileResult SaveFirstRecord(std::string_view dosName, const void* record, std::size_t size);
// Creates dosName holding just the record: built as a file without a name
// (or, where the file system cannot make one, under a temporary name),
// flushed and linked in, so that the name only ever shows the whole file.
// Nothing is made through a symbolic link: a dangling one is ENOENT, and
// any other entry of that name EEXIST. firstStep names the step that makes
// the temporary file.
FileResult CreateWithRecord(std::string_view dosName, const void* record, std::size_t size,
                            std::string_view firstStep);

}  // namespace platform
