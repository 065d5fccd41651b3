// Runs one benchmark case in a forked process of its own, so that no case depends on the allocator
// state an earlier one left, and reads its plain result struct back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace kvbench {

// Result is a plain struct with `char error[N]`; run() is called in the child and answers it.
template <class Result, class Run>
Result RunForked(Run run) {
    Result r;
    int fds[2];
    if (pipe(fds) != 0) {
        std::snprintf(r.error, sizeof r.error, "pipe failed");
        return r;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Result child = run();
        const ssize_t written = write(fds[1], &child, sizeof child);
        _exit(written == static_cast<ssize_t>(sizeof child) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        std::snprintf(r.error, sizeof r.error, "fork failed");
        return r;
    }
    const ssize_t got = read(fds[0], &r, sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof r)) {
        r = Result();
        std::snprintf(r.error, sizeof r.error, "the case's process ended without a result (status %d)", status);
    }
    return r;
}

}  // namespace kvbench
