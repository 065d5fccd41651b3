// The modifier's scene chunk against byte fixtures written from the format, its round trip, the
// older forms, every truncation of a valid chunk, huge counts and failed writes; and the SDK's
// in-memory chunk streams underneath.
#include "engine/Kelvane.h"
#include "sdk/SaveLoad.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::ModPtr;

ModPtr NewMod() { return kvtest::NewModifier(); }

// Little-endian byte builders for the fixtures.
std::string U16(std::uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
// Packs the value little-endian, lowest byte first: 0x01020304 becomes the bytes 04 03 02 01.
std::string U32(std::uint32_t v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
// The cast to unsigned is modular, so a negative value goes out in two's complement: -1 becomes
// four 0xFF bytes.
std::string I32(int v) { return U32(static_cast<std::uint32_t>(v)); }
// Writes the float's raw IEEE bits, so a NaN payload, -0.0 and subnormals reach the fixture
// exactly as they are held.
std::string F32(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }
// Frames a payload as a 2-byte id plus a 4-byte payload length, so every chunk carries 6 header
// bytes before its payload.
std::string Chunk(std::uint16_t id, const std::string& payload) {
    return U16(id) + U32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// Returns a bare heap object; callers either hand it to a Chain or wrap it in a unique_ptr.
ChainElement* Element(int face, int edge, int vertex, float angle, Point3 offset, Point3 scale, int flags) {
    auto* e = new ChainElement(face);
    e->edge = edge;
    e->vertex = vertex;
    e->angle = angle;
    e->offset = offset;
    e->scale = scale;
    e->flags = flags;
    return e;
}

// Element record of the 0xFFE5 form (44 bytes); the 0xFFE4 form is the first 40.
std::string ElementRecord(int face, int edge, int vertex, float angle, Point3 o, Point3 s, int flags) {
    // Field order is face, edge, vertex, angle, offset xyz, scale xyz, flags: eleven 4-byte
    // fields. Cutting off the trailing flags leaves the 40-byte record.
    return I32(face) + I32(edge) + I32(vertex) + F32(angle) + F32(o.x) + F32(o.y) + F32(o.z) + F32(s.x) + F32(s.y) +
           F32(s.z) + I32(flags);
}

// Comparing bits rather than values makes a NaN equal to itself and tells -0.0 from 0.0.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void ExpectSameElement(const ChainElement& a, const ChainElement& b) {
    EXPECT_EQ(a.face, b.face);
    EXPECT_EQ(a.edge, b.edge);
    EXPECT_EQ(a.vertex, b.vertex);
    EXPECT_EQ(Bits(a.angle), Bits(b.angle));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Bits(a.offset[i]), Bits(b.offset[i])) << "offset " << i;
        EXPECT_EQ(Bits(a.scale[i]), Bits(b.scale[i])) << "scale " << i;
    }
    EXPECT_EQ(a.flags, b.flags);
}

// Uses EXPECT rather than ASSERT because the helper returns a value; a failed save still hands
// back whatever bytes were written.
std::string Saved(Kelvane& k) {
    MemorySave s;
    EXPECT_EQ(k.Save(&s), IO_OK);
    return s.Bytes();
}

IOResult LoadBytes(Kelvane& k, const std::string& bytes) {
    MemoryLoad in(bytes);
    return k.Load(&in);
}

// ---- The SDK's streams.

TEST(ChunkStream, SaveFramesNestedChunksAndPatchesLengths) {
    MemorySave s;
    s.BeginChunk(0x0102);
    ULONG n = 0;
    EXPECT_EQ(s.Write("ab", 2, &n), IO_OK);
    EXPECT_EQ(n, 2u);
    s.BeginChunk(0x0304);
    EXPECT_EQ(s.Write("xyz", 3, nullptr), IO_OK);
    EXPECT_EQ(s.EndChunk(), IO_OK);
    EXPECT_EQ(s.EndChunk(), IO_OK);
    // With both chunks closed, a third EndChunk has nothing to end and reports an error.
    EXPECT_EQ(s.EndChunk(), IO_ERROR);  // none open
    EXPECT_TRUE(s.Balanced());
    // The outer length counts its own 2 bytes plus the whole inner chunk (6 header bytes and 3
    // payload bytes), so it is 11.
    EXPECT_EQ(s.Bytes(), Chunk(0x0102, "ab" + Chunk(0x0304, "xyz")));

    MemorySave full;
    // The budget counts payload bytes only. "ab" fits in 3; "cd" writes just 'c' and reports 1;
    // "e" writes nothing. The chunk still closes, with length 3.
    full.FailWritesAfter(3);
    full.BeginChunk(1);
    EXPECT_EQ(full.Write("ab", 2, &n), IO_OK);
    EXPECT_EQ(full.Write("cd", 2, &n), IO_ERROR);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(full.Write("e", 1, &n), IO_ERROR);
    EXPECT_EQ(n, 0u);
    full.EndChunk();
    EXPECT_EQ(full.Bytes(), Chunk(1, "abc"));
}

