// SIGINT, SIGTERM and SIGHUP while outputs are prepared (as `map`, a session's outputs and the
// window's screenshot prepare them): every temporary file is removed and the process ends by the
// signal, whichever thread takes it. A held-off section (creating a temporary file, a commit's
// renames) takes the signal only once it ends, and nothing is created after the clean-up began.
// Each case runs in a child process that the signal ends.
#include "host/AtomicWrite.h"
#include "host/ObjFile.h"
#include "host/TemporaryFiles.h"

#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvhost::OutputFiles;

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Sends sig to this thread, or to a new thread that takes it there.
void Raise(int sig, bool otherThread) {
    if (otherThread) std::thread([sig] { ::raise(sig); }).join();
    else ::raise(sig);
}

class TemporaryFilesDeathTest : public kvtest::TempFolderTest {
protected:
    bool HasTemporaryFile() const {
        for (const std::string& name : Names())
            if (name.rfind(".a.obj.tmp-", 0) == 0) return true;
        return false;
    }
    void SetUp() override {
        TempFolderTest::SetUp();
        Put(P("a.obj"), "old a");
    }
};

TEST_F(TemporaryFilesDeathTest, ASignalWhileOutputsArePreparedRemovesEveryTemporaryFile) {
    for (const int sig : kSignals)
        for (const bool otherThread : {false, true}) {
            SCOPED_TRACE(std::string(::strsignal(sig)) + (otherThread ? ", in another thread" : ""));
            EXPECT_EXIT(
                {
                    kvhost::RemoveTemporaryFilesOnSignal();
                    OutputFiles out;
                    out.Add(P("a.obj"), "new a", {});
                    // The second output is half written when the signal comes.
                    out.Add(
                        P("b.json"),
                        [&](const OutputFiles::Sink& sink) {
                            sink("partial");
                            Raise(sig, otherThread);
                            sink(" rest");
                        },
                        {});
                    out.Commit();
                    ::_exit(0);
                },
                ::testing::KilledBySignal(sig), "");
            EXPECT_EQ(Names(), std::vector<std::string>{"a.obj"});
            EXPECT_EQ(Get(P("a.obj")), "old a");
        }
}

// Creating a temporary file and a commit's renames run in such a section.
TEST_F(TemporaryFilesDeathTest, AHeldOffSectionTakesTheSignalWhenItEndsAndCreatesNothingAfter) {
    for (const bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "taken in another thread" : "taken in this thread");
        EXPECT_EXIT(
            {
                kvhost::RemoveTemporaryFilesOnSignal();
                OutputFiles out;
                out.Add(P("a.obj"), "new a", {});
                {
                    kvhost::CleanupHeldOff held;
                    if (otherThread) {
                        // The handler runs there and waits for this section. (A thread starts
                        // with its creator's blocked signals.)
                        std::thread([] {
                            sigset_t term;
                            sigemptyset(&term);
                            sigaddset(&term, SIGTERM);
                            pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
                            ::raise(SIGTERM);
                        }).detach();
                        while (!kvhost::CleanupBegun()) std::this_thread::yield();
                        // The handler has begun; a's temporary file stays for as long as the
                        // section lasts.
                        for (int check = 0; check < 1000; ++check, std::this_thread::yield())
                            if (!HasTemporaryFile()) ::_exit(5);
                    } else {
                        ::raise(SIGTERM);  // blocked here until the section ends
                    }
                    std::ofstream(P("held.txt")) << "the section ran to its end";
                    int slot = -1;
                    const int fd = kvhost::CreateTemporaryFile(P(".late.tmp"), &slot);
                    if (otherThread && fd >= 0) ::_exit(3);  // created after the clean-up began
                    if (fd >= 0) {
                        ::close(fd);
                        ::unlink(P(".late.tmp").c_str());
                        kvhost::ForgetTemporaryFile(slot);
                    }
                    if (otherThread) {
                        try {
                            out.Add(P("c.obj"), "c", {});
                            ::_exit(4);
                        } catch (const kvhost::MeshFileError&) {
                        }
                    }
                }
                ::_exit(0);
            },
            ::testing::KilledBySignal(SIGTERM), "");
        EXPECT_EQ(Names(), (std::vector<std::string>{"a.obj", "held.txt"}));
        EXPECT_EQ(Get(P("a.obj")), "old a");
        ::unlink(P("held.txt").c_str());
    }
}

}  // namespace
