// Temporary output files a killed run left behind, recognised and removed by
// the next run in their directory. A temporary is named by temporary_name()
// and its owner holds an exclusive lock on it (flock) from the moment it is
// made until it is put in place or removed; one named so that no process
// holds its lock has no owner left. The sweep runs under the directory's lock
// (host/directory_lock.h), so never while files are put in place together
// there. POSIX only.
#pragma once

#include <string_view>

namespace standin {

// A name temporary_name() gives: ".wk3" and 12 of [a-z0-9].
bool is_temporary_name(std::string_view name);

// Removes each regular file of one link in the directory open as
// `directory_fd` that has a temporary's name and whose lock no one holds.
// Does nothing when another process holds the directory's lock (it is busy
// there; a later run sweeps) or the directory cannot be read.
void remove_stale_temporaries(int directory_fd);

// Takes the owner's lock on a temporary just made, waiting for a sweep that
// holds it; false when it cannot be taken. A named temporary is its owner's
// only if its name still names it once the lock is held (same_file).
bool claim_temporary(int fd);
bool same_file(int directory_fd, const char* name, int fd);

}  // namespace standin
