// The output writer on what an output path may be: a symlink (its target is replaced), a FIFO
// (written straight to), a file whose permission bits and owner must survive, a mount point (never
// renamed over), several outputs that are put in place together or not at all (a rename that fails
// after others names them), and which paths name one and the same file.
#include "host/AtomicWrite.h"
#include "host/ObjFile.h"

#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kvhost::MeshFileError;
using kvhost::OutputFiles;
using kvhost::WriteFileAtomically;

namespace {

using WriterTest = kvtest::TempFolderTest;

TEST_F(WriterTest, SymlinksHaveTheirTargetReplaced) {
    fs::create_directories(P("sub"));
    Put(P("sub/target.obj"), "old");
    fs::create_symlink("sub/target.obj", P("link.obj"));       // relative to the link's folder
    fs::create_symlink(P("link.obj"), P("link2.obj"));         // a chain of links
    fs::create_symlink("sub/new.obj", P("dangling.obj"));      // a target not yet there

    WriteFileAtomically(P("link2.obj"), "new", {});
    EXPECT_TRUE(fs::is_symlink(P("link.obj")));
    EXPECT_TRUE(fs::is_symlink(P("link2.obj")));
    EXPECT_EQ(Get(P("sub/target.obj")), "new");

    WriteFileAtomically(P("dangling.obj"), "created", {});
    EXPECT_TRUE(fs::is_symlink(P("dangling.obj")));
    EXPECT_EQ(Get(P("sub/new.obj")), "created");
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling.obj", "link.obj", "link2.obj", "sub", "sub/new.obj",
                                                 "sub/target.obj"}));
    EXPECT_EQ(kvhost::FollowLinks(P("link2.obj")), P("sub/target.obj"));
}

