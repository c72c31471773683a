#pragma once
// A file's extended attributes, POSIX ACLs among them
// (system.posix_acl_access), carried over to the file that replaces it.
namespace platform {

// Gives the open file to every extended attribute of the open file from
// that can be read, with its value, and takes from it the ones from lacks
// in the user and system namespaces (an ACL inherited from the directory's
// default ACL, say). 0, or the error of the first that cannot be read, set
// or taken away. A file system without extended attributes has none to
// copy.
int CopyExtendedAttributes(int from, int to);

}  // namespace platform
