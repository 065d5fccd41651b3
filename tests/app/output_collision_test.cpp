// Outputs that name a file the run has read (the mesh, its material library and image, a scene
// file, the running script, standard input), by path, symlink or hard link: refused as a usage
// error with every input byte for byte as it was, in `map`, in sessions and at the window's start;
// and the two write-backs users rely on (the mesh loaded now, a scene read since) still made.
#include "support/CommandTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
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
    kvtest::CommandRun Run(const std::string& args) const {
        const std::string cmd = "cd '" + dir_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                KELVANE_CLI_PATH + " " + args + " > stdout 2> stderr";
        const int raw = std::system(cmd.c_str());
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