TEST_F(WriterTest, FifoIsWrittenStraightToNeverRenamedOver) {
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
    // A reader opened without waiting for a writer, so that the writer's open cannot block.
    const int reader = ::open(P("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink("pipe", P("pipe-link"));
    WriteFileAtomically(P("pipe"), "through the pipe", {});
    WriteFileAtomically(P("pipe-link"), ", and through a link", {});
    char buf[64] = {};
    const ssize_t n = ::read(reader, buf, sizeof buf);
    ::close(reader);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "through the pipe, and through a link");
    struct stat st {};
    ASSERT_EQ(::lstat(P("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(P("pipe-link")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"pipe", "pipe-link"}));
}

TEST_F(WriterTest, ReplacedFileKeepsPermissionBitsAndOwner) {
    for (const mode_t mode : {0600, 0640, 0755, 0444}) {
        SCOPED_TRACE(mode);
        const std::string path = P("f.obj");
        fs::remove(path);
        Put(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        WriteFileAtomically(path, "new", {});
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(Get(path), "new");
    }
    // Another owner and group are kept where the process may set them (as root); otherwise the
    // file is still replaced.
    const std::string path = P("owned.obj");
    Put(path, "old");
    const bool root = ::geteuid() == 0;
    if (root) { ASSERT_EQ(::chown(path.c_str(), 12345, 23456), 0); }
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    WriteFileAtomically(path, "new", {});
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written over
}

TEST_F(WriterTest, OutputsArePutInPlaceTogetherOrNotAtAll) {
    Put(P("mesh.obj"), "old mesh");
    Put(P("report.json"), "old report");
    {
        // The second output cannot be prepared: the first is never put in place.
        OutputFiles out;
        out.Add(P("mesh.obj"), "new mesh", {});
        EXPECT_THROW(out.Add(P("no/such/dir/r.json"), "x", {}), MeshFileError);
        EXPECT_THROW(out.Add(P(""), "x", {}), MeshFileError);  // the folder itself
    }
    {
        // Prepared but never committed: nothing changes, nothing is left behind.
        OutputFiles out;
        out.Add(P("mesh.obj"), "new mesh", {});
        out.Add(P("report.json"), "new report", {});
    }
    EXPECT_EQ(Get(P("mesh.obj")), "old mesh");
    EXPECT_EQ(Get(P("report.json")), "old report");
    EXPECT_EQ(Names(), (std::vector<std::string>{"mesh.obj", "report.json"}));

    OutputFiles out;
    out.Add(P("mesh.obj"), "new mesh", {});
    out.Add(P("report.json"), "new report", {});
    out.Commit();
    EXPECT_EQ(Get(P("mesh.obj")), "new mesh");
    EXPECT_EQ(Get(P("report.json")), "new report");
    EXPECT_EQ(Names(), (std::vector<std::string>{"mesh.obj", "report.json"}));
}

TEST_F(WriterTest, ARenameThatFailsAfterOthersNamesTheOutputsAlreadyReplaced) {
    for (const char* name : {"a.obj", "b.json", "c.kvs"}) Put(P(name), "old");
    {
        OutputFiles out;
        out.Add(P("a.obj"), "new a", {});
        // When Commit checks b.json again, c.kvs turns into a folder that is not empty: its checks
        // pass (a folder of the user's), and its rename fails after a and b are in place.
        kvhost::OutputGuard breaksTheNext;
        int checks = 0;
        breaksTheNext.check = [&](const std::string&) {
            if (++checks < 2) return;
            fs::remove(P("c.kvs"));
            fs::create_directories(P("c.kvs/inside"));
        };
        out.Add(P("b.json"), "new b", std::move(breaksTheNext));
        out.Add(P("c.kvs"), "new c", {});
        try {
            out.Commit();
            ADD_FAILURE() << "committed";
        } catch (const MeshFileError& e) {
            EXPECT_EQ(e.file, P("c.kvs"));
            std::string says = "cannot replace the file: ";
            says += std::strerror(EISDIR);
            EXPECT_EQ(e.message, says + "; " + P("a.obj") + " and " + P("b.json") + " were already replaced");
        }
    }
    EXPECT_EQ(Get(P("a.obj")), "new a");
    EXPECT_EQ(Get(P("b.json")), "new b");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.obj", "b.json", "c.kvs", "c.kvs/inside"}));
}

TEST_F(WriterTest, AMountPointIsNeverRenamedOver) {
    // The mount-id comparison: /proc has a mount of its own, a file made here shares its folder's.
    EXPECT_TRUE(kvhost::IsMountPoint("/proc"));
    Put(P("a.obj"), "old a");
    Put(P("mounted.json"), "old target");
    Put(P("other"), "mounted on it");
    EXPECT_FALSE(kvhost::IsMountPoint(P("a.obj")));
    {
        // Mounted after both outputs were prepared: refused before the first is put in place.
        OutputFiles out;
        out.Add(P("a.obj"), "new a", {});
        out.Add(P("mounted.json"), "new", {});
        if (::mount(P("other").c_str(), P("mounted.json").c_str(), nullptr, MS_BIND, nullptr) != 0) {
            GTEST_SKIP() << "cannot bind-mount a file here (it needs root with mount permission): "
                         << std::strerror(errno);
        }
        struct Unmount {
            std::string path;
            ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
        } unmount{P("mounted.json")};
        EXPECT_TRUE(kvhost::IsMountPoint(P("mounted.json")));
        try {
            out.Commit();
            ADD_FAILURE() << "committed";
        } catch (const MeshFileError& e) {
            EXPECT_EQ(e.message, "the file is a mount point (another file is mounted on it), so it cannot be "
                                 "replaced; nothing was written");
        }
        // And when it is prepared.
        OutputFiles again;
        EXPECT_THROW(again.Add(P("mounted.json"), "new", {}), MeshFileError);
    }
    EXPECT_EQ(Get(P("a.obj")), "old a");
    EXPECT_EQ(Get(P("mounted.json")), "old target");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.obj", "mounted.json", "other"}));
}

TEST_F(WriterTest, SameOutputFileByNameLinkOrPlace) {
    Put(P("a.obj"), "a");
    Put(P("b.obj"), "b");
    fs::create_symlink("a.obj", P("sym.obj"));
    fs::create_hard_link(P("a.obj"), P("hard.obj"));
    fs::create_directories(P("sub"));
    fs::create_symlink("../new.obj", P("sub/to-new.obj"));
    ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {P("a.obj"), P("a.obj"), true},
        {P("a.obj"), P("sub/../a.obj"), true},
        {P("a.obj"), P("sym.obj"), true},
        {P("a.obj"), P("hard.obj"), true},
        {P("new.obj"), P("sub/../new.obj"), true},  // neither exists yet
        {P("new.obj"), P("sub/to-new.obj"), true},  // through a dangling link
        {P("a.obj"), P("b.obj"), false},
        {P("a.obj"), P("new.obj"), false},
        {P("pipe"), P("pipe"), false},              // written straight to: nothing is replaced
    };
    for (const Case& c : cases) EXPECT_EQ(kvhost::SameOutputFile(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
