#pragma once
// The one all-or-nothing file writer of the engine and the application (POSIX).
//
// The bytes go to a hidden temporary in the target's folder (".<name>.bwtmp-<12 hex digits>"),
// created private to the user, flushed to disk and then renamed over the target (or linked to a
// name that must not exist yet). A reader sees the old file or the whole new one, never a part;
// a failure removes the temporary and leaves the target as it was.
//
// Failures are answered with the errno value, so callers can say why in their own words.
#include <initializer_list>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace bw::atomic_write {

// Files hold passport numbers and addresses: only their owner reads them.
inline constexpr mode_t kPrivateFile = 0600;

// A new temporary name beside `path`: ".<name>.bwtmp-<12 hex digits>".
std::string temporary_path_for(const std::string &path);

// True for names temporary_path_for gives, and for the ".<name>.tmp-<12 hex>" names of earlier
// versions of the engine's writer.
bool is_temporary_name(std::string_view file_name);

struct Temporary {
    std::string path;  // empty when error != 0
    int error = 0;
};

// The concatenated parts in a new temporary beside `path`, flushed to disk. Nothing is left
// behind when it fails.
Temporary write_temporary(const std::string &path, std::initializer_list<std::string_view> parts,
                          mode_t mode = kPrivateFile);

// Renames the temporary over `path`. 0, or the errno value (the temporary is then removed).
int replace_with(const std::string &temporary, const std::string &path);

// Gives the temporary the name `path` only when no file has it: 0; EEXIST when one has (the
// temporary stays, for another name); another errno value on failure (the temporary stays).
int publish_as_new(const std::string &temporary, const std::string &path);

// write_temporary + replace_with. 0, or the errno value.
int write(const std::string &path, std::initializer_list<std::string_view> parts, mode_t mode = kPrivateFile);

// The steps of one write, for tests that stop a writer at each of them.
enum class Step { created, half_written, written, synced, renamed };
using Observer = void (*)(Step);
// Called at every step of every write from now on (nullptr: none). Tests only.
void set_observer(Observer observer);

}  // namespace bw::atomic_write
