// The records of the files a run has read and the writer's checks against them: a write-back moves
// the record to the new file; the writer checks each output on the file it resolved, when the
// output is prepared and again before anything is put in place; a pipe the run reads is never
// written into.
#include "host/AtomicWrite.h"
#include "host/HostError.h"
#include "host/InputFiles.h"

#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kvhost::HostError;
using kvhost::InputFiles;
using kvhost::OutputFiles;

namespace {

using InputFilesTest = kvtest::TempFolderTest;

// The message of the usage error that check throws, or "" when it throws none.
template <class Check>
std::string Refusal(Check check) {
    try {
        check();
    } catch (const HostError& e) {
        EXPECT_EQ(e.kind, HostError::Usage);
        return e.what();
    }
    return "";
}

TEST_F(InputFilesTest, AWriteBackMovesTheRecordToTheNewFile) {
    Put(P("m.obj"), "mesh");
    // A second link keeps the file read alive once the write-back replaced it, so that no inode
    // can be reused: the record must follow the new file, not stay with the old one.
    fs::create_hard_link(P("m.obj"), P("old.obj"));
    InputFiles inputs;
    inputs.Add(P("m.obj"), "the mesh", InputFiles::WriteBack::Mesh);
    EXPECT_NE(Refusal([&] { inputs.CheckOutput("report", P("old.obj")); }), "");

    kvhost::WriteFileAtomically(P("m.obj"), "written back", inputs.Guard("save", P("m.obj"), InputFiles::WriteBack::Mesh));
    EXPECT_EQ(Get(P("old.obj")), "mesh");
    EXPECT_EQ(Refusal([&] { inputs.CheckOutput("report", P("old.obj")); }), "");
    EXPECT_EQ(Refusal([&] { inputs.CheckOutput("report", P("m.obj")); }),
              "report " + P("m.obj") + ": the same file as the mesh " + P("m.obj") + "; writing it would destroy that file");
    EXPECT_EQ(Refusal([&] { inputs.CheckOutput("save", P("m.obj"), InputFiles::WriteBack::Mesh); }), "");
    // Written back a second time, through the writer's own checks.
    kvhost::WriteFileAtomically(P("m.obj"), "again", inputs.Guard("save", P("m.obj"), InputFiles::WriteBack::Mesh));
    EXPECT_NE(Refusal([&] { inputs.CheckOutput("report", P("m.obj")); }), "");
}

TEST_F(InputFilesTest, TheWriterChecksTheFileItResolvedWhenPreparingAndBeforeTheFirstRename) {
    Put(P("in.mtl"), "library");
    InputFiles inputs;
    inputs.Add(P("in.mtl"), "the material library");
    const std::string says = ": the same file as the material library " + P("in.mtl");

    // A symlink made before the output is prepared: refused before a temporary file is made.
    fs::create_symlink("in.mtl", P("link.obj"));
    {
        OutputFiles out;
        EXPECT_EQ(Refusal([&] { out.Add(P("link.obj"), "obj text", inputs.Guard("-o", P("link.obj"))); }),
                  "-o " + P("link.obj") + says + "; writing it would destroy that file");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"in.mtl", "link.obj"}));

    // A hard link made after both outputs were prepared: the second is refused before the first is
    // put in place.
    {
        OutputFiles out;
        out.Add(P("a.json"), "A", inputs.Guard("--report", P("a.json")));
        out.Add(P("b.kvs"), "B", inputs.Guard("--save-scene", P("b.kvs")));
        fs::create_hard_link(P("in.mtl"), P("b.kvs"));
        EXPECT_EQ(Refusal([&] { out.Commit(); }), "--save-scene " + P("b.kvs") + says + "; writing it would destroy that file");
    }
    EXPECT_EQ(Get(P("in.mtl")), "library");
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.kvs", "in.mtl", "link.obj"}));
}

TEST_F(InputFilesTest, APipeTheRunReadsIsNeverWrittenInto) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::mkfifo(P("scene.fifo").c_str(), 0600), 0);
    InputFiles inputs;
    inputs.AddOpen(ends[0], "", "standard input");
    inputs.Add(P("scene.fifo"), "--scene", InputFiles::WriteBack::Scene);
    const std::string readEnd = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(Refusal([&] { inputs.CheckOutput("report", readEnd); }),
              "report " + readEnd + ": the same pipe as standard input, which the run reads; an output may not go "
              "into it");
    // A FIFO is refused also as the write-back of the scene it is, and the writer refuses it before
    // opening it (which would wait for a reader).
    EXPECT_NE(Refusal([&] { inputs.CheckOutput("--save-scene", P("scene.fifo"), InputFiles::WriteBack::Scene); }), "");
    OutputFiles out;
    EXPECT_NE(Refusal([&] { out.Add(P("scene.fifo"), "x", inputs.Guard("--report", P("scene.fifo"))); }), "");
    // Another pipe is written to as before.
    int other[2];
    ASSERT_EQ(::pipe(other), 0);
    EXPECT_EQ(Refusal([&] { inputs.CheckOutput("report", "/proc/self/fd/" + std::to_string(other[1])); }), "");
    for (int fd : {ends[0], ends[1], other[0], other[1]}) ::close(fd);
}

}  // namespace
