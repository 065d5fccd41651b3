// Outputs that name a file the run has read (the mesh, its material library and image, a scene
// file, the running script, standard input), by path, symlink or hard link: refused as a usage
// error with every input byte for byte as it was, in `map`, in sessions and at the window's start;
// and the two write-backs users rely on (the mesh loaded now, a scene read since) still made.
// Also what the writer checks itself: images an MTL only names, a symlink made while the run
// works, a pipe the run reads, a file the user may not write or may not rename over. The program's
// own files (itself, the plug-in, its libraries) are inputs too, and a write-back through a hard
// link leaves the file read an input under its other name.
#include "support/CommandTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kQuads = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nf 1 2 3 4\n";

class OutputCollision : public kvtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        for (const char* name : {"box_tower.obj", "box_tower.mtl", "checker_256x128.png"})
            fs::copy_file(std::string(KELVANE_SOURCE_DIR) + "/examples/" + name, Path(name));
        Write("quads.obj", kQuads);
        fs::create_hard_link(Path("box_tower.obj"), Path("hard.obj"));
        fs::create_symlink("box_tower.mtl", Path("link.mtl"));
        Write("w.session", "load box_tower.obj\n");
        const std::string quads = Path("quads.obj");
        ASSERT_EQ(Kelvane("map " + quads + " -o " + Path("q.obj") + " --save-scene " + Path("a.kvs")).status, 0);
    }
    // Every file a case may read, by name, with its bytes.
    std::map<std::string, std::string> Inputs() const {
        std::map<std::string, std::string> bytes;
        for (const char* name : {"box_tower.obj", "box_tower.mtl", "checker_256x128.png", "quads.obj", "a.kvs",
                                 "s.session", "w.session"})
            bytes[name] = Read(name);
        return bytes;
    }
    // Runs `kelvane ARGS` in the test's folder (ARGS may redirect standard input), without a
    // display: the window's refusals come before it would open.
    kvtest::CommandRun Run(const std::string& args, const std::string& before = "",
                           const std::string& program = KELVANE_CLI_PATH) const {
        const std::string cmd = "cd '" + dir_.string() + "' && " + before + "env -u DISPLAY -u WAYLAND_DISPLAY " +
                                program + " " + args + " > stdout 2> stderr";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read("stdout"), Read("stderr")};
    }

    // Runs `kelvane ARGS` as Run does, while --scene waits on the FIFO s.fifo: once the run has
    // opened it for reading (past every early check), out.obj is made a symlink to the material
    // library, and only then is the scene written into the FIFO.
    kvtest::CommandRun RunWithSymlinkMadeMeanwhile(const std::string& args) const {
        const std::string fifo = Path("s.fifo");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        kvtest::CommandRun r;
        int release = -1;
        std::thread run([&] {
            r = Run(args);
            // Frees the open below should the run have ended without opening the FIFO.
            release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        });
        const int fd = ::open(fifo.c_str(), O_WRONLY);  // returns once a reader has it open
        fs::create_symlink("box_tower.mtl", Path("out.obj"));
        const std::string scene = Read("a.kvs");
        void (*was)(int) = ::signal(SIGPIPE, SIG_IGN);
        EXPECT_EQ(::write(fd, scene.data(), scene.size()), static_cast<ssize_t>(scene.size()));
        ::close(fd);
        ::signal(SIGPIPE, was);
        run.join();
        if (release >= 0) ::close(release);
        fs::remove(fifo);
        return r;
    }

    // Runs `kelvane ARGS` as Run does, as an ordinary user (root may write any file): as user and
    // group 65534 in a fork, with the test's folder handed to that user (then prepare runs, as
    // root). Status 97 or 98: the user cannot be changed to, or cannot reach the command.
    kvtest::CommandRun RunAsOrdinaryUser(const std::string& args, const std::function<void()>& prepare = {}) const {
        if (::geteuid() != 0) return Run(args);
        for (const auto& e : fs::recursive_directory_iterator(dir_)) (void)!::lchown(e.path().c_str(), 65534, 65534);
        (void)!::chown(dir_.c_str(), 65534, 65534);
        if (prepare) prepare();
        for (const char* name : {"stdout", "stderr"}) fs::remove(Path(name));
        const std::string cmd = "cd '" + dir_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + KELVANE_CLI_PATH +
                                " " + args + " > stdout 2> stderr";
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(97);
            if (::access(KELVANE_CLI_PATH, X_OK) != 0) ::_exit(98);
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read("stdout"), Read("stderr")};
    }
};

