// The run's temporary files, removed when SIGINT, SIGTERM or SIGHUP ends the process: a fixed
// table of their paths that a signal handler reads without a lock, and sections the handler waits
// for (creating a temporary file, the renames that put a run's outputs in place).
#pragma once

#include <signal.h>

#include <string>

namespace kvhost {

// Installs the handler for SIGINT, SIGTERM and SIGHUP (one the process was started ignoring stays
// ignored, as under nohup): it removes every temporary file registered, then ends the process by
// the same signal. The handler may run in any thread.
void RemoveTemporaryFilesOnSignal();

// While one exists, the clean-up does not run: the three signals are blocked in this thread, and a
// handler running in another thread waits for the section to end. Sections nest within a thread.
// The outermost one never goes on once the clean-up has begun: its constructor, or its destructor
// if the clean-up began meanwhile, waits for the process to end.
class CleanupHeldOff {
public:
    CleanupHeldOff();
    ~CleanupHeldOff();
    CleanupHeldOff(const CleanupHeldOff&) = delete;
    CleanupHeldOff& operator=(const CleanupHeldOff&) = delete;

private:
    sigset_t was_;
    bool outer_;
};

// Whether a signal's clean-up has begun (nothing may be created from then on).
bool CleanupBegun();

// Creates path as a new file (O_EXCL, mode 0666 less the umask, write-only) and registers it as a
// temporary file, in one step the clean-up cannot split. Answers its descriptor and sets *slot; or
// -1 with errno: the open's own error, EINTR once the clean-up has begun (nothing is created),
// ENAMETOOLONG or EMFILE when the path or the table has no room.
int CreateTemporaryFile(const std::string& path, int* slot);

// Takes a temporary file out of the table once it is renamed or removed (slot -1: none).
void ForgetTemporaryFile(int slot);

}  // namespace kvhost
