#include "host/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace kvhost {

namespace {

// The handler reads these, so they are lock-free atomics and fixed buffers: nothing it touches is
// allocated or guarded by a lock.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

enum SlotState : int { Free, Taken, Registered };

struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX];
};

// A run holds a few temporary files at once (one per output); the table leaves ample room.
constexpr int kSlots = 64;
Slot gSlots[kSlots];
std::atomic<bool> gCleaning{false};  // set by the handler before it removes anything
std::atomic<int> gHeld{0};           // threads inside an outermost CleanupHeldOff
thread_local int tDepth = 0;         // this thread's nested CleanupHeldOff sections

sigset_t EndingSignals() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGHUP);
    return s;
}

// The clean-up runs in another thread and ends the process: this thread waits for that.
[[noreturn]] void AwaitEnd(const sigset_t& mask) {
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    for (;;) ::pause();
}

// Only async-signal-safe calls. The three signals are blocked while it runs (sa_mask).
extern "C" void OnEndingSignal(int sig) {
    gCleaning.store(true);
    // A thread creating a temporary file or renaming outputs has the signals blocked, so this
    // runs elsewhere; it finishes its short step first.
    while (gHeld.load() != 0) ::poll(nullptr, 0, 1);  // poll, unlike nanosleep, is on POSIX's safe list
    for (Slot& s : gSlots)
        if (s.state.load(std::memory_order_acquire) == Registered) ::unlink(s.path);
    // Ends by the signal itself, so that the exit status says so (130 for Ctrl-C in a shell).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);  // pending until unblocked below
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::_exit(128 + sig);
}

}  // namespace

void RemoveTemporaryFilesOnSignal() {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction was {};
        if (::sigaction(sig, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = OnEndingSignal;
        sa.sa_mask = EndingSignals();
        ::sigaction(sig, &sa, nullptr);
    }
}

CleanupHeldOff::CleanupHeldOff() : outer_(tDepth == 0) {
    const sigset_t three = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &three, &was_);
    ++tDepth;
    if (!outer_) return;
    // Announced before the flag is read; the handler sets the flag before it reads the count
    // (both sequentially consistent): either this thread sees the flag, or the handler waits.
    gHeld.fetch_add(1);
    if (gCleaning.load()) {
        gHeld.fetch_sub(1);
        AwaitEnd(was_);
    }
}

CleanupHeldOff::~CleanupHeldOff() {
    const int savedErrno = errno;
    if (outer_) {
        gHeld.fetch_sub(1);
        if (gCleaning.load()) AwaitEnd(was_);
    }
    --tDepth;
    // A signal that came meanwhile is taken here, in this thread or another.
    pthread_sigmask(SIG_SETMASK, &was_, nullptr);
    errno = savedErrno;
}

bool CleanupBegun() { return gCleaning.load(); }

int CreateTemporaryFile(const std::string& path, int* slot) {
    *slot = -1;
    if (path.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    CleanupHeldOff hold;
    // Within a section held while the clean-up began (the outermost one would not have returned).
    if (gCleaning.load()) {
        errno = EINTR;
        return -1;
    }
    int i = 0;
    for (; i < kSlots; ++i) {
        int expected = Free;
        if (gSlots[i].state.compare_exchange_strong(expected, Taken)) break;
    }
    if (i == kSlots) {
        errno = EMFILE;
        return -1;
    }
    Slot& s = gSlots[i];
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    const int fd = ::open(s.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        s.state.store(Free, std::memory_order_release);
        errno = err;
        return -1;
    }
    s.state.store(Registered, std::memory_order_release);
    *slot = i;
    return fd;
}

void ForgetTemporaryFile(int slot) {
    if (slot >= 0 && slot < kSlots) gSlots[slot].state.store(Free, std::memory_order_release);
}

}  // namespace kvhost
