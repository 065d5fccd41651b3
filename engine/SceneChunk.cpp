// The modifier's scene chunk: picks and chains written as 0xFFE5, read back from 0xFFE5 and the
// two older forms. Fields are 32-bit little-endian; the layout is in docs/scene-format.md.
#include "engine/Kelvane.h"

#include "sdk/SaveLoad.h"

#include <bit>
#include <cstdint>
#include <memory>

namespace {

class ChunkWriter {
public:
    explicit ChunkWriter(ISave* s) : save_(s) {}
    bool ok() const { return ok_; }
    void U32(std::uint32_t v) {
        unsigned char b[4];
        Put(b, v);
        Write(b, 4);
    }
    void I32(int v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void Vec(const Point3& p) {
        unsigned char b[12];
        Put(b, std::bit_cast<std::uint32_t>(p.x));
        Put(b + 4, std::bit_cast<std::uint32_t>(p.y));
        Put(b + 8, std::bit_cast<std::uint32_t>(p.z));
        Write(b, 12);
    }

private:
    static void Put(unsigned char* b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    // After the first failure nothing more is written: the chunk is lost anyway.
    void Write(const unsigned char* b, ULONG n) {
        if (!ok_) return;
        ULONG written = 0;
        ok_ = save_->Write(b, n, &written) == IO_OK && written == n;
    }
    ISave* save_;
    bool ok_ = true;
};

class ChunkReader {
public:
    explicit ChunkReader(ILoad* l) : load_(l) {}
    bool U32(std::uint32_t& v) {
        unsigned char b[4];
        if (!Read(b, 4)) return false;
        v = Get(b);
        return true;
    }
    bool I32(int& v) {
        std::uint32_t u;
        if (!U32(u)) return false;
        v = static_cast<int>(u);
        return true;
    }
    bool F32(float& v) {
        std::uint32_t u;
        if (!U32(u)) return false;
        v = std::bit_cast<float>(u);
        return true;
    }
    bool Vec(Point3& p) {
        unsigned char b[12];
        if (!Read(b, 12)) return false;
        p = Point3(std::bit_cast<float>(Get(b)), std::bit_cast<float>(Get(b + 4)), std::bit_cast<float>(Get(b + 8)));
        return true;
    }

private:
    static std::uint32_t Get(const unsigned char* b) {
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    }
    bool Read(unsigned char* b, ULONG n) {
        ULONG got = 0;
        return load_->Read(b, n, &got) == IO_OK && got == n;
    }
    ILoad* load_;
};

// A count, then that many indices appended to list. The count only bounds the loop: the list grows
// as values arrive, so a huge count over a short chunk costs nothing.
bool ReadIndices(ChunkReader& r, std::vector<int>& list) {
    std::uint32_t n = 0;
    if (!r.U32(n)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        int v;
        if (!r.I32(v)) return false;
        list.push_back(v);
    }
    return true;
}

// One element record; the element is built only once every field has arrived.
bool ReadElement(ChunkReader& r, bool withFlags, std::unique_ptr<ChainElement>& out) {
    int face, edge, vertex, flags = 0;
    float angle;
    Point3 offset, scale;
    if (!r.I32(face) || !r.I32(edge) || !r.I32(vertex) || !r.F32(angle) || !r.Vec(offset) || !r.Vec(scale))
        return false;
    if (withFlags && !r.I32(flags)) return false;
    out = std::make_unique<ChainElement>(face);
    out->edge = edge;
    out->vertex = vertex;
    out->angle = angle;
    out->offset = offset;
    out->scale = scale;
    out->flags = flags;
    return true;
}

// The chain part of 0xFFE4/0xFFE5. A chain cut short keeps its complete elements and is appended.
bool ReadChains(ChunkReader& r, bool withFlags, ChainList& chains) {
    std::uint32_t k = 0;
    if (!r.U32(k)) return false;
    for (std::uint32_t c = 0; c < k; ++c) {
        std::uint32_t n = 0;
        if (!r.U32(n)) return false;
        auto chain = std::make_unique<Chain>();
        bool complete = true;
        for (std::uint32_t i = 0; i < n && complete; ++i) {
            std::unique_ptr<ChainElement> e;
            complete = ReadElement(r, withFlags, e);
            if (complete) chain->elements.push_back(e.release());
        }
        chains.Append(chain.release());
        if (!complete) return false;
    }
    return true;
}

}  // namespace

IOResult Kelvane::Save(ISave* isave) {
    isave->BeginChunk(CHUNK_PICKS_CHAINS);
    ChunkWriter w(isave);
    w.U32(static_cast<std::uint32_t>(pickedEdges.size()));
    for (int e : pickedEdges) w.I32(e);
    w.U32(static_cast<std::uint32_t>(pickedFaces.size()));
    for (int f : pickedFaces) w.I32(f);
    w.U32(static_cast<std::uint32_t>(chains.Count()));
    for (const Chain* c : chains.chains) {
        w.U32(static_cast<std::uint32_t>(c->Count()));
        for (const ChainElement* e : c->elements) {
            w.I32(e->face);
            w.I32(e->edge);
            w.I32(e->vertex);
            w.F32(e->angle);
            w.Vec(e->offset);
            w.Vec(e->scale);
            w.I32(e->flags);
        }
    }
    const bool ended = isave->EndChunk() == IO_OK;
    return w.ok() && ended ? IO_OK : IO_ERROR;
}

IOResult Kelvane::Load(ILoad* iload) {
    const USHORT id = iload->PeekNextChunkID();
    if (id != CHUNK_PICKS && id != CHUNK_PICKS_CHAINS_OLD && id != CHUNK_PICKS_CHAINS) return IO_OK;
    if (iload->OpenChunk() != IO_OK) return IO_ERROR;
    // Everything the form holds is replaced, even the parts a short chunk never reaches, so the
    // modifier ends up with exactly the chunk's complete prefix.
    pickedEdges.clear();
    pickedFaces.clear();
    const bool withChains = id != CHUNK_PICKS;
    if (withChains) chains.Clear();
    ChunkReader r(iload);
    bool ok = ReadIndices(r, pickedEdges) && ReadIndices(r, pickedFaces);
    if (ok && withChains) ok = ReadChains(r, id == CHUNK_PICKS_CHAINS, chains);
    // No chain is being edited after a load, including chains a picks-only chunk left in place.
    for (Chain* c : chains.chains) c->flags &= ~CHAIN_ACTIVE;
    const bool closed = iload->CloseChunk() == IO_OK;
    return ok && closed ? IO_OK : IO_ERROR;
}
