// Outputs made piece by piece: OutputFiles taking its contents from a producer (in order, or
// nothing at all when the producer fails), and the OBJ rewrite across the writer's buffer size.
#include "host/AtomicWrite.h"
#include "host/ObjFile.h"

#include "support/TempFolderTest.h"
#include "support/TextDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using StreamedOutput = kvtest::TempFolderTest;

using kvtest::FirstDifference;

TEST_F(StreamedOutput, PiecesArriveInOrderOrTheFileStaysAsItWas) {
    Put(P("out.obj"), "old");
    {
        // The producer fails after two pieces: its own exception comes through, nothing changes.
        kvhost::OutputFiles out;
        EXPECT_THROW(out.Add(P("out.obj"),
                             [](const kvhost::OutputFiles::Sink& sink) {
                                 sink("first ");
                                 sink(std::string(1 << 20, 'x'));
                                 throw std::runtime_error("stopped");
                             },
                             {}),
                     std::runtime_error);
        out.Commit();
    }
    EXPECT_EQ(Get(P("out.obj")), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"out.obj"}));

    kvhost::OutputFiles out;
    out.Add(P("out.obj"), [](const kvhost::OutputFiles::Sink& sink) {
        for (const char* piece : {"a", "", "bc", "def"}) sink(piece);
    }, {});
    EXPECT_EQ(Get(P("out.obj")), "old");  // not before Commit
    out.Commit();
    EXPECT_EQ(Get(P("out.obj")), "abcdef");
    EXPECT_EQ(Names(), (std::vector<std::string>{"out.obj"}));
}

TEST_F(StreamedOutput, LinesLongerThanTheWritersBufferAreRewrittenWhole) {
    // A strip of quads whose texture vertices are first used in the order they are listed (so a
    // rewrite with the file's own coordinates gives the file back), with a comment line and a
    // face line longer than the writer's buffer and than its window on a file read again, enough
    // lines to fill the writer's buffer many times, and enough texture vertices (80004) for the
    // writer to make their lines in blocks on several threads.
    const int quads = 40000;
    std::string v = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n", vt = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    std::string f = "f 1/1 2/2" + std::string(1300 << 10, ' ') + "3/3 4/4 # " + std::string(400 << 10, 'f') + "\n";
    for (int i = 1; i < quads; ++i) {
        const int b = i == 1 ? 2 : 2 * i + 1, c = i == 1 ? 3 : 2 * i + 2, nb = 2 * i + 3, nc = 2 * i + 4;
        v += "v " + std::to_string(i + 1) + " 0 0\nv " + std::to_string(i + 1) + " 1 0\n";
        vt += "vt " + std::to_string(i + 1) + " 0\nvt " + std::to_string(i + 1) + " 1\n";
        for (int k : {b, nb, nc, c}) f += (k == b ? "f " : " ") + std::to_string(k) + "/" + std::to_string(k);
        f += i % 7 ? "\n" : "\r\n";
    }
    const std::string in = v + "# " + std::string(2600 << 10, 'c') + "\r\n" + vt + f;
    Put(P("in.obj"), in);
    // The file's bytes held, then released and read again.
    for (const bool release : {false, true}) {
        kvhost::ObjDocument doc = kvhost::ReadObj(P("in.obj"));
        ASSERT_EQ(doc.mesh.FNum(), quads);
        if (release) { ASSERT_TRUE(doc.lines.ReleaseBytes()); }
        EXPECT_EQ(FirstDifference(kvhost::BuildObjText(doc, doc.mesh, 1, P("out.obj")), in), "") << release;
        kvhost::WriteObj(doc, doc.mesh, 1, P("out.obj"), {});
        EXPECT_EQ(FirstDifference(Get(P("out.obj")), in), "") << release;
    }
}

TEST_F(StreamedOutput, AFileReadAgainMustNotHaveChanged) {
    const std::string in = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n";
    struct Change {
        const char* what;
        void (*apply)(const std::string& path, const std::string& other);
    };
    const Change changes[] = {
        {"appended to", [](const std::string& p, const std::string&) { std::ofstream(p, std::ios::app) << "# more\n"; }},
        {"replaced by another file", [](const std::string& p, const std::string& o) { fs::rename(o, p); }},
        {"removed", [](const std::string& p, const std::string&) { fs::remove(p); }},
    };
    for (const Change& c : changes) {
        Put(P("in.obj"), in);
        Put(P("other.obj"), in);
        Put(P("out.obj"), "old");
        kvhost::ObjDocument doc = kvhost::ReadObj(P("in.obj"));
        ASSERT_TRUE(doc.lines.ReleaseBytes());
        c.apply(P("in.obj"), P("other.obj"));
        try {
            kvhost::WriteObj(doc, doc.mesh, 1, P("out.obj"), {});
            ADD_FAILURE() << c.what << ": written";
        } catch (const kvhost::MeshFileError& e) {
            EXPECT_EQ(e.file, P("in.obj")) << c.what;
            EXPECT_NE(e.message.find("changed"), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_EQ(Get(P("out.obj")), "old") << c.what;
        fs::remove(P("other.obj"));
        fs::remove(P("in.obj"));
        EXPECT_EQ(Names(), (std::vector<std::string>{"out.obj"})) << c.what;
    }
}

}  // namespace
