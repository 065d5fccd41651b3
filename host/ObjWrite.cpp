// Writing an OBJ file back: the input's bytes with new `vt` lines and the vt indices of the faces
// rewritten, everything else copied as it was.
#include "host/AtomicWrite.h"
#include "host/ObjFile.h"
#include "host/ObjTokens.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvhost {

namespace {

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
float Zero(float f) { return f == 0.0f ? 0.0f : f; }  // -0 as 0

// Numbers the distinct texture coordinates in order of first use, -0 counting as 0: an open
// addressing hash table over the values found so far.
class ValueNumbers {
public:
    // The 0-based number of p's value.
    int Number(const UVVert& p) {
        const UVVert q(Zero(p.x), Zero(p.y), Zero(p.z));
        if (2 * (values_.size() + 1) > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Hash(q) & mask;; i = (i + 1) & mask) {
            const int s = slots_[i];
            if (s < 0) {
                slots_[i] = static_cast<int>(values_.size());
                values_.push_back(q);
                return slots_[i];
            }
            const UVVert& v = values_[static_cast<std::size_t>(s)];
            if (Bits(v.x) == Bits(q.x) && Bits(v.y) == Bits(q.y) && Bits(v.z) == Bits(q.z)) return s;
        }
    }
    // The table entry where p's search begins (null while the table is empty): loading it a little
    // ahead of the search spares the wait for memory, the table being far larger than the caches.
    const int* Start(const UVVert& p) const {
        if (slots_.empty()) return nullptr;
        return &slots_[Hash(UVVert(Zero(p.x), Zero(p.y), Zero(p.z))) & (slots_.size() - 1)];
    }
    // Whether the table has outgrown the caches (searches then wait for memory).
    bool Large() const { return slots_.size() > (std::size_t(1) << 16); }
    // Whether number n is p's value.
    bool Holds(int n, const UVVert& p) const {
        const UVVert& v = values_[static_cast<std::size_t>(n)];
        return Bits(v.x) == Bits(Zero(p.x)) && Bits(v.y) == Bits(Zero(p.y)) && Bits(v.z) == Bits(Zero(p.z));
    }
    // The values in order of their numbers (with -0 written as 0); the table is emptied.
    std::vector<UVVert> TakeValues() {
        std::vector<int>().swap(slots_);
        return std::move(values_);
    }

private:
    static std::size_t Hash(const UVVert& q) {
        std::uint64_t h = Bits(q.x);
        h = h * 0x9E3779B97F4A7C15ull + Bits(q.y);
        h = h * 0xC2B2AE3D27D4EB4Full + Bits(q.z);
        h ^= h >> 31;
        h *= 0x165667B19E3779F9ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    void Grow() {
        slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), -1);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t k = 0; k < values_.size(); ++k) {
            std::size_t i = Hash(values_[k]) & mask;
            while (slots_[i] >= 0) i = (i + 1) & mask;
            slots_[i] = static_cast<int>(k);
        }
    }
    std::vector<int> slots_;  // index into values_, -1 when free
    std::vector<UVVert> values_;
};

// The text made in pieces: bytes gather in a buffer that goes to the sink whenever it is full.
class Chunks {
public:
    static constexpr std::size_t kSize = std::size_t(1) << 18;

