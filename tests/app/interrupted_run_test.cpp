// `kelvane map` ended by SIGINT, SIGTERM or SIGHUP while its output's temporary file exists and its
// report waits for a reader on a FIFO: the process dies by that signal, no temporary file is left
// and the output is as it was.
#include "support/CommandTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class InterruptedRun : public kvtest::CommandTest {
protected:
    // Starts `kelvane ARGS...` with the three signals at their defaults and unblocked, as from a
    // terminal, and its output streams to the test's folder.
    pid_t Start(const std::vector<std::string>& args) const {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KELVANE_CLI_PATH));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string out = Path("stdout"), err = Path("stderr");
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
            ::execv(KELVANE_CLI_PATH, argv.data());
            ::_exit(127);
        }
        return pid;
    }
    // The hidden temporary files of OUT in the folder.
    std::vector<std::string> TemporaryFiles(const std::string& out) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("." + out + ".tmp-", 0) == 0) found.push_back(name);
        }
        return found;
    }
    // Waits (told of each new name in the folder) until OUT's temporary file exists; false when the
    // run ended first (*ended, with its *status) or a minute passed.
    bool AwaitTemporaryFile(pid_t pid, const std::string& out, bool* ended, int* status) const {
        *ended = false;
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, dir_.c_str(), IN_CREATE | IN_MOVED_TO) < 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        bool found = false;
        for (;;) {
            if ((found = !TemporaryFiles(out).empty())) break;
            if ((*ended = ::waitpid(pid, status, WNOHANG) == pid)) break;
            if (std::chrono::steady_clock::now() > deadline) break;
            // Woken by a new name, or after a second to see whether the run is still there.
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, 1000) > 0) {
                char events[4096];
                (void)!::read(watch, events, sizeof events);
            }
        }
        ::close(watch);
        return found;
    }
};

TEST_F(InterruptedRun, MapEndsByTheSignalAndLeavesNoTemporaryFile) {
    Write("in.obj", "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nf 1 2 3 4\n");
    Write("o.obj", "the output before the run\n");
    ASSERT_EQ(::mkfifo(Path("report.fifo").c_str(), 0600), 0);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(sig));
        // The report goes to a FIFO nobody reads: the run waits there, its output prepared.
        const pid_t pid = Start({"map", Path("in.obj"), "-o", Path("o.obj"), "--report", Path("report.fifo")});
        ASSERT_GT(pid, 0);
        int status = 0;
        bool ended = false;
        if (!AwaitTemporaryFile(pid, "o.obj", &ended, &status)) {
            if (!ended) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
            FAIL() << "no temporary file appeared; " << Read("stderr");
        }
        ASSERT_EQ(::kill(pid, sig), 0);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << ": " << Read("stderr");
        if (WIFSIGNALED(status)) { EXPECT_EQ(WTERMSIG(status), sig); }
        EXPECT_EQ(TemporaryFiles("o.obj"), std::vector<std::string>{});
        EXPECT_EQ(Read("o.obj"), "the output before the run\n");
        EXPECT_EQ(Read("stderr"), "");
    }
}

}  // namespace