TEST(ChunkStream, LoadNeverReadsPastTheOpenChunk) {
    // The outer payload is 4 bytes plus the nested chunk's 6 + 2, which is the 12 checked below.
    const std::string bytes = Chunk(0xFFE5, "abcd" + Chunk(7, "xy")) + Chunk(9, "");
    MemoryLoad in(bytes);
    char buf[16] = {};
    // Starts at 99 so the test can see that a refused read resets the count to 0.
    ULONG got = 99;
    EXPECT_EQ(in.CurChunkID(), 0);
    EXPECT_EQ(in.Read(buf, 1, &got), IO_ERROR);  // no chunk open
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(in.PeekNextChunkID(), 0xFFE5);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0xFFE5);
    EXPECT_EQ(in.CurChunkLength(), 12u);
    EXPECT_EQ(in.Read(buf, 4, &got), IO_OK);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(in.PeekNextChunkID(), 7);  // nested
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    // Asking for more than the open chunk holds copies the 2 bytes that are there, reports 2 and
    // returns an error.
    EXPECT_EQ(in.Read(buf, 16, &got), IO_ERROR);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(buf, 2), "xy");
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    // Peek gives 0 once the open chunk is used up, and opening then yields IO_END rather than an
    // error.
    EXPECT_EQ(in.PeekNextChunkID(), 0);  // the outer chunk has nothing left
    EXPECT_EQ(in.OpenChunk(), IO_END);
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    EXPECT_EQ(in.PeekNextChunkID(), 9);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    // An empty chunk opens, but any read from it fails.
    EXPECT_EQ(in.Read(buf, 1, &got), IO_ERROR);
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    EXPECT_EQ(in.CloseChunk(), IO_ERROR);
    EXPECT_EQ(in.OpenChunk(), IO_END);
    // After the last close, the stream has consumed every byte, including the trailing empty
    // chunk.
    EXPECT_EQ(in.Position(), bytes.size());
}

TEST(ChunkStream, LoadSkipsUnreadBytesAndClampsShortChunks) {
    // Closing skips what was not read.
    const std::string two = Chunk(1, "abcdef") + Chunk(2, "g");
    // Only one of six bytes is read. Closing skips the other five, so the next header is the one
    // peeked.
    MemoryLoad in(two);
    char buf[8];
    ULONG got = 0;
    in.OpenChunk();
    in.Read(buf, 1, &got);
    in.CloseChunk();
    EXPECT_EQ(in.PeekNextChunkID(), 2);

    // A length that runs past the data opens the bytes that are there.
    const std::string cut = U16(5) + U32(100) + "abc";
    MemoryLoad shortIn(cut);
    ASSERT_EQ(shortIn.OpenChunk(), IO_OK);
    EXPECT_EQ(shortIn.CurChunkLength(), 3u);
    EXPECT_EQ(shortIn.Read(buf, 8, &got), IO_ERROR);
    EXPECT_EQ(got, 3u);

    // Fewer bytes than a header: nothing to peek, and opening is an error.
    const std::string partial = U16(5) + "\x01";
    MemoryLoad partialIn(partial);
    EXPECT_EQ(partialIn.PeekNextChunkID(), 0);
    EXPECT_EQ(partialIn.OpenChunk(), IO_ERROR);
}

// ---- The modifier's chunk.

TEST(ChunkBytes, EmptyModifierWritesThreeZeroCounts) {
    ModPtr k = NewMod();
    // The three zero counts are the edge count, the face count and the chain count.
    EXPECT_EQ(Saved(*k), Chunk(0xFFE5, std::string(12, '\0')));
}