    explicit Chunks(const ObjTextSink& sink) : sink_(sink), buffer_(new char[kSize]) {}
    void Put(std::string_view s) {
        if (s.size() > kSize - used_) {
            Flush();
            if (s.size() > kSize) {
                sink_(s);
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, s.data(), s.size());
        used_ += s.size();
    }
    // Where up to `bytes` (at most kSize) more bytes may be written; Wrote says how many were.
    char* Room(std::size_t bytes) {
        if (bytes > kSize - used_) Flush();
        return buffer_.get() + used_;
    }
    void Wrote(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    void Flush() {
        if (used_ > 0) sink_(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

private:
    const ObjTextSink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// The input's bytes for the writer, asked for front to back: the document's own copy, or, once
// that was released, the file read again a window at a time and checked to be unchanged.
class InputBytes {
public:
    static constexpr std::size_t kWindow = std::size_t(1) << 20;

    explicit InputBytes(const ObjDocument& doc)
        : text_(doc.lines.Text() ? *doc.lines.Text() : kNoText), path_(doc.path) {
        if (!text_.released) return;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) Changed();
        CheckStamp();
        window_.reset(new char[kWindow]);
        capacity_ = kWindow;
    }
    ~InputBytes() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;

    // The most bytes one Get hands back at once for a run of lines.
    std::size_t Piece() const { return text_.released ? kWindow : text_.size; }
    // Bytes [from, to) of the file, valid until the next call. Asked for front to back, the file is
    // read once.
    std::string_view Get(std::size_t from, std::size_t to) {
        if (!text_.released) return text_.View().substr(from, to - from);
        if (from < at_ || to > at_ + used_) Fill(from, to);
        return std::string_view(window_.get() + (from - at_), to - from);
    }
    // Whether the file is still the one that was read (a file read again may not have changed).
    void Finish() {
        if (text_.released) CheckStamp();
    }

private:
    [[noreturn]] void Changed() const {
        throw MeshFileError(path_, 0, "the file changed while it was being mapped (it is read again to write the "
                                      "output); nothing was written");
    }
    void CheckStamp() const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !(StampOf(st) == text_.stamp)) Changed();
    }
    // Makes the window hold [from, to), keeping what it holds of that already.
    void Fill(std::size_t from, std::size_t to) {
        std::size_t keep = 0;
        if (from >= at_ && from < at_ + used_) {
            keep = at_ + used_ - from;
            std::memmove(window_.get(), window_.get() + (from - at_), keep);
        }
        if (to - from > capacity_) {
            std::unique_ptr<char[]> grown(new char[to - from]);
            std::memcpy(grown.get(), window_.get(), keep);
            window_ = std::move(grown);
            capacity_ = to - from;
        }
        at_ = from;
        used_ = keep;
        while (at_ + used_ < to) {
            const ssize_t n = ::pread(fd_, window_.get() + used_, capacity_ - used_, static_cast<off_t>(at_ + used_));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Changed();
            used_ += static_cast<std::size_t>(n);
        }
    }

    static inline const ObjText kNoText{};
    const ObjText& text_;
    const std::string& path_;
    int fd_ = -1;
    std::unique_ptr<char[]> window_;
    std::size_t capacity_ = 0;
    std::size_t at_ = 0, used_ = 0;  // the window holds the file's bytes [at_, at_ + used_)
};

char* Copy(char* at, std::string_view s) {
    std::memcpy(at, s.data(), s.size());
    return at + s.size();
}

char* CopyEnd(char* at, ObjLineEnd end) {
    if (end == ObjLineEnd::CR || end == ObjLineEnd::CRLF) *at++ = '\r';
    if (end == ObjLineEnd::LF || end == ObjLineEnd::CRLF) *at++ = '\n';
    return at;
}

// "vt u v" (and " w" when w is not 0) in the shortest text that reads back as the same floats.
constexpr std::size_t kMaxTexVertexLine = 3 + 3 * 32 + 2 + 2;
char* CopyTexVertex(char* at, const UVVert& p, ObjLineEnd end) {
    at = Copy(at, "vt ");
    at = std::to_chars(at, at + 32, p.x).ptr;
    *at++ = ' ';
    at = std::to_chars(at, at + 32, p.y).ptr;
    if (p.z != 0.0f) {
        *at++ = ' ';
        at = std::to_chars(at, at + 32, p.z).ptr;
    }
    return CopyEnd(at, end);
}

// The vt lines of values, in order. Many of them are made by several threads at once, a block
// each, in rounds, so that only a few blocks of text are held at a time.
void PutTexVertices(Chunks& out, const std::vector<UVVert>& values, ObjLineEnd end) {
    constexpr std::size_t kBlock = std::size_t(1) << 15;
    static const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    if (values.size() < 2 * kBlock || threads < 2) {
        for (const UVVert& p : values) out.Wrote(CopyTexVertex(out.Room(kMaxTexVertexLine), p, end));
        return;
    }
    std::vector<std::unique_ptr<char[]>> texts(threads);
    for (auto& t : texts) t.reset(new char[kBlock * kMaxTexVertexLine]);
    std::vector<std::size_t> sizes(threads);
    for (std::size_t from = 0; from < values.size(); from += threads * kBlock) {
        auto make = [&](std::size_t k) {
            const std::size_t first = std::min(values.size(), from + k * kBlock);
            const std::size_t last = std::min(values.size(), first + kBlock);
            char* const begin = texts[k].get();
            char* at = begin;
            for (std::size_t v = first; v < last; ++v) at = CopyTexVertex(at, values[v], end);
            sizes[k] = static_cast<std::size_t>(at - begin);
        };
        std::vector<std::thread> helpers;
        for (std::size_t k = 1; k < threads; ++k) {
            try {
                helpers.emplace_back(make, k);
            } catch (const std::system_error&) {
                make(k);  // no thread to be had: made here instead
            }
        }
        make(0);
        for (std::thread& h : helpers) h.join();
        for (std::size_t k = 0; k < threads; ++k) out.Put(std::string_view(texts[k].get(), sizes[k]));
    }
}

}  // namespace

ObjRewrite PrepareObjText(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath) {
    auto fail = [&](const std::string& message) { throw MeshFileError(outPath, 0, message); };
    const int numFaces = static_cast<int>(doc.faces.size());
    if (result.FNum() != numFaces)
        fail("the mesh has " + std::to_string(result.FNum()) + " faces but " + doc.path + " has " +
             std::to_string(numFaces));
    const auto noData = [&] { throw ChannelWithoutCoordinates(outPath, channel); };
    const MNMap* map = result.M(channel);
    if (!map) noData();

    // The distinct coordinates the written faces use, numbered in order of first use, and the
    // number of each corner of each written face, face after face.
    ValueNumbers numbers;
    constexpr int kAhead = 8;
    std::vector<int> cornerNumbers;
    // The number last given at each mesh vertex: corners that meet at a vertex mostly share their
    // value, and this finds it without a search of the whole table.
    std::vector<int> numberAtVertex(static_cast<std::size_t>(result.VNum()), -1);
    std::size_t corners = 0;
    for (const MNFace& face : result.f)
        if (!face.GetFlag(MN_DEAD)) corners += static_cast<std::size_t>(std::max(face.deg, 0));
    cornerNumbers.reserve(corners);
    for (int i = 0; i < numFaces; ++i) {
        const MNFace& face = result.f[i];
        if (face.GetFlag(MN_DEAD)) continue;
        if (face.deg != doc.faces.Corners(static_cast<std::size_t>(i)))
            fail("face " + std::to_string(i) + " has " + std::to_string(face.deg) + " corners in the mesh but " +
                 std::to_string(doc.faces.Corners(static_cast<std::size_t>(i))) + " in " + doc.path);
        if (i >= map->FNum()) noData();
        // Memory is asked for ahead of its use, as the map vertices of a face may lie anywhere:
        // the coordinates of a face further ahead, and the searches of a face a few ahead when
        // the table is too large to stay in the caches (its coordinates were asked for before).
        if (i + 2 * kAhead < map->FNum())
            for (int t : map->f[i + 2 * kAhead].tv)
                if (t >= 0 && t < map->VNum()) __builtin_prefetch(&map->v[t]);
        if (numbers.Large() && i + kAhead < map->FNum())
            for (int t : map->f[i + kAhead].tv)
                if (t >= 0 && t < map->VNum())
                    if (const int* slot = numbers.Start(map->v[t])) __builtin_prefetch(slot);
        const MNMapFace& mf = map->f[i];
        if (mf.deg != face.deg || static_cast<int>(mf.tv.size()) != face.deg) noData();
        for (std::size_t c = 0; c < mf.tv.size(); ++c) {
            const int t = mf.tv[c];
            if (t < 0 || t >= map->VNum())
                fail("channel " + std::to_string(channel) + ": face " + std::to_string(i) + " uses map vertex " +
                     std::to_string(t) + ", which does not exist");
            const UVVert& p = map->v[t];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                throw NonFiniteCoordinates(i, channel);
            const int vertex = c < face.vtx.size() ? face.vtx[c] : -1;
            int* last =
                vertex >= 0 && vertex < result.VNum() ? &numberAtVertex[static_cast<std::size_t>(vertex)] : nullptr;
            const int number = last && *last >= 0 && numbers.Holds(*last, p) ? *last : numbers.Number(p);
            if (last) *last = number;
            cornerNumbers.push_back(number + 1);
        }
    }

    // Face lines come in file order; new vt lines go at the first vt line or first face, whichever
    // is first.
    const std::size_t numLines = doc.lines.size();
    std::size_t insertAt = numLines;
    for (int i = 0; i < numFaces; ++i) {
        const int li = doc.faces.Line(static_cast<std::size_t>(i));
        if (li < 0 || static_cast<std::size_t>(li) >= numLines || (i > 0 && li <= doc.faces.Line(i - 1)))
            fail("face " + std::to_string(i) + " names no line of " + doc.path);
        insertAt = std::min(insertAt, static_cast<std::size_t>(li));
    }
    std::vector<int> vtLines;
    vtLines.reserve(doc.vtLines.size());
    for (int li : doc.vtLines)
        if (li >= 0 && static_cast<std::size_t>(li) < numLines) vtLines.push_back(li);
    if (!std::is_sorted(vtLines.begin(), vtLines.end())) std::sort(vtLines.begin(), vtLines.end());
    if (!vtLines.empty()) insertAt = std::min(insertAt, static_cast<std::size_t>(vtLines.front()));

    // Each line keeps its own end; new vt lines take the end of the first vt line, else of the first
    // line (LF when that line has none, being the last).
    auto endOf = [&](std::size_t li) { return li < numLines ? doc.lines.End(li) : ObjLineEnd::LF; };
    ObjLineEnd newEnd = ObjLineEnd::None;
    if (!doc.vtLines.empty()) newEnd = endOf(static_cast<std::size_t>(doc.vtLines.front()));
    if (newEnd == ObjLineEnd::None && numLines > 0) newEnd = endOf(0);
    if (newEnd == ObjLineEnd::None) newEnd = ObjLineEnd::LF;

    ObjRewrite rewrite;
    rewrite.outPath = outPath;
    rewrite.values = numbers.TakeValues();
    rewrite.cornerNumbers = std::move(cornerNumbers);
    rewrite.vtLines = std::move(vtLines);
    rewrite.insertAt = insertAt;
    rewrite.newEnd = newEnd;
    return rewrite;
}

void WriteObjText(const ObjDocument& doc, const MNMesh& result, const ObjRewrite& rewrite, const ObjTextSink& sink) {
    auto fail = [&](const std::string& message) { throw MeshFileError(rewrite.outPath, 0, message); };
    const std::size_t numFaces = doc.faces.size(), numLines = doc.lines.size();
    if (static_cast<std::size_t>(result.FNum()) != numFaces) fail("the mesh is not the one the rewrite was made for");
    const std::vector<UVVert>& values = rewrite.values;
    const std::vector<int>& cornerNumbers = rewrite.cornerNumbers;
    const std::vector<int>& vtLines = rewrite.vtLines;
    const ObjText* text = doc.lines.Text();
    InputBytes input(doc);
    Chunks out(sink);
    if (doc.bom) out.Put("\xEF\xBB\xBF");

    // Lines that stay as they are are copied in runs, with their ends, straight from the input.
    std::size_t runFrom = 0, runTo = 0;  // the pending run: lines [runFrom, runTo)
    auto flush = [&] {
        if (runFrom < runTo) {
            const std::size_t from = text->start[runFrom];
            const std::size_t to = runTo < numLines ? text->start[runTo] : text->size;
            for (std::size_t at = from; at < to;) {
                const std::size_t piece = std::min(to - at, input.Piece());
                out.Put(input.Get(at, at + piece));
                at += piece;
            }
        }
        runFrom = runTo;
    };
    std::string longLine;  // a face line too long for the buffer is made here first
    std::size_t nextFace = 0, nextVt = 0, corner = 0;
    for (std::size_t li = 0; li <= numLines; ++li) {
        if (li == rewrite.insertAt) {
            flush();
            PutTexVertices(out, values, rewrite.newEnd);
        }
        if (li == numLines) break;
        const bool isFace = nextFace < numFaces && static_cast<std::size_t>(doc.faces.Line(nextFace)) == li;
        bool isVt = false;
        while (nextVt < vtLines.size() && static_cast<std::size_t>(vtLines[nextVt]) <= li)
            isVt |= static_cast<std::size_t>(vtLines[nextVt++]) == li;
        if (!isFace && !isVt) {
            runTo = li + 1;
            continue;
        }
        flush();
        runFrom = runTo = li + 1;
        if (!isFace) continue;
        const std::size_t fi = nextFace++;
        const MNFace& face = result.f[fi];
        if (face.GetFlag(MN_DEAD)) continue;
        // Only the corner tokens change; the text around them stays as written. A corner grows by
        // at most its number and a slash.
        const auto [lineFrom, lineTo] = doc.lines.Span(li);
        const std::string_view line = input.Get(lineFrom, lineTo);
        const std::size_t most = line.size() + 12 * static_cast<std::size_t>(face.deg) + 2;
        const bool inBuffer = most <= Chunks::kSize;
        if (!inBuffer) longLine.resize(most);
        char* const begin = inBuffer ? out.Room(most) : longLine.data();
        char* at = begin;
        std::size_t pos = 0;
        int written = 0;
        ObjTokenReader tokens(line);
        ObjToken t;
        tokens.Next(&t);  // the keyword
        while (tokens.Next(&t)) {
            ObjCornerParts parts;
            if (written >= face.deg || !SplitObjCorner(t.text, &parts))
                fail("face " + std::to_string(fi) + " does not match its line in " + doc.path);
            at = Copy(at, line.substr(pos, t.offset - pos));
            at = Copy(at, parts.v);
            *at++ = '/';
            if (corner >= cornerNumbers.size()) fail("face " + std::to_string(fi) + " has no numbers");
            at = std::to_chars(at, at + 11, cornerNumbers[corner++]).ptr;
            if (parts.hasVn) {
                *at++ = '/';
                at = Copy(at, parts.vn);
            }
            pos = t.offset + t.text.size();
            ++written;
        }
        if (written != face.deg) fail("face " + std::to_string(fi) + " does not match its line in " + doc.path);
        at = CopyEnd(Copy(at, line.substr(pos)), doc.lines.End(li));
        if (inBuffer) out.Wrote(at);
        else out.Put(std::string_view(begin, static_cast<std::size_t>(at - begin)));
    }
    flush();
    input.Finish();
    out.Flush();
}

std::string BuildObjText(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath) {
    std::string out;
    const ObjText* text = doc.lines.Text();
    out.reserve(text ? text->size + text->size / 2 : 0);
    const ObjRewrite rewrite = PrepareObjText(doc, result, channel, outPath);
    WriteObjText(doc, result, rewrite, [&out](std::string_view piece) { out.append(piece); });
    return out;
}

void WriteObj(const ObjDocument& doc, const MNMesh& result, int channel, const std::string& outPath,
              OutputGuard guard) {
    OutputFiles out;
    const ObjRewrite rewrite = PrepareObjText(doc, result, channel, outPath);
    out.Add(outPath, [&](const OutputFiles::Sink& sink) { WriteObjText(doc, result, rewrite, sink); },
            std::move(guard));
    out.Commit();
}

}  // namespace kvhost
