// A full disk, for the programs under test (LD_PRELOAD): every write to an archive temporary
// (".<name>.bwtmp-…") whose path contains $BW_FAIL_WRITES_MATCHING fails with ENOSPC. The
// snapshots under ".history" are written as usual, so what fails is the change itself.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool failsFor(int fd) {
    const char *match = std::getenv("BW_FAIL_WRITES_MATCHING");
    if (!match || !*match || fd <= 2) return false;
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return std::strstr(target, ".bwtmp-") && !std::strstr(target, "/.history/") && std::strstr(target, match);
}

}  // namespace

extern "C" ssize_t write(int fd, const void *buffer, size_t count) {
    using Write = ssize_t (*)(int, const void *, size_t);
    static Write real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    if (failsFor(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buffer, count);
}