TEST(ChunkBytes, PicksAndAChainOfTwoAsTheFormatLaysThemOut) {
    ModPtr k = NewMod();
    // Payload order: edge count and edges, face count and faces, chain count, then for each chain
    // its element count and 44-byte records.
    k->pickedEdges = {3, -1};
    k->pickedFaces = {7};
    k->chains.Append(new Chain({Element(5, 6, 7, 0.5f, {1, 2, 3}, {4, 5, 6}, 0x10),
                                Element(8, -1, 9, -2.0f, {0, 0, 0}, {1, 1, 1}, 0x4 | 0x800)}));
    // The chain's flags are not part of the record, so this active bit leaves the bytes unchanged.
    k->chains.chains[0]->flags = CHAIN_ACTIVE;  // not stored
    const std::string bytes = Saved(*k);
    const std::string payload = U32(2) + I32(3) + I32(-1) + U32(1) + I32(7) + U32(1) + U32(2) +
                                ElementRecord(5, 6, 7, 0.5f, {1, 2, 3}, {4, 5, 6}, 0x10) +
                                ElementRecord(8, -1, 9, -2.0f, {0, 0, 0}, {1, 1, 1}, 0x804);
    EXPECT_EQ(bytes, Chunk(0xFFE5, payload));
    // 12 bytes of counts, plus 12 for two edges and one face, plus 92 for one element count (4)
    // and two records (88).
    EXPECT_EQ(payload.size(), 12u + 3 * 4 + 92);
    // The second element's fields at their offsets from the record start.
    const std::size_t second = 6 + 28 + 44;
    EXPECT_EQ(bytes.substr(second + 0, 4), I32(8));
    EXPECT_EQ(bytes.substr(second + 4, 4), I32(-1));
    EXPECT_EQ(bytes.substr(second + 8, 4), I32(9));
    EXPECT_EQ(bytes.substr(second + 12, 4), F32(-2.0f));
    EXPECT_EQ(bytes.substr(second + 16, 12), F32(0) + F32(0) + F32(0));
    EXPECT_EQ(bytes.substr(second + 28, 12), F32(1) + F32(1) + F32(1));
    EXPECT_EQ(bytes.substr(second + 40, 4), I32(0x804));
}

TEST(ChunkRoundTrip, RestoresEveryFieldAndNoChainIsActive) {
    const float nan = std::bit_cast<float>(0x7FC01234u);  // a quiet NaN with a payload
    ModPtr a = NewMod();
    a->pickedEdges = {0, -5, 2147483647, -2147483647 - 1};
    a->pickedFaces = {-1, 12};
    // Negative zero, a subnormal and an infinity, together with the NaN, show floats pass through
    // bit for bit.
    a->chains.Append(new Chain({Element(-3, -4, -5, nan, {-0.0f, 1e-40f, 3}, {-1, 0, INFINITY}, 0x2 | 0x1)}));
    a->chains.Append(new Chain());  // an empty chain stays one
    a->chains.Append(new Chain({Element(1, 2, 3, 1.25f, {1, 1, 1}, {2, 2, 2}, ~0x7FFF),
                                Element(4, 5, 6, -7.5f, {9, 8, 7}, {6, 5, 4}, 0x4000)}));
    a->chains.chains[2]->flags = CHAIN_ACTIVE;
    const std::string bytes = Saved(*a);

    // b starts with its own picks and a chain, so the comparisons below show the load replaces
    // state rather than appending.
    ModPtr b = NewMod();
    b->pickedEdges = {99};
    b->chains.Append(new Chain({Element(50, 0, 0, 0, {0, 0, 0}, {1, 1, 1}, 0)}));
    ASSERT_EQ(LoadBytes(*b, bytes), IO_OK);
    EXPECT_EQ(b->pickedEdges, a->pickedEdges);
    EXPECT_EQ(b->pickedFaces, a->pickedFaces);
    ASSERT_EQ(b->chains.Count(), 3);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(b->chains.chains[c]->flags & CHAIN_ACTIVE, 0);
        ASSERT_EQ(b->chains.chains[c]->Count(), a->chains.chains[c]->Count());
        for (int i = 0; i < a->chains.chains[c]->Count(); ++i)
            ExpectSameElement(*b->chains.chains[c]->elements[i], *a->chains.chains[c]->elements[i]);
    }
    // Saving the loaded modifier again gives the same bytes, active flag or not.
    EXPECT_EQ(Saved(*b), bytes);
}

TEST(ChunkOlderForms, PicksOnlyChunkKeepsTheChains) {
    ModPtr k = NewMod();
    k->pickedEdges = {1, 2, 3};
    k->pickedFaces = {4};
    k->chains.Append(new Chain({Element(2, 3, 4, 0.5f, {1, 0, 0}, {1, 1, 1}, 0x40)}));
    // The old picks-only form replaces the picks, keeps the existing chain and clears its active
    // bit.
    k->chains.Activate(0, CHAIN_ACTIVE);
    ASSERT_EQ(LoadBytes(*k, Chunk(0xFFE3, U32(1) + I32(-8) + U32(2) + I32(6) + I32(7))), IO_OK);
    EXPECT_EQ(k->pickedEdges, std::vector<int>({-8}));
    EXPECT_EQ(k->pickedFaces, std::vector<int>({6, 7}));
    ASSERT_EQ(k->chains.Count(), 1);
    ASSERT_EQ(k->chains.chains[0]->Count(), 1);
    EXPECT_EQ(k->chains.chains[0]->elements[0]->face, 2);
    EXPECT_EQ(k->chains.chains[0]->elements[0]->flags, 0x40);
    EXPECT_EQ(k->chains.chains[0]->flags & CHAIN_ACTIVE, 0);
}

