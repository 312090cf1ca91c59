#include "atomic/atomic_write.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <openssl/rand.h>

namespace bw::atomic_write {

namespace {

std::atomic<Observer> observer{nullptr};

void notify(Step step) {
    if (Observer o = observer.load()) o(step);
}

constexpr std::string_view kMark = ".bwtmp-";
constexpr std::string_view kEarlierMark = ".tmp-";
constexpr size_t kSuffixDigits = 12;

std::string random_suffix() {
    unsigned char b[kSuffixDigits / 2];
    if (RAND_bytes(b, sizeof b) != 1) {
        // Any name will do: O_EXCL refuses to reuse an existing file.
        auto v = static_cast<unsigned long>(::getpid()) ^ reinterpret_cast<uintptr_t>(&b);
        std::memcpy(b, &v, sizeof b < sizeof v ? sizeof b : sizeof v);
    }
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        s.push_back(digits[c >> 4]);
        s.push_back(digits[c & 0xf]);
    }
    return s;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ends_with_hex_suffix(std::string_view name, std::string_view mark) {
    if (name.size() < mark.size() + kSuffixDigits) return false;
    const std::string_view suffix = name.substr(name.size() - kSuffixDigits);
    for (char c : suffix)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return name.substr(name.size() - kSuffixDigits - mark.size(), mark.size()) == mark;
}

}  // namespace

std::string temporary_path_for(const std::string &path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // Short enough that the temporary name stays within the file system's name limit.
    const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
    return folder + "." + base + std::string(kMark) + random_suffix();
}

bool is_temporary_name(std::string_view name) {
    if (name.size() < 2 || name.front() != '.') return false;
    // At least one character of the target's own name between the dot and the mark.
    const std::string_view rest = name.substr(2);
    return ends_with_hex_suffix(rest, kMark) || ends_with_hex_suffix(rest, kEarlierMark);
}

Temporary write_temporary(const std::string &path, std::initializer_list<std::string_view> parts, mode_t mode) {
    if (path.empty() || path.back() == '/') return {{}, EISDIR};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = temporary_path_for(path);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return {{}, errno};
    }
    if (fd < 0) return {{}, EEXIST};
    notify(Step::created);

    size_t total = 0;
    for (std::string_view part : parts) total += part.size();
    const size_t half = total / 2;
    int err = 0;
    size_t done = 0;
    bool halfway_told = false;
    for (std::string_view part : parts) {
        // The observer hears of the middle of the bytes once, wherever it falls.
        if (!halfway_told && done + part.size() >= half) {
            const size_t first = half - done;
            if (!write_all(fd, part.substr(0, first))) {
                err = errno;
                break;
            }
            notify(Step::half_written);
            halfway_told = true;
            part.remove_prefix(first);
            done += first;
        }
        if (!write_all(fd, part)) {
            err = errno;
            break;
        }
        done += part.size();
    }
    if (!halfway_told && !err) notify(Step::half_written);
    if (!err) notify(Step::written);
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return {{}, err};
    }
    notify(Step::synced);
    return {std::move(temp), 0};
}

int replace_with(const std::string &temporary, const std::string &path) {
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        return err;
    }
    notify(Step::renamed);
    // The folder is not synced: the rename is atomic either way, and a crash right after it
    // leaves the old file or the complete new one.
    return 0;
}

int publish_as_new(const std::string &temporary, const std::string &path) {
    // link() never replaces: two writers at once each get a name of their own.
    if (::link(temporary.c_str(), path.c_str()) != 0) return errno;
    ::unlink(temporary.c_str());
    notify(Step::renamed);
    return 0;
}

int write(const std::string &path, std::initializer_list<std::string_view> parts, mode_t mode) {
    Temporary temp = write_temporary(path, parts, mode);
    return temp.error ? temp.error : replace_with(temp.path, path);
}

void set_observer(Observer o) { observer.store(o); }

}  // namespace bw::atomic_write
