// Inputs that never end: scene files and session scripts read from /dev/zero, from standard input
// and from a FIFO that a thread writes to until the reader goes away. Each run ends (under a
// timeout that only a hang would reach) with exit status 1 or 2 and a message, and what a script
// did before the bad line stays done.
#include "support/CommandTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string U16(std::uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string U32(std::uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
const std::string kSceneHead = std::string("KELVANE-SCENE\0", 14) + U32(1);

// Writes head, then tail over and over, into a new FIFO at path until the reader closes it (or
// the writer is destroyed while no reader ever came).
class FifoWriter {
public:
    FifoWriter(std::string path, std::string head, std::string tail)
        : path_(std::move(path)), head_(std::move(head)), tail_(std::move(tail)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~FifoWriter() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        int fd = -1;
        // A non-blocking open succeeds only once a reader has the FIFO open.
        while (!stop_ && (fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) ::usleep(1000);
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        bool open = Put(fd, head_);
        while (open) open = Put(fd, tail_);
        ::close(fd);
    }
    static bool Put(int fd, const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;  // the reader has gone (EPIPE)
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string path_, head_, tail_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class EndlessInput : public kvtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ::signal(SIGPIPE, SIG_IGN);  // the writer learns of a gone reader from write's EPIPE
        Write("in.obj", "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nf 1 2 3 4\n");
    }
    // Replaces {IN}, {A}, {FIFO} and {DIR} by their paths.
    std::string Expand(std::string s) const {
        const std::pair<const char*, std::string> names[] = {
            {"{IN}", Path("in.obj")}, {"{A}", Path("a.obj")}, {"{FIFO}", Path("fifo")}, {"{DIR}", Path("")}};
        for (const auto& [key, value] : names)
            for (auto at = s.find(key); at != std::string::npos; at = s.find(key))
                s.replace(at, std::string(key).size(), value);
        return s;
    }
    // `kelvane ARGS` under a timeout that only a run that never ends reaches (status 137).
    kvtest::CommandRun Run(const std::string& args) const {
        const std::string cmd = "timeout -s KILL 120 " + std::string(KELVANE_CLI_PATH) + " " + args + " > " +
                                Path("stdout") + " 2> " + Path("stderr");
        kvtest::CommandRun r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Read("stdout");
        r.err = Read("stderr");
        return r;
    }
};

TEST_F(EndlessInput, EndsWithAMessage) {
    const std::string zeros(1 << 16, '\0');
    const std::string script = "load {IN}\nsave {A}\n";
    Write("scene.ks", Expand(script + "scene {FIFO}\n"));
    Write("zero_scene.ks", Expand(script + "scene /dev/zero\n"));
    struct Case {
        const char* name;
        std::string fifoHead, fifoTail;  // no FIFO when the tail is empty
        std::string args;
        int status;
        std::string says;  // standard error, whole
        bool wroteA;       // the script's `save` before the bad line ran
    };
    const std::string map = "map {IN} -o {DIR}out.obj --scene ";
    const Case cases[] = {
        // Scene files: refused at their header, or when their fields would run past 2 GiB.
        {"scene: /dev/zero", "", "", map + "/dev/zero", 1,
         "kelvane: /dev/zero: not a Kelvane scene file (it does not start with \"KELVANE-SCENE\")\n", false},
        {"scene: a FIFO of zero bytes", "", zeros, map + "{FIFO}", 1,
         "kelvane: {FIFO}: not a Kelvane scene file (it does not start with \"KELVANE-SCENE\")\n", false},
        {"scene: a whole scene, then zero bytes without end", kSceneHead + U32(0) + U32(0), zeros, map + "{FIFO}", 1,
         "kelvane: {FIFO}: too large (more than 2 GiB, the most a scene file may hold)\n", false},
        {"scene: a text said to run past 2 GiB", kSceneHead + U32(1) + U16(36) + '\x03' + U32(0xFFFFFFFFu), "x",
         map + "{FIFO}", 1,
         "kelvane: {FIFO}: too large: value 0 (parameter id 36) at byte 29 would take 4294967295 bytes, past 2 GiB, "
         "the most a scene file may hold\n",
         false},
        {"scene: standard input of zero bytes", "", zeros, map + "/dev/stdin < {FIFO}", 1,
         "kelvane: /dev/stdin: not a Kelvane scene file (it does not start with \"KELVANE-SCENE\")\n", false},
        {"scene line: a FIFO", "", zeros, "session {DIR}scene.ks", 1,
         "{DIR}scene.ks:3: {FIFO}: not a Kelvane scene file (it does not start with \"KELVANE-SCENE\")\n", true},
        {"scene line: /dev/zero", "", "", "session {DIR}zero_scene.ks", 1,
         "{DIR}zero_scene.ks:3: /dev/zero: not a Kelvane scene file (it does not start with \"KELVANE-SCENE\")\n",
         true},
        // Scripts: judged line by line as they arrive.
        {"script: /dev/zero", "", "", "session /dev/zero", 2,
         "/dev/zero:1: not a session script: it holds the byte 0x00\n", false},
        {"script: standard input of zero bytes", "", "", "session - < /dev/zero", 2,
         "<stdin>:1: not a session script: it holds the byte 0x00\n", false},
        {"script: lines, then zero bytes without end", script, zeros, "session {FIFO}", 2,
         "{FIFO}:3: not a session script: it holds the byte 0x00\n", true},
        {"script: lines on standard input, then zero bytes", script, zeros, "session - < {FIFO}", 2,
         "<stdin>:3: not a session script: it holds the byte 0x00\n", true},
        {"script: a line without end", script, std::string(1 << 16, 'x'), "session {FIFO}", 2,
         "{FIFO}:3: the line is longer than 1 MiB (1048576 bytes)\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("a.obj"));
        fs::remove(Path("fifo"));
        std::unique_ptr<FifoWriter> writer;
        if (!c.fifoTail.empty()) writer = std::make_unique<FifoWriter>(Path("fifo"), Expand(c.fifoHead), c.fifoTail);
        const kvtest::CommandRun r = Run(Expand(c.args));
        writer.reset();
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, Expand(c.says));
        EXPECT_EQ(fs::exists(Path("a.obj")), c.wroteA);
        EXPECT_FALSE(fs::exists(Path("out.obj")));
    }
}

}  // namespace