TEST(ChunkOlderForms, OldChainChunkHasFortyByteRecordsAndNoFlags) {
    const std::string first = ElementRecord(1, 2, 3, 0.25f, {4, 5, 6}, {7, 8, 9}, 0).substr(0, 40);
    const std::string second = ElementRecord(-1, -2, -3, -0.5f, {-4, -5, -6}, {-7, -8, -9}, 0).substr(0, 40);
    ModPtr k = NewMod();
    k->chains.Append(new Chain({Element(0, 0, 0, 0, {0, 0, 0}, {1, 1, 1}, 0x10)}));
    // Payload: no edges, no faces, one chain of two 40-byte records. The flags read as 0, and the
    // earlier chain with flags 0x10 is replaced.
    ASSERT_EQ(LoadBytes(*k, Chunk(0xFFE4, U32(0) + U32(0) + U32(1) + U32(2) + first + second)), IO_OK);
    EXPECT_TRUE(k->pickedEdges.empty() && k->pickedFaces.empty());
    ASSERT_EQ(k->chains.Count(), 1);
    ASSERT_EQ(k->chains.chains[0]->Count(), 2);
    std::unique_ptr<ChainElement> e1(Element(1, 2, 3, 0.25f, {4, 5, 6}, {7, 8, 9}, 0));
    std::unique_ptr<ChainElement> e2(Element(-1, -2, -3, -0.5f, {-4, -5, -6}, {-7, -8, -9}, 0));
    ExpectSameElement(*k->chains.chains[0]->elements[0], *e1);
    ExpectSameElement(*k->chains.chains[0]->elements[1], *e2);
}

TEST(ChunkOlderForms, OtherChunksAndEmptyStreamsAreReadAsNothing) {
    // An unknown id, a foreign chunk, an empty stream and a lone 2-byte id without a length. Each
    // loads as IO_OK, reads no byte and keeps the earlier state.
    for (const std::string& bytes : {Chunk(0xFFE6, U32(1) + I32(5) + U32(0) + U32(0)), Chunk(0x1234, ""),
                                     std::string(), std::string("\xE5\xFF", 2)}) {
        ModPtr k = NewMod();
        k->pickedEdges = {4};
        k->chains.Append(new Chain());
        MemoryLoad in(bytes);
        EXPECT_EQ(k->Load(&in), IO_OK);
        EXPECT_EQ(in.Position(), 0u);
        EXPECT_EQ(k->pickedEdges, std::vector<int>({4}));
        EXPECT_EQ(k->chains.Count(), 1);
    }
}

