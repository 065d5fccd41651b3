// OBJ reading and rewriting, MTL materials and their images, and atomic file replacement.
#include "host/AtomicWrite.h"
#include "host/ObjFile.h"
#include "host/ObjMaterials.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kvhost::MeshFileError;
using kvhost::ObjDocument;
using kvhost::ReadObj;
using kvhost::WriteObj;

namespace {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    // Builds the folder from a template whose trailing XXXXXX mkdtemp replaces in place, which
    // needs the writable buffer std::string::data gives; a failure throws, so no test runs without
    // its folder.
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "kelvane-obj-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    // The error_code overload keeps the destructor from throwing when the folder or something in
    // it cannot be removed.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Joins a name onto the folder and returns a string, so nested names such as
    // "mats/tex/wood.png" give paths the tests compare directly with paths the reader reports.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // The names of the files in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
        // directory_iterator gives no order; sorting lets a test compare the whole listing and so
        // see that no temporary file was left beside an output.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path path_;
};

void WriteText(const std::string& path, const std::string& text) {
    // Missing parent folders are made first, so a case can write "mats/scene.mtl" in one call;
    // binary mode keeps CR, LF and NUL bytes exactly as given, which the line-end tests depend on.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Builds the long inputs that put a bad byte hundreds of thousands of lines into a file.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode and a byte iterator read every byte untranslated, so expected text with CR, NUL
    // or a byte-order mark compares exactly.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A valid w x h grey PNG: zlib stored blocks, so no compressor is needed.
std::string Png(std::uint32_t w, std::uint32_t h) {
    // Big-endian, the order PNG uses for chunk lengths, image sizes and CRCs.
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The bitwise, table-free CRC-32 that PNG puts after each chunk; (0u - (c & 1u)) is all ones
    // only when the low bit is set, so the polynomial is XORed in only then.
    auto crc = [](const std::string& s) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : s) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // Length of the data, four-byte type, data, then the CRC over type and data but not the
    // length.
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    std::string raw;
    // Each row is a filter byte followed by w one-byte grey samples, so raw holds h * (w + 1)
    // bytes; Png(3, 2) gives 8.
    for (std::uint32_t y = 0; y < h; ++y) {
        raw += '\0';  // filter: none
        raw.append(w, '\x80');
    }
    // z starts with the two-byte zlib stream header; stored blocks follow, each at most 65535
    // bytes because its length field has 16 bits.
    std::string z = "\x78\x01";
    std::size_t pos = 0;
    // The do-while emits at least one block, also when raw is empty. For Png(70000, 1), raw has
    // 70001 bytes: a first block of 65535 and a final one of 4466.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        // The header byte is 1 only on the block that reaches the end of raw, marking it final;
        // its other bits stay 0, the stored block type.
        z += char(pos + n == raw.size() ? 1 : 0);
        // LEN and then its ones' complement NLEN, each two bytes little-endian, as deflate stored
        // blocks require.
        z += {char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)};
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // The zlib trailer is the Adler-32 of the uncompressed bytes: two running sums modulo 65521,
    // packed with b high and a low, big-endian.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    z += be32((b << 16) | a);
    // IHDR data is width, height, bit depth 8, colour type 0 (grey) and zero compression, filter
    // and interlace methods; the length 5 is given because the literal holds NULs.
    const std::string ihdr = be32(w) + be32(h) + std::string("\x08\x00\x00\x00\x00", 5);
    // Signature, IHDR, one IDAT carrying the whole zlib stream, and an empty IEND.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
}


// The coordinates of every corner of every face of a channel, in face and corner order.
std::vector<UVVert> CornerCoords(const MNMesh& mesh, int channel) {
    // One value per corner makes two meshes compare equal when their corners carry the same
    // coordinates, however map vertices are shared or numbered; the writer merges equal values, so
    // map indices could not be compared after a round trip.
    std::vector<UVVert> out;
    const MNMap& map = mesh.m[channel];
    for (const MNMapFace& mf : map.f)
        for (int t : mf.tv) out.push_back(map.v[t]);
    return out;
}

// Gives every corner of every face a map vertex of its own on channel 1, with value fn(face, corner).
void SetCoords(MNMesh& mesh, const std::function<UVVert(int, int)>& fn) {
    MNMap& map = mesh.m[1];
    // Clearing first makes map vertex numbers start at 0 and run corner by corner: in a quad
    // followed by a triangle, the triangle's corners get 4, 5 and 6.
    map.ClearAndFree();
    map.f.resize(mesh.FNum());
    for (int i = 0; i < mesh.FNum(); ++i) {
        // Each map face takes its geometry face's degree; the writer refuses a channel whose face
        // degree differs, as the wrong-degree case shows.
        map.f[i].deg = mesh.f[i].deg;
        for (int c = 0; c < mesh.f[i].deg; ++c) map.f[i].tv.push_back(map.NewVert(fn(i, c)));
    }
}

// One input holds lines the writer must keep untouched: a comment, mtllib, o, a vertex with a w
// value, one with six numbers, doubled spaces and a tab between corners, a trailing comment, an
// unknown statement, an l line, a face without texture indices and one with relative indices.
const char* const kRoundTripInput =
    "# two faces, written by hand\n"
    "mtllib parts.mtl\n"
    "o part\n"
    "v 0 0 0\n"
    "v 1 0 0\n"
    "v 1 1 0\n"
    "v 0 1 0\n"
    "v 2 0 0\n"
    "v 2.5 0.5 0 1.0\n"
    "v 2 1 0 0.2 0.3 0.4\n"
    "vn 0 0 1\n"
    "vt 0 0\n"
    "vt 1 0\n"
    "vt 1 1\n"
    "vt 0 1\n"
    "g left\n"
    "usemtl red\n"
    "s 1\n"
    "f  1/1/1\t2/2/1 3/3/1 4/4/1  # quad\n"
    "custom-tag 7\n"
    "g right\n"
    "usemtl blue\n"
    "s off\n"
    "f 2//1 5//1 6//1 7//1 3//1\n"
    "l 1 2\n"
    "f 4/-3 3/-2 7/-1\n";

}  // namespace