TEST_F(OutputCollision, OutputsNamingAnInputAreRefusedAndLeaveEveryInputAsItWas) {
    struct Case {
        const char* name;
        std::string script;  // s.session; empty: none
        std::string args;    // after `kelvane`
        std::string says;    // the message
        bool window = false;  // needs the window's build
    };
    const std::string load = "load box_tower.obj\n";
    const std::string session = "session s.session";
    const Case cases[] = {
        {"report over the mesh", load + "report box_tower.obj\n", session,
         "s.session:2: report box_tower.obj: the same file as the mesh box_tower.obj; "
         "writing it would destroy that file"},
        {"report over the mesh by a hard link", load + "report hard.obj\n", session,
         "s.session:2: report hard.obj: the same file as the mesh box_tower.obj"},
        {"snapshot over the running script", load + "snapshot s.session\n", session,
         "s.session:2: snapshot s.session: the same file as the script s.session"},
        {"save over the running script", load + "save s.session\n", session,
         "s.session:2: save s.session: the same file as the script s.session"},
        {"report over the material library", load + "report box_tower.mtl\n", session,
         "s.session:2: report box_tower.mtl: the same file as the material library box_tower.mtl"},
        {"save-scene over the material library by a symlink", load + "save-scene link.mtl\n", session,
         "s.session:2: save-scene link.mtl: the same file as the material library box_tower.mtl"},
        {"save over the texture image", load + "save checker_256x128.png\n", session,
         "s.session:2: save checker_256x128.png: the same file as the image checker_256x128.png"},
        {"save over a mesh loaded before", load + "load quads.obj\nsave box_tower.obj\n", session,
         "s.session:3: save box_tower.obj: the same file as the mesh box_tower.obj"},
        {"save over a scene file read", load + "scene a.kvs\nsave a.kvs\n", session,
         "s.session:3: save a.kvs: the same file as the scene file a.kvs"},
        {"save-scene over a scene read before the last load", load + "scene a.kvs\n" + load + "save-scene a.kvs\n",
         session, "s.session:4: save-scene a.kvs: the same file as the scene file a.kvs"},
        {"report over the script read from standard input", load + "report s.session\n", "session - < s.session",
         "<stdin>:2: report s.session: the same file as standard input"},
        {"map: OUT over the material library", "", "map box_tower.obj -o box_tower.mtl",
         "kelvane: -o box_tower.mtl: the same file as the material library box_tower.mtl"},
        {"map: report over the image", "", "map box_tower.obj -o o.obj --report checker_256x128.png",
         "kelvane: --report checker_256x128.png: the same file as the image checker_256x128.png"},
        {"map: OUT over the scene read", "", "map box_tower.obj -o a.kvs --scene a.kvs",
         "kelvane: -o a.kvs: the same file as --scene a.kvs"},
        {"edit: screenshot over the mesh", "", "edit box_tower.obj --script w.session --screenshot box_tower.obj",
         "kelvane edit: --screenshot box_tower.obj: the same file as the mesh box_tower.obj", true},
        {"edit: screenshot over the material library", "", "edit box_tower.obj --screenshot link.mtl",
         "kelvane edit: --screenshot link.mtl: the same file as the material library box_tower.mtl", true},
        {"edit: screenshot over the script", "", "edit --script w.session --screenshot w.session",
         "kelvane edit: --screenshot w.session: the same file as the script w.session", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifndef KELVANE_WINDOW
        if (c.window) continue;
#endif
        Write("s.session", c.script);
        const auto before = Inputs();
        const kvtest::CommandRun r = Run(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        EXPECT_EQ(Inputs(), before);
        EXPECT_FALSE(fs::exists(Path("o.obj")));
    }
}

TEST_F(OutputCollision, TheWriterRefusesWhatAnEarlyCheckCannotSee) {
    // A material library whose images the faces do not use, or do not use at all.
    Write("un.mtl", "newmtl used\nKd 1 1 1\nmap_Kd checker_256x128.png\n"
                    "newmtl unused\nmap_Kd -s 1 1 1 -clamp on unused.png\nbump -bm 0.5 bump.png\n");
    Write("un.obj", "mtllib un.mtl\nusemtl used\n" + kQuads);
    Write("nouse.obj", "mtllib un.mtl\n" + kQuads);
    Write("unused.png", "an image no face uses");
    Write("bump.png", "a bump map");
    Write("ro.obj", kQuads);
    ::chmod(Path("ro.obj").c_str(), 0444);
    fs::create_symlink("ro.obj", Path("ro-link.json"));
    ASSERT_EQ(::mkfifo(Path("read.fifo").c_str(), 0600), 0);

    enum Way { Plain, SymlinkMadeMeanwhile, ScriptThroughPipe, AsOrdinaryUser };
    struct Case {
        const char* name;
        std::string script;  // s.session; empty: none
        std::string args;    // after `kelvane`
        int status;
        std::string says;  // the message
        Way way = Plain;
    };
    const std::string session = "session s.session";
    const Case cases[] = {
        {"map: report over an image no face uses", "", "map un.obj -o o.obj --report unused.png", 2,
         "kelvane: --report unused.png: the same file as the image unused.png; writing it would destroy that file"},
        {"map: OUT over a bump map of a library no face uses", "", "map nouse.obj -o bump.png", 2,
         "kelvane: -o bump.png: the same file as the image bump.png"},
        {"session: snapshot over an image no face uses", "load un.obj\nsnapshot unused.png\n", session, 2,
         "s.session:2: snapshot unused.png: the same file as the image unused.png"},
        {"map: a symlink to the library made while --scene waits", "",
         "map box_tower.obj -o out.obj --scene s.fifo --report o.obj", 2,
         "kelvane: -o out.obj: the same file as the material library box_tower.mtl", SymlinkMadeMeanwhile},
        {"session: report into the script's own pipe", "load box_tower.obj\nreport /proc/self/fd/0\n", "session -",
         2, "<stdin>:2: report /proc/self/fd/0: the same pipe as standard input, which the run reads",
         ScriptThroughPipe},
        {"map: OUT into the --scene FIFO", "", "map box_tower.obj -o read.fifo --scene read.fifo", 2,
         "kelvane: -o read.fifo: the same pipe as --scene read.fifo, which the run reads"},
        {"map: OUT over a write-protected file", "", "map box_tower.obj -o ro.obj", 1,
         "kelvane: ro.obj: the file is write-protected; nothing was written", AsOrdinaryUser},
        {"map: report through a symlink to a write-protected file", "", "map box_tower.obj -o o.obj --report ro-link.json",
         1, "kelvane: ro-link.json: the file is write-protected; nothing was written", AsOrdinaryUser},
        {"session: save over the write-protected mesh loaded", "load ro.obj\nsave ro.obj\n", session, 1,
         "s.session:2: ro.obj: the file is write-protected; nothing was written", AsOrdinaryUser},
    };
    const auto inputs = [&] {
        std::map<std::string, std::string> bytes;
        for (const char* name : {"box_tower.obj", "box_tower.mtl", "checker_256x128.png", "a.kvs", "s.session",
                                 "un.obj", "un.mtl", "nouse.obj", "unused.png", "bump.png", "ro.obj"})
            bytes[name] = Read(name);
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("s.session", c.script);
        const auto before = inputs();
        const kvtest::CommandRun r = c.way == SymlinkMadeMeanwhile ? RunWithSymlinkMadeMeanwhile(c.args)
                                     : c.way == ScriptThroughPipe  ? Run(c.args, "cat s.session | ")
                                     : c.way == AsOrdinaryUser     ? RunAsOrdinaryUser(c.args)
                                                                   : Run(c.args);
        if (r.status == 97 || r.status == 98) {
            GTEST_SKIP() << "cannot run the command as user 65534 (nobody) here, which write-protected files need "
                            "when the tests run as root";
        }
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        EXPECT_EQ(inputs(), before);
        EXPECT_FALSE(fs::exists(Path("o.obj")));
        if (c.way == SymlinkMadeMeanwhile) { EXPECT_TRUE(fs::is_symlink(Path("out.obj"))); }
        fs::remove(Path("out.obj"));
    }
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(OutputCollision, TheProgramsFilesFilesKeptByAHardLinkAndFilesNotToBeRenamedOverAreRefused) {
    // The program with its plug-in and SDK library, copied: a run may replace nothing of the build.
    const fs::path built = fs::path(KELVANE_CLI_PATH).parent_path();
    fs::create_directories(Path("bin"));
    for (const char* name : {"kelvane", "kelvane.dlm", "libkelvane_sdk.so"})
        fs::copy_file(built / name, Path("bin/") + name);
    const std::string bin = fs::canonical(Path("bin")).string();
    const std::string box = Read("box_tower.obj");
    const bool root = ::geteuid() == 0;

    enum Way { Plain, AsOrdinaryUser };
    struct Case {
        const char* name;
        std::string script;  // s.session; empty: none
        std::string args;    // after the copied `bin/kelvane`
        int status;
        std::string says;  // the message begins so
        Way way = Plain;
    };
    const std::string session = "session s.session";
    const std::string destroys = "; writing it would destroy that file";
    const Case cases[] = {
        {"session: report over the mesh read, after save replaced a hard link of it",
         "load m.obj\nsave hl.obj\nreport m.obj\n", session, 2,
         "s.session:3: report m.obj: the same file as the mesh m.obj, which hl.obj named too before save replaced "
         "that path" + destroys},
        {"session: report over the scene read, after save-scene replaced a hard link of it",
         "load box_tower.obj\nscene a.kvs\nsave-scene hl.kvs\nreport a.kvs\n", session, 2,
         "s.session:4: report a.kvs: the same file as the scene file a.kvs, which hl.kvs named too before save-scene "
         "replaced that path" + destroys},
        {"map: report over the plug-in", "", "map box_tower.obj -o o.obj --report bin/kelvane.dlm", 2,
         "kelvane: --report bin/kelvane.dlm: the same file as the plug-in " + bin + "/kelvane.dlm" + destroys},
        {"map: OUT over the program", "", "map box_tower.obj -o bin/kelvane", 2,
         "kelvane: -o bin/kelvane: the same file as the program " + bin + "/kelvane" + destroys},
        {"session: report over the SDK library", "load box_tower.obj\nreport bin/libkelvane_sdk.so\n", session, 2,
         "s.session:2: report bin/libkelvane_sdk.so: the same file as the library "},
        {"session: snapshot over the running program", "load box_tower.obj\nsnapshot /proc/self/exe\n", session, 2,
         "s.session:2: snapshot /proc/self/exe: the same file as the program " + bin + "/kelvane" + destroys},
        {"map: report over another user's file in a folder with the sticky bit", "",
         "map box_tower.obj -o sticky/mine.obj --report sticky/theirs.json", 1,
         "kelvane: sticky/theirs.json: the file belongs to another user in a folder with the sticky bit, so it "
         "cannot be replaced; nothing was written",
         AsOrdinaryUser},
    };
    const char* const kept[] = {"box_tower.obj", "box_tower.mtl", "checker_256x128.png", "a.kvs", "m.obj",
                                "bin/kelvane", "bin/kelvane.dlm", "bin/libkelvane_sdk.so", "sticky/mine.obj",
                                "sticky/theirs.json"};
    // Each file by a hash of its bytes: a failure names the files changed without printing them.
    const auto files = [&] {
        std::map<std::string, std::size_t> bytes;
        for (const char* name : kept) bytes[name] = std::hash<std::string>()(Read(name));
        return bytes;
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // m.obj and hl.obj, a.kvs and hl.kvs: two names of one file each.
        Write("m.obj", box);
        for (const char* name : {"hl.obj", "hl.kvs"}) fs::remove(Path(name));
        fs::create_hard_link(Path("m.obj"), Path("hl.obj"));
        fs::create_hard_link(Path("a.kvs"), Path("hl.kvs"));
        fs::create_directories(Path("sticky"));
        Write("sticky/mine.obj", "mine");
        Write("sticky/theirs.json", "theirs");
        Write("s.session", c.script);
        const auto before = files();
        kvtest::CommandRun r;
        if (c.way == AsOrdinaryUser) {
            if (!root) {
                skipped = "cannot make a file of another user (root) in a folder with the sticky bit: the tests do "
                          "not run as root";
                continue;
            }
            // The folder (mode 1777) and theirs.json (mode 666) are root's; mine.obj is the user's.
            r = RunAsOrdinaryUser(c.args, [&] {
                (void)!::chown(Path("sticky").c_str(), 0, 0);
                ::chmod(Path("sticky").c_str(), 01777);
                (void)!::chown(Path("sticky/theirs.json").c_str(), 0, 0);
                ::chmod(Path("sticky/theirs.json").c_str(), 0666);
            });
            if (r.status == 97 || r.status == 98) {
                skipped = "cannot run the command as user 65534 (nobody) here, which a folder with the sticky bit "
                          "needs when the tests run as root";
                continue;
            }
        } else {
            r = Run(c.args, "", "bin/kelvane");
        }
        EXPECT_EQ(files(), before);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        EXPECT_FALSE(fs::exists(Path("o.obj")));
    }
    // The copied program still runs, and no temporary file is left behind.
    EXPECT_EQ(Run("map box_tower.obj -o o.obj", "", "bin/kelvane").status, 0);
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(OutputCollision, TheMeshLoadedNowAndASceneReadSinceAreWrittenBack) {
    const std::string kvs = Read("a.kvs");
    struct Case {
        const char* name;
        std::string script;
        std::string args;
        const char* written;  // the input written back
    };
    const Case cases[] = {
        {"save over the mesh loaded now",
         "load box_tower.obj\nload quads.obj\nload box_tower.obj\nsave box_tower.obj\n", "session s.session",
         "box_tower.obj"},
        {"save-scene over the scene read since the load",
         "load box_tower.obj\nscene a.kvs\nset Width=3\nsave-scene a.kvs\n", "session s.session", "a.kvs"},
        {"map: OUT over IN", "", "map box_tower.obj -o box_tower.obj", "box_tower.obj"},
        {"map: --save-scene over --scene", "",
         "map box_tower.obj -o o.obj --scene a.kvs --set Width=3 --save-scene a.kvs", "a.kvs"},
        // The file written back is the mesh now, and the old one no input: a new report (which may
        // get the old file's inode) is written twice.
        {"save over the mesh, then a report twice",
         "load box_tower.obj\nsave box_tower.obj\nreport r.json\nreport r.json\nsave box_tower.obj\n",
         "session s.session", "box_tower.obj"},
        // Last: replaces hard.obj, a second name of box_tower.obj, which keeps its write-back.
        {"save through a hard link of the mesh, then over its other name",
         "load box_tower.obj\nsave hard.obj\nsave box_tower.obj\n", "session s.session", "box_tower.obj"},
    };
    const auto original = Inputs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("box_tower.obj", original.at("box_tower.obj"));
        Write("a.kvs", kvs);
        Write("s.session", c.script);
        auto before = Inputs();
        const kvtest::CommandRun r = Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        auto after = Inputs();
        EXPECT_NE(after.at(c.written), before.at(c.written));
        after.erase(c.written);
        before.erase(c.written);
        EXPECT_EQ(after, before);
    }
}

}  // namespace