// Cutting a valid chunk anywhere keeps exactly the records that end at or before the cut. The
// table lists where each record of the payload ends.
TEST(ChunkTruncation, EveryCutKeepsTheCompletePrefixAndReportsAnError) {
    const Point3 o{1, 2, 3}, s{4, 5, 6};
    const std::string payload = U32(2) + I32(10) + I32(11) + U32(1) + I32(20) + U32(2) + U32(2) +
                                ElementRecord(30, 1, 2, 0.5f, o, s, 0x10) + ElementRecord(31, 3, 4, 0.5f, o, s, 0x20) +
                                U32(1) + ElementRecord(32, 5, 6, 0.5f, o, s, 0x40);
    // 24 bytes of picks and counts, plus the first chain (4 + 88), plus the second (4 + 44), gives
    // 164.
    ASSERT_EQ(payload.size(), 164u);
    struct Expect {
        std::size_t edges, faces, chains, elemsFirst, elemsSecond;
    };
    const auto expected = [](std::size_t cut) {
        Expect e{};
        // The edge records end at byte 8 and byte 12, and the face record at byte 20.
        e.edges = (cut >= 8) + (cut >= 12);
        e.faces = cut >= 20;
        // The chain count ends at 24. The first chain appears once its count is complete at 28,
        // the second at 120.
        e.chains = (cut >= 28) + (cut >= 120);  // each chain once its element count is in
        // The first chain's records end at 72 and 116; the second chain's single record ends at
        // 164.
        e.elemsFirst = (cut >= 72) + (cut >= 116);
        e.elemsSecond = cut >= 164;
        return e;
    };
    // With the length left at 164, the header overstates the bytes present and the stream clamps
    // it, as in the short-chunk case above.
    for (bool honestLength : {true, false}) {
        for (std::size_t cut = 0; cut <= payload.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << (honestLength ? "" : ", length left at 164"));
            const std::string bytes = honestLength ? Chunk(0xFFE5, payload.substr(0, cut))
                                                   : (U16(0xFFE5) + U32(164) + payload.substr(0, cut));
            ModPtr k = NewMod();
            // Preset values show that even a failed load discards what the modifier held before.
            k->pickedEdges = {7, 7, 7};
            k->pickedFaces = {7};
            k->chains.Append(new Chain({Element(7, 0, 0, 0, o, s, 0)}));
            MemoryLoad in(bytes);
            EXPECT_EQ(k->Load(&in), cut == payload.size() ? IO_OK : IO_ERROR);
            // Whether or not it fails, the load leaves the stream past the whole chunk.
            EXPECT_EQ(in.Position(), bytes.size());
            const Expect e = expected(cut);
            const std::vector<int> allEdges{10, 11};
            EXPECT_EQ(k->pickedEdges, std::vector<int>(allEdges.begin(), allEdges.begin() + e.edges));
            EXPECT_EQ(k->pickedFaces, e.faces ? std::vector<int>{20} : std::vector<int>{});
            ASSERT_EQ(static_cast<std::size_t>(k->chains.Count()), e.chains);
            if (e.chains >= 1) {
                ASSERT_EQ(static_cast<std::size_t>(k->chains.chains[0]->Count()), e.elemsFirst);
                for (std::size_t i = 0; i < e.elemsFirst; ++i) {
                    EXPECT_EQ(k->chains.chains[0]->elements[i]->face, 30 + int(i));
                    // Flags 0x10 and 0x20 mark the first chain's two records in order.
                    EXPECT_EQ(k->chains.chains[0]->elements[i]->flags, 0x10 << i);
                }
            }
            if (e.chains == 2) {
                ASSERT_EQ(static_cast<std::size_t>(k->chains.chains[1]->Count()), e.elemsSecond);
                if (e.elemsSecond) { EXPECT_EQ(k->chains.chains[1]->elements[0]->face, 32); }
            }
        }
    }
}

// Counts far beyond the data: the load grows as records arrive and stops at the end.
TEST(ChunkTruncation, HugeCountsCostOnlyTheDataThatIsThere) {
    const std::uint32_t huge = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        std::string payload;
        std::size_t edges, chains, elements;
    };
    // Each count claims 0xFFFFFFFF items but only a few follow: two edges, one empty chain, or one
    // element.
    const Case cases[] = {
        {"edge count", U32(huge) + I32(1) + I32(2), 2, 0, 0},
        {"chain count", U32(0) + U32(0) + U32(huge) + U32(0), 0, 1, 0},
        {"element count", U32(0) + U32(0) + U32(1) + U32(huge) + ElementRecord(1, 2, 3, 0, {}, {}, 0), 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModPtr k = NewMod();
        // The data runs out long before any count is met, so each load ends in an error, keeping
        // only what arrived.
        ASSERT_EQ(LoadBytes(*k, Chunk(0xFFE5, c.payload)), IO_ERROR);
        EXPECT_EQ(k->pickedEdges.size(), c.edges);
        ASSERT_EQ(static_cast<std::size_t>(k->chains.Count()), c.chains);
        if (c.chains) { EXPECT_EQ(static_cast<std::size_t>(k->chains.chains[0]->Count()), c.elements); }
    }
}

TEST(ChunkSave, AFailedWriteIsReported) {
    ModPtr k = NewMod();
    k->pickedEdges = {1};
    k->chains.Append(new Chain({Element(1, 2, 3, 0, {0, 0, 0}, {1, 1, 1}, 0)}));
    // Taking away the 6 header bytes leaves a 64-byte payload: 4 + 4 for the edge, 4 for the
    // faces, 4 for the chains, 4 for the element count, and 44 for the record.
    const std::size_t full = Saved(*k).size() - 6;  // payload bytes
    // Budgets from 0 to 63 each run out somewhere inside the payload; only the full 64 lets the
    // save succeed.
    for (std::size_t budget : {std::size_t(0), std::size_t(2), std::size_t(8), std::size_t(30), full - 1, full}) {
        SCOPED_TRACE(budget);
        MemorySave s;
        s.FailWritesAfter(budget);
        EXPECT_EQ(k->Save(&s), budget == full ? IO_OK : IO_ERROR);
        // Even when a write fails partway, every chunk the save began is closed.
        EXPECT_TRUE(s.Balanced());
    }
}

}  // namespace
