// The system's limit on open files lowered for one test, and the descriptors
// left free under it: for the tests of what the walk may open and list when
// descriptors run short.
#ifndef BRINDLE_PLATFORM_DESCRIPTOR_LIMIT_FIXTURE_POSIX_H_
#define BRINDLE_PLATFORM_DESCRIPTOR_LIMIT_FIXTURE_POSIX_H_

#include <fcntl.h>
#include <sys/resource.h>

#include <cstddef>

namespace brindle {
namespace test {

// Lowers the soft limit on open files to `soft` for as long as it lives.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    struct rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  bool ok_ = false;
};

// How many descriptor numbers below `limit` are free now.
inline size_t FreeBelow(int limit) {
  size_t free = 0;
  for (int fd = 0; fd < limit; ++fd) free += ::fcntl(fd, F_GETFD) < 0 ? 1 : 0;
  return free;
}

}  // namespace test
}  // namespace brindle

#endif  // BRINDLE_PLATFORM_DESCRIPTOR_LIMIT_FIXTURE_POSIX_H_
