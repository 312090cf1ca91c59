/*
 * Reads a whole file into a string and hands whole-file writes to atomic_write::write, turning any
 * errno from either into a bw::Error whose message names the verb, the path and strerror's text.
 */
#include "lib/atomic_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atomic/atomic_write.h"
#include "lib/error.h"

namespace bw::atomic_file {

namespace {

[[noreturn]] void fail(const char *verb, const std::string &path, int err) {
    throw Error(std::string("cannot ") + verb + " " + path + ": " + std::strerror(err));
}

}  // namespace

std::string read(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("read", path, errno);
    std::string out;
    struct stat st {};
    // A directory can be opened read-only, so it is caught here and reported as EISDIR instead of
    // failing later in read.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail("read", path, EISDIR);
    }
    // A failed fstat or a reported size of zero only skips the reservation; the loop below still
    // reads until end of file.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // An interrupted read is retried.
            if (errno == EINTR) continue;
            // errno is saved first because close could overwrite it.
            int err = errno;
            ::close(fd);
            fail("read", path, err);
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

void write(const std::string &path, std::initializer_list<std::string_view> parts) {
    // A nonzero result is the errno value of the failure.
    if (int err = atomic_write::write(path, parts)) fail("write", path, err);
}

}  // namespace bw::atomic_file