TEST(ObjRead, BuildsMeshChannelGroupsAndMaterials) {
    TempDir dir;
    const std::string in = dir / "in.obj";
    WriteText(in, kRoundTripInput);
    const ObjDocument doc = ReadObj(in);
    const MNMesh& mesh = doc.mesh;
    ASSERT_EQ(mesh.VNum(), 7);
    ASSERT_EQ(mesh.FNum(), 3);
    // OBJ indices start at 1, so "f 2//1 5//1 6//1 7//1 3//1" becomes vertices 1, 4, 5, 6, 2, and
    // the last face's "4 3 7" becomes 3, 2, 6.
    EXPECT_EQ(mesh.f[1].vtx, (std::vector<int>{1, 4, 5, 6, 2}));
    EXPECT_EQ(mesh.f[2].vtx, (std::vector<int>{3, 2, 6}));
    EXPECT_EQ(mesh.P(5), Point3(2.5f, 0.5f, 0.0f));  // a w value is not read

    // Channel 0 exists but stays empty; the vt data goes to channel 1.
    ASSERT_EQ(mesh.MNum(), 2);
    EXPECT_EQ(mesh.m[0].FNum(), 0);
    const MNMap& map = mesh.m[1];
    ASSERT_EQ(map.VNum(), 5);  // four vt lines, then the (0, 0, 0) of the face without vt
    EXPECT_EQ(map.v[4], Point3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(map.FNum(), 3);
    EXPECT_EQ(map.f[0].tv, (std::vector<int>{0, 1, 2, 3}));
    // The five-corner face had no vt indices, so all its corners share map vertex 4, the one added
    // for it.
    EXPECT_EQ(map.f[1].tv, (std::vector<int>(5, 4)));
    EXPECT_EQ(map.f[1].deg, 5);
    // With four vt lines before it, -3, -2 and -1 reach the second to fourth of them, map vertices
    // 1, 2 and 3.
    EXPECT_EQ(map.f[2].tv, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(mesh.MapHasData(1));

    // "s 1" sets bit 0; each face takes the last s and usemtl statements before it.
    EXPECT_EQ(mesh.f[0].smGroup, 1u);
    EXPECT_EQ(mesh.f[1].smGroup, 0u);
    EXPECT_EQ(mesh.f[2].smGroup, 0u);  // "s off" holds until the next "s"
    // Material ids follow the order in which usemtl names first appear: red 0, blue 1.
    EXPECT_EQ(mesh.f[0].material, 0);
    EXPECT_EQ(mesh.f[1].material, 1);
    EXPECT_EQ(mesh.f[2].material, 1);
    ASSERT_EQ(doc.materials.size(), 2u);
    EXPECT_EQ(doc.materials[0].name, "red");
    EXPECT_EQ(doc.materials[1].name, "blue");

    // These line numbers count from 0: the vt lines are the 12th to 15th lines of the text, so 11
    // to 14, and the first face, the 19th line, is 18.
    EXPECT_EQ(doc.vtLines, (std::vector<int>{11, 12, 13, 14}));
    ASSERT_EQ(doc.faces.size(), 3u);
    EXPECT_EQ(doc.faces[0].line, 18);
    EXPECT_EQ(doc.faces[0].corners[1].token, "2/2/1");
    // The offset counts bytes from the start of the line: "f", two spaces, "1/1/1" and a tab take
    // 9 bytes before "2/2/1".
    EXPECT_EQ(doc.faces[0].corners[1].offset, 9u);
}

TEST(ObjWrite, RewritesOnlyTexCoordsAndKeepsEveryOtherLine) {
    TempDir dir;
    const std::string in = dir / "in.obj", out = dir / "out.obj";
    WriteText(in, kRoundTripInput);
    const ObjDocument doc = ReadObj(in);
    MNMesh result = doc.mesh;
    // Face f's corner c gets (f + 0.125c, 0.5 + f), so every corner's value differs from the
    // others and twelve corners need twelve vt lines.
    SetCoords(result, [](int f, int c) { return UVVert(f + 0.125f * c, 0.5f + f, 0.0f); });
    WriteObj(doc, result, 1, out, {});

    // The twelve new vt lines take the place of the four old ones; the first face keeps its text
    // byte for byte because its indices are again 1 to 4, the second gains 5 to 9 between its
    // slashes, and the last face's relative indices become the absolute 10 to 12.
    const std::string expected =
        "# two faces, written by hand\n"
        "mtllib parts.mtl\n"
        "o part\n"
        "v 0 0 0\n"
        "v 1 0 0\n"
        "v 1 1 0\n"
        "v 0 1 0\n"
        "v 2 0 0\n"
        "v 2.5 0.5 0 1.0\n"
        "v 2 1 0 0.2 0.3 0.4\n"
        "vn 0 0 1\n"
        "vt 0 0.5\nvt 0.125 0.5\nvt 0.25 0.5\nvt 0.375 0.5\n"
        "vt 1 1.5\nvt 1.125 1.5\nvt 1.25 1.5\nvt 1.375 1.5\nvt 1.5 1.5\n"
        "vt 2 2.5\nvt 2.125 2.5\nvt 2.25 2.5\n"
        "g left\n"
        "usemtl red\n"
        "s 1\n"
        "f  1/1/1\t2/2/1 3/3/1 4/4/1  # quad\n"
        "custom-tag 7\n"
        "g right\n"
        "usemtl blue\n"
        "s off\n"
        "f 2/5/1 5/6/1 6/7/1 7/8/1 3/9/1\n"
        "l 1 2\n"
        "f 4/10 3/11 7/12\n";
    EXPECT_EQ(ReadText(out), expected);

    // Read back, the file carries the new coordinates corner by corner, and nothing else changed.
    const ObjDocument back = ReadObj(out);
    // Compared per corner, since the file's vt numbering need not match the map vertex numbering
    // in result.
    EXPECT_EQ(CornerCoords(back.mesh, 1), CornerCoords(result, 1));
    ASSERT_EQ(back.mesh.FNum(), result.FNum());
    for (int i = 0; i < result.FNum(); ++i) {
        EXPECT_EQ(back.mesh.f[i].vtx, result.f[i].vtx);
        EXPECT_EQ(back.mesh.f[i].smGroup, result.f[i].smGroup);
        EXPECT_EQ(back.mesh.f[i].material, result.f[i].material);
    }
}

TEST(ObjWrite, WritesEachDistinctValueOnceInOrderOfFirstUse) {
    TempDir dir;
    const std::string in = dir / "in.obj", out = dir / "out.obj";
    WriteText(in, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nf 1 2 3 4\nf 2 5 3\n");
    const ObjDocument doc = ReadObj(in);
    MNMesh result = doc.mesh;
    // Corners of both faces at the same vertex get equal values from separate map vertices;
    // -0 counts as 0, a nonzero w is written, and 0.1f is written as the shortest text that reads
    // back as the same float.
    const UVVert uv[5] = {{0.1f, 0.0f, 0.0f}, {1.0f, -0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                          {0.25f, 0.5f, 0.75f}};
    // Each corner takes the value of its geometry vertex, so corners of both faces at a shared
    // vertex get equal values in separate map vertices: face 0 holds map vertices 0 to 3, face 1
    // holds 4, 5 and 6.
    SetCoords(result, [&](int f, int c) { return uv[result.f[f].vtx[c]]; });
    result.m[1].v[4] = UVVert(1.0f, 0.0f, 0.0f);  // face 1's corner at vertex 1: +0 where face 0 has -0
    WriteObj(doc, result, 1, out, {});
    // Five distinct values give five vt lines in first-use order; face 1 reuses indices 2 and 3
    // instead of writing its equal values again.
    EXPECT_EQ(ReadText(out),
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\n"
              "vt 0.1 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.25 0.5 0.75\n"
              "f 1/1 2/2 3/3 4/4\nf 2/2 5/5 3/3\n");
    EXPECT_EQ(CornerCoords(ReadObj(out).mesh, 1), CornerCoords(result, 1));
}

TEST(ObjWrite, InputWithoutTexCoordsGetsThemJustBeforeTheFirstFace) {
    TempDir dir;
    const std::string in = dir / "in.obj", out = dir / "out.obj";
    WriteText(in, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\ng tri\nf 1//1 2//1 3//1\n# end\n");
    const ObjDocument doc = ReadObj(in);
    // Without vt lines the reader still creates channel 1, empty, and the mapper then fills it.
    EXPECT_EQ(doc.mesh.MNum(), 2);
    EXPECT_EQ(doc.mesh.m[1].FNum(), 0);
    EXPECT_EQ(doc.mesh.m[1].VNum(), 0);
    MNMesh result = doc.mesh;
    result.ApplyMapper(UVWMapper(), 1);
    WriteObj(doc, result, 1, out, {});
    // The new vt lines go after "g tri", just before the first f line; each corner gains a texture
    // index between its vertex and normal indices, and the comment line after the face is kept.
    EXPECT_EQ(ReadText(out),
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\ng tri\n"
              "vt 0.5 0.5\nvt 1 0.5\nvt 0.5 1\n"
              "f 1/1/1 2/2/1 3/3/1\n# end\n");
}

TEST(ObjWrite, LeavesOutDeadFaces) {
    TempDir dir;
    const std::string in = dir / "in.obj", out = dir / "out.obj";
    WriteText(in, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
    const ObjDocument doc = ReadObj(in);
    MNMesh result = doc.mesh;
    SetCoords(result, [](int f, int c) { return UVVert(float(f), float(c), 0.0f); });
    // Face 0 is marked dead, so neither it nor its coordinates are written: only face 1's values 1
    // 0, 1 1 and 1 2 appear, numbered from 1.
    result.f[0].SetFlag(MN_DEAD);
    WriteObj(doc, result, 1, out, {});
    EXPECT_EQ(ReadText(out), "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 1 0\nvt 1 1\nvt 1 2\nf 2/1 4/2 3/3\n");
}

TEST(ObjWrite, ChannelWithoutCoordinatesThrowsAndLeavesTheOutputAlone) {
    TempDir dir;
    const std::string in = dir / "in.obj", out = dir / "out.obj";
    WriteText(in, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
    const ObjDocument doc = ReadObj(in);
    struct Case {
        const char* name;
        int channel;
        std::function<void(MNMesh&)> change;
    };
    const Case cases[] = {
        {"empty channel 1", 1, [](MNMesh&) {}},
        {"channel 0", 0, [](MNMesh&) {}},
        {"channel past the last", 7, [](MNMesh&) {}},
        {"negative channel", -1, [](MNMesh&) {}},
        {"map face of the wrong degree", 1,
         [](MNMesh& m) {
             m.m[1].f[1].tv.pop_back();
             m.m[1].f[1].deg = 2;
         }},
        {"too few map faces", 1, [](MNMesh& m) { m.m[1].f.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(out, "old contents\n");
        MNMesh result = doc.mesh;
        // Cases on channel 1 other than the empty one get coordinates first, so each case fails
        // for its own reason only; the channel-number cases are left as read.
        if (c.channel == 1 && c.name != std::string("empty channel 1")) result.ApplyMapper(UVWMapper(), 1);
        c.change(result);
        try {
            WriteObj(doc, result, c.channel, out, {});
            ADD_FAILURE() << "no error";
        } catch (const MeshFileError& e) {
            EXPECT_EQ(e.file, out);
            EXPECT_EQ(e.line, 0);
            EXPECT_EQ(std::string(e.what()),
                      out + ": channel " + std::to_string(c.channel) + " holds no coordinates");
        }
        // The old output stays byte for byte, and the listing shows no temporary file was left
        // behind.
        EXPECT_EQ(ReadText(out), "old contents\n");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.obj", "out.obj"}));
    }
    // A map face that points past the channel's vertices is refused too.
    MNMesh result = doc.mesh;
    result.ApplyMapper(UVWMapper(), 1);
    // VNum() is one past the last valid index.
    result.m[1].f[0].tv[2] = result.m[1].VNum();
    EXPECT_THROW(WriteObj(doc, result, 1, out, {}), MeshFileError);
    EXPECT_EQ(ReadText(out), "old contents\n");
}

TEST(ObjWrite, OutputMayBeTheInput) {
    TempDir dir;
    const std::string in = dir / "in.obj";
    WriteText(in, kRoundTripInput);
    const ObjDocument doc = ReadObj(in);
    MNMesh result = doc.mesh;
    SetCoords(result, [](int f, int c) { return UVVert(0.5f * f, 0.25f * c, 0.0f); });
    // The output path is the file just read; it reads back with the new coordinates, and no other
    // file remains in the folder.
    WriteObj(doc, result, 1, in, {});
    EXPECT_EQ(CornerCoords(ReadObj(in).mesh, 1), CornerCoords(result, 1));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in.obj"}));
}

TEST(ObjRead, CrlfLineEndsAndTrailingWhitespace) {
    TempDir dir;
    const std::string in = dir / "in.obj", out = dir / "out.obj";
    const std::string text =
        "v 0 0 0  \r\nv 1 0 0\t\r\nv 0 1 0\r\nvt 0 0\r\nvt 1 0\r\nvt 0 1\r\ns 2 \r\nf 1/1 2/2 3/3 \r\n";
    WriteText(in, text);
    const ObjDocument doc = ReadObj(in);
    // Trailing whitespace before the CR LF stays part of the stored line; the line end does not.
    EXPECT_EQ(doc.lines[0], "v 0 0 0  ");
    EXPECT_EQ(doc.mesh.f[0].smGroup, 2u);
    EXPECT_EQ(CornerCoords(doc.mesh, 1), (std::vector<UVVert>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    WriteObj(doc, doc.mesh, 1, out, {});
    // Written with the coordinates it read, the text comes back byte for byte, CR LF ends and
    // trailing spaces included.
    EXPECT_EQ(ReadText(out), text);
}

TEST(ObjWrite, LineEndsAndByteOrderMarkSurviveARewrite) {
    // Each input is rewritten with its own coordinates (0.5 steps so that they print as written).
    struct Case {
        const char* name;
        std::string text, expected;
    };
    const Case cases[] = {
        {"CR alone", "v 0 0 0\rv 1 0 0\rv 0 1 0\rvt 0 0\rvt 1 0\rvt 0 1\rf 1/1 2/2 3/3\r",
         "v 0 0 0\rv 1 0 0\rv 0 1 0\rvt 0 0\rvt 1 0\rvt 0 1\rf 1/1 2/2 3/3\r"},
        {"mixed: each line keeps its end, vt lines take the first vt line's",
         "# a\r\nv 0 0 0\nv 1 0 0\rv 0 1 0\nvt 0 0\r\nvt 1 0\nvt 0 1\rf 1/1 2/2 3/3\r# b\n",
         "# a\r\nv 0 0 0\nv 1 0 0\rv 0 1 0\nvt 0 0\r\nvt 1 0\r\nvt 0 1\r\nf 1/1 2/2 3/3\r# b\n"},
        {"no vt: new lines take the first line's end", "# a\r\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "# a\r\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\r\nvt 1 0.5\r\nvt 0.5 1\r\nf 1/1 2/2 3/3\n"},
        {"last line without an end", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3",
         "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0.5 0.5\r\nvt 1 0.5\r\nvt 0.5 1\r\nf 1/1 2/2 3/3"},
        {"the last line, a vt line without an end, is replaced",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\nvt 0 0",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n"},
        {"byte-order mark", "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvt 1 0.5\nvt 0.5 1\nf 1/1 2/2 3/3\n"},
        {"8-bit names and comments", "# caf\xE9\nusemtl \xFF\xFE m\xE4\x80\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "# caf\xE9\nusemtl \xFF\xFE m\xE4\x80\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvt 1 0.5\nvt 0.5 1\n"
         "f 1/1 2/2 3/3\n"},
    };
    TempDir dir;
    const std::string in = dir / "in.obj", out = dir / "out.obj";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(in, c.text);
        const ObjDocument doc = ReadObj(in);
        ASSERT_EQ(doc.mesh.VNum(), 3);
        EXPECT_EQ(doc.mesh.P(0), Point3(0.0f, 0.0f, 0.0f));  // the first vertex is read after a mark
        EXPECT_EQ(doc.mesh.f[0].vtx, (std::vector<int>{0, 1, 2}));
        MNMesh result = doc.mesh;
        // Inputs with vt lines keep their own coordinates, multiples of 0.5; the others get the
        // mapper's values, which the expected texts show as 0.5 0.5, 1 0.5 and 0.5 1.
        if (!doc.mesh.MapHasData(1)) result.ApplyMapper(UVWMapper(), 1);
        WriteObj(doc, result, 1, out, {});
        EXPECT_EQ(ReadText(out), c.expected);
    }
}

TEST(ObjRead, WholeFilesThatAreNoMeshAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        std::string says;
    };
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    const Case cases[] = {
        {"empty", "", 0, "no faces: the file is empty"},
        {"only a byte-order mark", "\xEF\xBB\xBF", 0, "no faces: the file is empty"},
        {"vertices only", "v 0 0 0\nv 1 0 0\n", 0, "no faces: the file has no 'f' line"},
        {"a long token", std::string(1 << 20, 'x'), 0, "no faces: the file has no 'f' line"},
        {"an image", png, 2, "not an OBJ text file (it holds the byte 0x1A)"},
        {"a scene file", std::string("KELVANE-SCENE\0\1\0\0\0", 18), 1, "not an OBJ text file (it holds the byte 0x00)"},
        // The file is read while its lines are: a byte no text holds comes first, also megabytes
        // after a malformed line, or after a whole mesh.
        {"a malformed line, then a byte no text holds", "v 1 x 2\n" + Repeat("# comment\n", 300000) + "# \x01\n",
         300002, "not an OBJ text file (it holds the byte 0x01)"},
        {"a mesh, then a byte no text holds", "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + Repeat("f 1 2 3\n", 300000) + "\x7F",
         300004, "not an OBJ text file (it holds the byte 0x7F)"},
    };
    TempDir dir;
    const std::string in = dir / "in.obj";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(in, c.text);
        try {
            ReadObj(in);
            ADD_FAILURE() << "no error";
        } catch (const MeshFileError& e) {
            EXPECT_EQ(e.file, in);
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.message, c.says);
        }
    }
    // A file larger than the limit; an endless stream of NUL bytes is refused at its first byte.
    WriteText(in, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The four lines take 8 bytes each, 32 in all, so a limit of 32 reads the file and 31 refuses
    // it.
    EXPECT_EQ(ReadObj(in, 32).faces.size(), 1u);
    try {
        ReadObj(in, 31);
        ADD_FAILURE() << "no error";
    } catch (const MeshFileError& e) {
        EXPECT_EQ(e.message, "the file is too large (more than 31 bytes, the most an OBJ file may have here)");
    }
    try {
        ReadObj("/dev/zero");
        ADD_FAILURE() << "no error";
    } catch (const MeshFileError& e) {
        EXPECT_EQ(std::string(e.what()), "/dev/zero:1: not an OBJ text file (it holds the byte 0x00)");
    }
}

TEST(ObjRead, RelativeIndicesCountBackFromTheLine) {
    TempDir dir;
    const std::string in = dir / "in.obj";
    WriteText(in,
              "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\n"
              "f -3/-2/-1 -2/-1/-1 -1/1/1\n"
              "v 1 1 0\nvt 1 1\n"
              "f -3/-2 -1/-1 -2/-3\n");
    const ObjDocument doc = ReadObj(in);
    ASSERT_EQ(doc.mesh.FNum(), 2);
    // Relative indices count back from the data defined so far: with three v lines, -3, -2 and -1
    // are vertices 0, 1, 2; after the fourth, -3 is vertex 1 and -1 vertex 3.
    EXPECT_EQ(doc.mesh.f[0].vtx, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(doc.mesh.f[1].vtx, (std::vector<int>{1, 3, 2}));
    // Texture indices count back the same way and mix with absolute ones: with two vt lines, -2
    // and -1 give 0 and 1 and the absolute 1 gives 0; after a third, -2, -1, -3 give 1, 2, 0.
    EXPECT_EQ(doc.mesh.m[1].f[0].tv, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(doc.mesh.m[1].f[1].tv, (std::vector<int>{1, 2, 0}));
}

TEST(ObjRead, SmoothingGroupBits) {
    // Group n sets bit (n - 1) mod 32: 32 gives bit 31, 33 wraps to bit 0 and 64 to bit 31; off,
    // OFF and 0 clear every bit.
    const std::pair<const char*, DWORD> cases[] = {
        {"s 1", 1u}, {"s 2", 2u}, {"s 32", 1u << 31}, {"s 33", 1u}, {"s 64", 1u << 31},
        {"s off", 0u}, {"s OFF", 0u}, {"s 0", 0u},
    };
    TempDir dir;
    // One separate triangle per case, after one before any "s" line and one in group 5.
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // Each triangle brings its own three vertices and uses relative indices, so faces can be added
    // per case without counting vertices; "s 5" gives 1 << 4, and the first face, before any s
    // line, gets 0.
    std::string text = tri + "f -3 -2 -1\n" + tri + "s 5\nf -3 -2 -1\n";
    for (const auto& c : cases) text += tri + c.first + "\nf -3 -2 -1\n";
    const std::string in = dir / "in.obj";
    WriteText(in, text);
    const ObjDocument doc = ReadObj(in);
    ASSERT_EQ(doc.mesh.FNum(), 2 + static_cast<int>(std::size(cases)));
    EXPECT_EQ(doc.mesh.f[0].smGroup, 0u);
    EXPECT_EQ(doc.mesh.f[1].smGroup, 1u << 4);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(doc.mesh.f[i + 2].smGroup, cases[i].second) << cases[i].first;
}

TEST(ObjRead, BadInputNamesFileAndLine) {
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";  // lines 1-4
    const Case cases[] = {
        {"f 1 2\n", 5, "a face needs at least 3 corners, this one has 2"},
        {"f\n", 5, "a face needs at least 3 corners, this one has 0"},
        {"f 1 0 3\n", 5, "vertex index 0 is not valid"},
        {"f 1 2 5\n", 5, "vertex index 5 is out of range (4 vertices defined before this line)"},
        {"f 1 2 -5\n", 5, "vertex index -5 is out of range"},
        {"f 1 2 99999999999999999999\n", 5, "vertex index '99999999999999999999' is out of range"},
        {"vt 0 0\nf 1/1 2/2 3/2\n", 6, "texture vertex index 2 is out of range"},
        {"f 1//1 2//1 3//1\n", 5, "normal index 1 is out of range (0 normals"},
        {"f 1 2 1\n", 5, "the face uses vertex 1 twice"},
        {"f 1 2 3\nf 2 1 4\nf 1 2 4\n", 7, "the edge between vertices 1 and 2 is used by more than two faces"},
        {"f 1 x 3\n", 5, "malformed vertex index 'x'"},
        {"f 1/1/1/1 2 3\n", 5, "malformed corner '1/1/1/1'"},
        {"f 1/ 2 3\n", 5, "malformed corner '1/'"},
        {"f 1// 2 3\n", 5, "malformed corner '1//'"},
        {"vt 0 0\nf 1/1 2 3\n", 6, "some corners have texture vertices and some do not"},
        {"v 1 x 2\n", 5, "vertex: malformed number 'x'"},
        {"v 1 2\n", 5, "a vertex needs 3 coordinates, this one has 2"},
        {"v 1 2 3abc\n", 5, "malformed number '3abc'"},
        {"v nan 0 0\n", 5, "the number 'nan' is not a finite"},
        {"v 0 inf 0\n", 5, "the number 'inf' is not a finite"},
        {"v 1e39 0 0\n", 5, "the number '1e39' is not a finite"},
        {"v 1e400 0 0\n", 5, "the number '1e400' is out of range"},
        // Past the largest magnitude at which frames and views stay finite.
        {"v 1e20 0 0\n", 5, "coordinate 1e+20 is larger than 1e+18: the mapping works in single precision"},
        {"v 0 -1.0000001e18 0\n", 5, "coordinate -1.0000001e+18 is smaller than -1e+18: the mapping works"},
        {"v 0 0 +3e38\n", 5, "coordinate 3e+38 is larger than 1e+18"},
        {"v 0 0 1000000000000000000000000\n", 5, "coordinate 1e+24 is larger than 1e+18"},
        {"vt 0.5 q\n", 5, "texture vertex: malformed number 'q'"},
        {"vt\n", 5, "a texture vertex needs at least a u coordinate"},
        {"s on\n", 5, "malformed smoothing group 'on'"},
        {"s\n", 5, "a smoothing group needs a number or 'off'"},
        {"usemtl   \n", 5, "usemtl needs a material name"},
        // Vertex numbers are the file's own, also for a relative index.
        {"f 2 3 -3\n", 5, "the face uses vertex 2 twice"},
        // Bytes no text file holds, on the line they are on (CR alone ends a line too).
        {std::string("v 0 0 0\0\n", 10), 5, "not an OBJ text file (it holds the byte 0x00)"},
        {"# \x01\n", 5, "not an OBJ text file (it holds the byte 0x01)"},
        {"v 0 0 0\v\n", 5, "the byte 0x0B"},
        {"# ok\r# \x7F\n", 6, "the byte 0x7F"},
        {"# ok\r\n\x1B[0m\n", 6, "the byte 0x1B"},
    };
    TempDir dir;
    const std::string in = dir / "bad.obj";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteText(in, tri + c.text + "f 1 2 3\n");
        try {
            ReadObj(in);
            ADD_FAILURE() << "no error";
        } catch (const MeshFileError& e) {
            EXPECT_EQ(e.file, in);
            EXPECT_EQ(e.line, c.line);
            // The message need only contain the expected text, so a case may give its start or a
            // piece from its middle.
            EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
            EXPECT_EQ(std::string(e.what()), in + ":" + std::to_string(c.line) + ": " + e.message);
        }
    }
    for (const std::string& path : {dir / "missing.obj", dir / ""}) {
        try {
            ReadObj(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const MeshFileError& e) {
            EXPECT_EQ(e.line, 0);
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(ObjRead, DamagedFilesReadOrFailCleanly) {
    // A good file damaged at random (cut short, bytes replaced, pieces of OBJ or junk put in):
    // each reads, or is refused with a MeshFileError; one that reads also writes and reads back.
    const std::vector<std::string> pieces = {
        "v ", "vt ", "f ", "s ", "usemtl ", "mtllib ", "/", "//", "-", "0", "9", " ", "\n", "\r\n", "\r", "e99999",
        "nan", "99999999999999999999", std::string("\0", 1), "\xff\xfe", "f 1 2 3\n", "v 0 0 0\n", "vt 1 1\n",
    };
    TempDir dir;
    const std::string in = dir / "junk.obj", out = dir / "junk-out.obj";
    // The fixed seed makes the 300 damaged inputs the same on every run.
    std::mt19937 rng(7);
    int read = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text = kRoundTripInput;
        // One to three edits per round, each at a random place: cut the text there, replace one
        // byte, insert a piece, or erase up to 7 bytes.
        for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
            const std::size_t at = rng() % (text.size() + 1);
            switch (rng() % 4) {
            case 0: text.resize(at); break;
            // The cast turns the generator's value into any byte, including those the reader
            // refuses.
            case 1: if (at < text.size()) text[at] = static_cast<char>(rng()); break;
            case 2: text.insert(at, pieces[rng() % pieces.size()]); break;
            default: text.erase(at, rng() % 8); break;
            }
        }
        WriteText(in, text);
        try {
            const ObjDocument doc = ReadObj(in);
            ++read;
            MNMesh result = doc.mesh;
            // The mapper fills channel 1 whatever the damage left of the vt data, so the write
            // gets a complete channel.
            result.ApplyMapper(UVWMapper(), 1);
            WriteObj(doc, result, 1, out, {});
            const ObjDocument back = ReadObj(out);
            EXPECT_EQ(CornerCoords(back.mesh, 1), CornerCoords(result, 1)) << text;
        } catch (const MeshFileError&) {
            ++refused;
        }
    }
    // Both counts above 30 show the damage neither always breaks nor always spares the file, so
    // both paths are exercised.
    EXPECT_GT(read, 30);
    EXPECT_GT(refused, 30);
}

TEST(ObjMaterials, IdsInOrderOfFirstUseWithImagesFromTheMtlFolder) {
    TempDir dir;
    const std::string in = dir / "scene.obj";
    // The library lives in mats/, and map_Kd names tex/wood.png relative to that folder, not to
    // the OBJ's.
    WriteText(dir / "mats/scene.mtl",
              "newmtl wood\nKd 1 1 1\nmap_Kd tex/wood.png\n\nnewmtl plain\nKd 0.5 0.5 0.5\n");
    WriteText(dir / "mats/tex/wood.png", Png(3, 2));
    WriteText(in,
              "mtllib mats/scene.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 1 0\n"
              "f 1 2 3\nusemtl plain\nf 2 4 3\nusemtl wood\nf 2 5 4\nusemtl plain\nf 3 4 5\n"
              "usemtl ghost\nv 9 9 9\nf 1 3 6\n");
    const ObjDocument doc = ReadObj(in);
    EXPECT_EQ(doc.warnings, (std::vector<std::string>{in + ": material 'ghost' is not defined in any material library"}));
    ASSERT_EQ(doc.materials.size(), 3u);
    std::vector<int> ids;
    for (const MNFace& f : doc.mesh.f) ids.push_back(f.material);
    // The face before any usemtl shares id 0 with "plain", the first name used; "wood" is 1;
    // "ghost", used but defined nowhere, still gets id 2 along with its warning.
    EXPECT_EQ(ids, (std::vector<int>{0, 0, 1, 0, 2}));
    EXPECT_EQ(doc.materials[0].name, "plain");
    EXPECT_FALSE(doc.materials[0].hasImage);
    EXPECT_EQ(doc.materials[0].imagePath, "");
    EXPECT_EQ(doc.materials[1].name, "wood");
    EXPECT_EQ(doc.materials[1].imagePath, dir / "mats/tex/wood.png");
    EXPECT_TRUE(doc.materials[1].hasImage);
    EXPECT_EQ(doc.materials[1].width, 3);
    EXPECT_EQ(doc.materials[1].height, 2);
    EXPECT_EQ(doc.materials[2].name, "ghost");
    EXPECT_FALSE(doc.materials[2].hasImage);

    // With three materials the scene material is a multi-material whose sub-materials keep the id
    // order; a material without an image gets no diffuse map.
    const std::unique_ptr<Mtl> mtl = kvhost::BuildSceneMaterial(doc);
    ASSERT_NE(mtl, nullptr);
    EXPECT_EQ(mtl->ClassID(), MULTIMTL_CLASS_ID);
    ASSERT_EQ(mtl->NumSubMtls(), 3);
    EXPECT_EQ(mtl->GetSubMtl(0)->name, "plain");
    EXPECT_EQ(mtl->GetSubMtl(0)->GetSubTexmap(StdMtl::ID_DI), nullptr);
    Mtl* wood = mtl->GetSubMtl(1);
    EXPECT_EQ(wood->name, "wood");
    EXPECT_EQ(wood->ClassID(), STDMTL_CLASS_ID);
    auto* tex = dynamic_cast<BitmapTex*>(wood->GetSubTexmap(StdMtl::ID_DI));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->mapName, dir / "mats/tex/wood.png");
    // The bitmap is loaded from the PNG, so its size matches the 3 x 2 written.
    ASSERT_NE(tex->GetBitmap(0), nullptr);
    EXPECT_EQ(tex->GetBitmap(0)->Width(), 3);
    EXPECT_EQ(tex->GetBitmap(0)->Height(), 2);
}

TEST(ObjMaterials, OneMaterialIsStandardNoneIsNull) {
    TempDir dir;
    const std::string in = dir / "one.obj";
    WriteText(dir / "one.mtl", "newmtl only\nmap_Kd wide.png\n");
    // A width of 70000 exceeds 16 bits and makes the IDAT need two stored blocks.
    WriteText(dir / "wide.png", Png(70000, 1));
    WriteText(in, "mtllib one.mtl\nusemtl only\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const ObjDocument doc = ReadObj(in);
    EXPECT_TRUE(doc.warnings.empty());
    // The document keeps the width the file states; only the bitmap is clamped.
    EXPECT_EQ(doc.materials.at(0).width, 70000);
    const std::unique_ptr<Mtl> mtl = kvhost::BuildSceneMaterial(doc);
    ASSERT_NE(mtl, nullptr);
    // A single material is used directly as a standard material, not wrapped in a multi-material.
    EXPECT_EQ(mtl->ClassID(), STDMTL_CLASS_ID);
    EXPECT_EQ(mtl->name, "only");
    auto* tex = dynamic_cast<BitmapTex*>(mtl->GetSubTexmap(StdMtl::ID_DI));
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(tex->GetBitmap(0), nullptr);
    EXPECT_EQ(tex->GetBitmap(0)->Width(), 65535);  // clamped to 16 bits, not wrapped to 4464
    EXPECT_EQ(tex->GetBitmap(0)->Height(), 1);

    WriteText(in, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // Without mtllib and usemtl there is no material, and the result is null.
    EXPECT_EQ(kvhost::BuildSceneMaterial(ReadObj(in)), nullptr);
}

TEST(ObjMaterials, MissingOrBrokenFilesAreWarnings) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;  // writes what the case needs besides in.obj
        std::string warnedFile;                     // relative to the folder
        bool mapNamed;
    };
    const Case cases[] = {
        {"missing library", [](const TempDir&) {}, "lib.mtl", false},
        {"missing image", [](const TempDir& d) { WriteText(d / "lib.mtl", "newmtl m\nmap_Kd img.png\n"); }, "img.png",
         true},
        {"unreadable image",
         [](const TempDir& d) {
             WriteText(d / "lib.mtl", "newmtl m\nmap_Kd img.png\n");
             WriteText(d / "img.png", "not an image at all");
         },
         "img.png", true},
        {"library is a folder", [](const TempDir& d) { fs::create_directories(d / "lib.mtl"); }, "lib.mtl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so files made for one case cannot satisfy another.
        TempDir dir;
        c.make(dir);
        const std::string in = dir / "in.obj";
        WriteText(in, "mtllib lib.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        const ObjDocument doc = ReadObj(in);
        // Each problem gives one warning, starting with the path of the file at fault, and the
        // read still succeeds with the material defined by name only.
        ASSERT_EQ(doc.warnings.size(), 1u);
        EXPECT_EQ(doc.warnings[0].rfind(dir / c.warnedFile + ": ", 0), 0u) << doc.warnings[0];
        ASSERT_EQ(doc.materials.size(), 1u);
        EXPECT_EQ(doc.materials[0].name, "m");
        EXPECT_FALSE(doc.materials[0].hasImage);
        EXPECT_EQ(doc.mesh.f[0].material, 0);
        const std::unique_ptr<Mtl> mtl = kvhost::BuildSceneMaterial(doc);
        ASSERT_NE(mtl, nullptr);
        auto* tex = dynamic_cast<BitmapTex*>(mtl->GetSubTexmap(StdMtl::ID_DI));
        // A texture map is built only when the library names an image; it keeps the path although
        // the bitmap could not be loaded.
        EXPECT_EQ(tex != nullptr, c.mapNamed);
        if (tex) {
            EXPECT_EQ(tex->mapName, dir / c.warnedFile);
            EXPECT_EQ(tex->GetBitmap(0), nullptr);
        }
    }
}

TEST(ObjMaterials, EveryImageATextureStatementNamesIsSeenUsedOrNot) {
    TempDir dir;
    const std::string in = dir / "in.obj";
    // Each texture statement with its options, in a material the faces use and in one they do not;
    // the library sits in a folder of its own, which the names are relative to.
    const std::vector<std::pair<std::string, std::string>> statements = {
        {"map_Kd -s 1 1 1 -clamp on", "tex/kd.png"}, {"map_Ka", "ka.png"},
        {"map_Ks -o 0.5 0.5", "ks.png"},             {"map_Ns", "ns.png"},
        {"map_d -imfchan m", "d.png"},               {"bump -bm 0.5", "bump.png"},
        {"map_bump", "map bump.png"},                {"disp", "disp.png"},
        {"decal", "decal.png"},                      {"refl -type sphere", "refl.png"},
        {"norm", "norm.png"},                        {"map_Pr", "pr.png"},
        {"map_Pm", "pm.png"},                        {"map_Ps", "ps.png"},
        {"map_Ke -blendu off", "ke.png"},
    };
    // The used material's statement ends in CR LF and the others are indented with a trailing
    // space, so each name must be cut free of whitespace; "map bump.png" keeps its inner space.
    std::string mtl = "newmtl used\nKd 1 1 1\n" + statements[0].first + " " + statements[0].second + "\r\n";
    mtl += "newmtl unused\n";
    for (std::size_t i = 1; i < statements.size(); ++i) mtl += "  " + statements[i].first + " " + statements[i].second + " \n";
    // Named but no regular file: a FIFO (never opened, so nothing waits for a writer), a missing
    // file, a statement that names nothing, a comment.
    mtl += "map_Kd pipe.fifo\nmap_Ks missing.png\nmap_Ka -clamp on\n# map_Kd comment.png\n";
    WriteText(dir / "mats/lib.mtl", mtl);
    // Every named image exists but holds only the text "image", except tex/kd.png, written next as
    // a real PNG.
    for (const auto& [options, name] : statements) WriteText(dir / ("mats/" + name), "image");
    WriteText(dir / "mats/tex/kd.png", Png(4, 2));
    WriteText(dir / "mats/comment.png", "image");
    ASSERT_EQ(::mkfifo((dir / "mats/pipe.fifo").c_str(), 0600), 0);
    WriteText(in, "mtllib mats/lib.mtl\nusemtl used\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");

    const ObjDocument doc = ReadObj(in);
    // No warning arises from the unused material, which names a FIFO, a missing file and files
    // that are no images; the used material's image, the real PNG, loads.
    EXPECT_TRUE(doc.warnings.empty()) << doc.warnings[0];
    EXPECT_TRUE(doc.materials[0].hasImage);
    ASSERT_FALSE(doc.seen.empty());
    EXPECT_EQ(doc.seen[0].path, dir / "mats/lib.mtl");
    EXPECT_EQ(std::string(doc.seen[0].role), "the material library");
    std::vector<std::string> images, expected;
    // After the library in seen[0], every record is an image and a regular file; the loop keeps
    // each path's first appearance, so a repeated record does not change the list.
    for (std::size_t i = 1; i < doc.seen.size(); ++i) {
        EXPECT_EQ(std::string(doc.seen[i].role), "the image");
        EXPECT_EQ(doc.seen[i].id.kind, kvhost::FileId::Regular);
        if (std::find(images.begin(), images.end(), doc.seen[i].path) == images.end()) images.push_back(doc.seen[i].path);
    }
    for (const auto& [options, name] : statements) expected.push_back(dir / ("mats/" + name));
    // The list equals the fifteen statements' files in order, so the FIFO, the missing file, the
    // statement naming nothing and the commented name are not recorded.
    EXPECT_EQ(images, expected);
}

TEST(ObjMaterials, MtlTextIsReadUnderTheObjReadersRules) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;  // writes the library at the path given
        int line;                                       // of the fault; -1: read without one
        std::string says;
    };
    // The line is the MTL line holding the byte, 0 for the size fault; the sparse file is 64 MiB
    // plus one byte, 67108865, one over the 67108864 limit, while taking little disk.
    const Case cases[] = {
        {"a NUL byte", [](const std::string& p) { WriteText(p, std::string("newmtl m\nKd 1 1 1\nmap_Kd a\0b.png\n", 32)); },
         3, "not an MTL text file (it holds the byte 0x00)"},
        {"an escape byte after CR LF lines", [](const std::string& p) { WriteText(p, "newmtl m\r\nKd 1 1 1\r\n\x1B[0m\r\n"); },
         3, "not an MTL text file (it holds the byte 0x1B)"},
        {"more than 64 MiB (a sparse file)",
         [](const std::string& p) {
             WriteText(p, "newmtl m\n");
             fs::resize_file(p, (std::uintmax_t(64) << 20) + 1);
         },
         0, "the file is too large (more than 67108864 bytes, the most an MTL file may have here)"},
        {"TAB, FF and CR are text", [](const std::string& p) { WriteText(p, "newmtl m\r\n\f\r\nKd\t1 1 1\r"); }, -1, ""},
        // The mark is no part of the first statement: the material is defined.
        {"a byte-order mark", [](const std::string& p) { WriteText(p, "\xEF\xBB\xBFnewmtl m\nKd 1 1 1\n"); }, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir / "lib.mtl");
        const std::string in = dir / "in.obj";
        WriteText(in, "mtllib lib.mtl\nusemtl m\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        try {
            const ObjDocument doc = ReadObj(in);
            // A case expecting a fault fails here when the read succeeds.
            EXPECT_EQ(c.line, -1) << "no error";
            EXPECT_TRUE(doc.warnings.empty()) << doc.warnings[0];
        } catch (const MeshFileError& e) {
            // The error names the library, not the OBJ that refers to it.
            EXPECT_EQ(e.file, dir / "lib.mtl");
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.message, c.says);
        }
    }
}

TEST(ObjAtomicWrite, ReplacesTheFileOrFailsLeavingNothingBehind) {
    TempDir dir;
    const std::string path = dir / "f.txt";
    kvhost::WriteFileAtomically(path, "first", {});
    // The second content holds an embedded NUL and replaces the first whole; the listing shows no
    // temporary file beside f.txt.
    kvhost::WriteFileAtomically(path, std::string("second\0x", 8), {});
    EXPECT_EQ(ReadText(path), std::string("second\0x", 8));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f.txt"}));

    // The target is a folder: the rename fails and the temporary file goes away.
    fs::create_directories(dir / "sub");
    WriteText(dir / "sub/keep", "k");
    for (const std::string& bad : {dir / "sub", dir / "no-such-folder/f.txt"}) {
        try {
            kvhost::WriteFileAtomically(bad, "x", {});
            ADD_FAILURE() << "no error for " << bad;
        } catch (const MeshFileError& e) {
            EXPECT_EQ(e.file, bad);
            EXPECT_EQ(e.line, 0);
        }
    }
    // Only f.txt and sub remain, and sub's file is untouched, so the failed writes left no
    // temporary file and did not disturb the folder.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f.txt", "sub"}));
    EXPECT_EQ(ReadText(dir / "sub/keep"), "k");
}
