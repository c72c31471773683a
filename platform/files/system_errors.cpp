/*
 * Sorts errno values into write refusals and the rest, and words them through strerror.
 */
#include <cerrno>
#include <cstring>

#include "platform/files/file_errors.h"

namespace platform {

bool IsWriteRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY; }

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace platform
