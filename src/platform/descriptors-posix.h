// What the POSIX files of the platform layer share: opening a path of any
// length, writing all of a buffer, and telling a failure of the program's
// own resources from one of the path.
#ifndef BRINDLE_PLATFORM_DESCRIPTORS_POSIX_H_
#define BRINDLE_PLATFORM_DESCRIPTORS_POSIX_H_

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace brindle {

// open(2) for a path of any length: one of PATH_MAX bytes or more is opened
// directory by directory. Sets errno on failure. O_CLOEXEC is added.
int OpenLongPath(const std::string& path, int flags);

// Writes all of `data`, waiting out a full non-blocking pipe. Throws
// InOutError at `site`; `*done` then tells how much went out before it.
void WriteAll(int fd, const char* data, size_t size, FailSite site, size_t* done = nullptr);

// Whether `code` means that the program itself ran out of descriptors or
// memory, rather than that the path is wrong or refused.
inline bool OutOfResources(int code) { return code == EMFILE || code == ENFILE || code == ENOMEM; }

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_DESCRIPTORS_POSIX_H_
