// The records of the files a run has read and the writer's checks against them: a write-back records
// the new file, and keeps the file it replaced while that file has another name; the writer checks
// each output on the file it resolved, when the output is prepared and again before anything is put
// in place; a pipe the run reads is never written into.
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

TEST_F(InputFilesTest, AWriteBackRecordsTheNewFileAndKeepsAReplacedFileThatHasAnotherName) {
    struct Case {
        const char* what;
        const char* role;
        InputFiles::WriteBack back;
    };
    const Case cases[] = {{"save", "the mesh", InputFiles::WriteBack::Mesh},
                          {"save-scene", "the scene file", InputFiles::WriteBack::Scene}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string role = c.role;
        const auto report = [&](InputFiles& in, const char* name) {
            return Refusal([&] { in.CheckOutput("report", P(name)); });
        };
        const auto writeBack = [&](InputFiles& in, const char* name) {
            return Refusal([&] { in.CheckOutput(c.what, P(name), c.back); });
        };
        const std::string destroys = "; writing it would destroy that file";
        for (const char* name : {"hl", "hl2", "m"}) fs::remove(P(name));
        Put(P("m"), "read");

        // One name: the record moves to the new file.
        InputFiles inputs;
        inputs.Add(P("m"), c.role, c.back);
        kvhost::WriteFileAtomically(P("m"), "written back", inputs.Guard(c.what, P("m"), c.back));
        EXPECT_EQ(report(inputs, "m"), "report " + P("m") + ": the same file as " + role + " " + P("m") + destroys);
        EXPECT_EQ(writeBack(inputs, "m"), "");

        // A second name: the write-back through it replaces that path only, and the file read stays
        // an input under its other name, with its write-back; the new file is one too.
        fs::create_hard_link(P("m"), P("hl"));
        kvhost::WriteFileAtomically(P("hl"), "through the link", inputs.Guard(c.what, P("hl"), c.back));
        EXPECT_EQ(Get(P("m")), "written back");
        EXPECT_EQ(report(inputs, "m"), "report " + P("m") + ": the same file as " + role + " " + P("m") + ", which " +
                                           P("hl") + " named too before " + c.what + " replaced that path" + destroys);
        EXPECT_EQ(report(inputs, "hl"), "report " + P("hl") + ": the same file as " + role + " " + P("hl") + destroys);
        EXPECT_EQ(writeBack(inputs, "m"), "");
        EXPECT_EQ(writeBack(inputs, "hl"), "");

        // Written back over the old name, through the writer's own checks: m has one name now, so
        // its record moves, and says no more about hl.
        kvhost::WriteFileAtomically(P("m"), "again", inputs.Guard(c.what, P("m"), c.back));
        EXPECT_EQ(report(inputs, "m"), "report " + P("m") + ": the same file as " + role + " " + P("m") + destroys);
        EXPECT_EQ(Get(P("hl")), "through the link");

        // Written back over the name it was read from while another name keeps it: that other name
        // leads to the file read from m.
        fs::create_hard_link(P("m"), P("hl2"));
        kvhost::WriteFileAtomically(P("m"), "once more", inputs.Guard(c.what, P("m"), c.back));
        EXPECT_EQ(Get(P("hl2")), "again");
        EXPECT_EQ(report(inputs, "hl2"), "report " + P("hl2") + ": the same file as " + role + " read from " + P("m") +
                                             " before " + c.what + " replaced that path" + destroys);
        EXPECT_EQ(report(inputs, "m"), "report " + P("m") + ": the same file as " + role + " " + P("m") + destroys);
        EXPECT_EQ(Names(), (std::vector<std::string>{"hl", "hl2", "m"}));
    }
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
