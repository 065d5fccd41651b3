#include "host/SceneFile.h"

#include "host/AtomicWrite.h"
#include "host/EchoText.h"
#include "host/HostError.h"
#include "host/TextFileRead.h"
#include "sdk/SaveLoad.h"
#include "shell/KelvaneInterface.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace kvhost {

namespace {

constexpr std::size_t kMagicSize = sizeof kSceneMagic;  // with the NUL
constexpr const char* kMaxSceneText = "2 GiB, the most a scene file may hold";

[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
    throw HostError(HostError::BadInput, EchoSubject(path) + ": " + what);
}

std::string Hex4(unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
    return s;
}

// A float as a message shows it: nine significant digits give back the exact value.
std::string FloatText(float f, int digits = 9) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    return ClipText(buf);
}

// Refuses a chain element field that is not a finite number (the modifier's Load keeps any).
void CheckChainFields(const std::string& path, const IKelvane& kv) {
    const std::vector<KelvaneChainInfo> chains = kv.GetChains();
    for (std::size_t k = 0; k < chains.size(); ++k)
        for (std::size_t e = 0; e < chains[k].elements.size(); ++e) {
            const KelvaneElementInfo& el = chains[k].elements[e];
            const std::pair<const char*, float> fields[] = {
                {"angle", el.angle},     {"offset x", el.offset.x}, {"offset y", el.offset.y},
                {"offset z", el.offset.z}, {"scale x", el.scale.x},  {"scale y", el.scale.y},
                {"scale z", el.scale.z}};
            for (const auto& [name, value] : fields)
                if (!std::isfinite(value))
                    Refuse(path, "chain " + std::to_string(k) + ", element " + std::to_string(e) + " (face " +
                                     std::to_string(el.face) + "): the " + name + " " + FloatText(value) +
                                     " is not a finite number");
        }
}

const char* TypeName(SceneValueType t) {
    switch (t) {
    case SCENE_FLOAT: return "float";
    case SCENE_INT: return "int";
    case SCENE_BOOL: return "bool";
    case SCENE_STRING: return "string";
    }
    return "?";
}

// The type byte a parameter's values carry; false for a type scene files do not hold.
bool TypeOf(const ParamDef& p, SceneValueType& t) {
    switch (p.type) {
    case TYPE_FLOAT: t = SCENE_FLOAT; return true;
    case TYPE_INT: t = SCENE_INT; return true;
    case TYPE_BOOL: t = SCENE_BOOL; return true;
    case TYPE_STRING: t = SCENE_STRING; return true;
    }
    return false;
}

void PutU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads fields off the file's bytes: bytes in memory, or a file read only as far as its fields
// ask, so that an endless stream is refused at its header or its first field that cannot be.
// Running out names what was being read.
class Cursor {
public:
    Cursor(const std::string& path, std::string bytes) : path_(path), bytes_(std::move(bytes)), size_(bytes_.size()) {}
    // Reads fd; size is the file's size when it is a regular file, else unknown.
    Cursor(const std::string& path, int fd, std::optional<std::uint64_t> size) : path_(path), fd_(fd), size_(size) {}

    std::size_t Left() const { return bytes_.size() - pos_; }
    // Refuses bytes that are not the magic, as soon as the first of them arrives.
    void Magic() {
        while (true) {
            const std::size_t have = std::min(bytes_.size(), kMagicSize);
            if (std::memcmp(bytes_.data(), kSceneMagic, have) != 0 || (have < kMagicSize && !ReadMore(kMagicSize)))
                Refuse(path_, "not a Kelvane scene file (it does not start with \"KELVANE-SCENE\")");
            if (have == kMagicSize) break;
        }
        pos_ = kMagicSize;
    }
    void Need(std::size_t n, const std::string& what) {
        const auto early = [&](std::uint64_t left) {
            Refuse(path_, "ends early in " + what + " (at byte " + std::to_string(pos_) + ", " + std::to_string(n) +
                              " needed, " + std::to_string(left) + " left)");
        };
        // Fields that run past the largest file are refused before those bytes are read: a file
        // of known size ends early, a stream is too large.
        if (n > kMaxSceneBytes - std::min<std::uint64_t>(pos_, kMaxSceneBytes)) {
            if (size_) early(*size_ - std::min<std::uint64_t>(pos_, *size_));
            Refuse(path_, "too large: " + what + " at byte " + std::to_string(pos_) + " would take " +
                              std::to_string(n) + " bytes, past " + kMaxSceneText);
        }
        while (Left() < n && ReadMore(n - Left())) {
        }
        if (Left() < n) early(Left());
    }
    std::uint8_t U8(const std::string& what) {
        Need(1, what);
        return static_cast<std::uint8_t>(bytes_[pos_++]);
    }
    std::uint16_t U16(const std::string& what) {
        Need(2, what);
        const std::uint16_t v = static_cast<std::uint16_t>(Byte(0) | Byte(1) << 8);
        pos_ += 2;
        return v;
    }
    std::uint32_t U32(const std::string& what) {
        Need(4, what);
        const std::uint32_t v = Byte(0) | Byte(1) << 8 | Byte(2) << 16 | Byte(3) << 24;
        pos_ += 4;
        return v;
    }
    std::string Bytes(std::size_t n, const std::string& what) {
        Need(n, what);
        std::string s = bytes_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    // The bytes after the last field, counted (not kept) until the file would pass the largest
    // size; refused as too large past it.
    std::uint64_t Rest() {
        if (Left() == 0 && !ReadMore(1)) return 0;
        const std::uint64_t fields = pos_;
        std::uint64_t rest = Left();
        bytes_.clear();
        pos_ = 0;
        while (fields + rest <= kMaxSceneBytes && ReadMore(kReadPiece)) {
            rest += bytes_.size();
            bytes_.clear();
        }
        if (fields + rest > kMaxSceneBytes) Refuse(path_, std::string("too large (more than ") + kMaxSceneText + ")");
        return rest;
    }

private:
    static constexpr std::size_t kReadPiece = std::size_t(1) << 16;
    // Appends what the file gives (at least want bytes asked for, in pieces of at most 1 MiB);
    // false at its end.
    bool ReadMore(std::size_t want) {
        if (fd_ < 0) return false;
        const std::size_t ask = std::clamp(want, kReadPiece, std::size_t(1) << 20);
        const long got = ReadAppend(fd_, bytes_, ask);
        const int error = errno;
        if (got < 0) Refuse(path_, std::string("cannot read: ") + std::strerror(error));
        if (got == 0) fd_ = -1;
        return got > 0;
    }
    std::uint32_t Byte(std::size_t i) const { return static_cast<unsigned char>(bytes_[pos_ + i]); }
    const std::string& path_;
    std::string bytes_;
    std::size_t pos_ = 0;
    int fd_ = -1;  // -1 once the file has ended (or for bytes in memory)
    std::optional<std::uint64_t> size_;  // a regular file's size, or the bytes in memory
};

SceneValue ReadValue(Cursor& c, const std::string& path, const ParamBlockDesc2& desc, std::uint32_t index,
                     std::vector<ParamID>& seen) {
    const std::string where = "value " + std::to_string(index);
    SceneValue v;
    v.id = static_cast<ParamID>(c.U16(where));
    const std::string named = where + " (parameter id " + std::to_string(v.id) + ")";
    const ParamDef* def = desc.GetParamDef(v.id);
    if (!def) Refuse(path, named + ": unknown parameter id");
    const std::string param = "parameter " + std::to_string(v.id) + " \"" + def->int_name + "\"";
    for (ParamID s : seen)
        if (s == v.id) Refuse(path, param + " is given twice");
    seen.push_back(v.id);
    const std::uint8_t type = c.U8(named);
    SceneValueType expected = SCENE_FLOAT;
    if (!TypeOf(*def, expected)) Refuse(path, param + " has a type scene files do not hold");
    if (type > SCENE_STRING) Refuse(path, param + ": unknown value type " + std::to_string(type));
    v.type = static_cast<SceneValueType>(type);
    if (v.type != expected)
        Refuse(path, param + " is of type " + TypeName(expected) + ", the file gives a value of type " +
                         TypeName(v.type));
    switch (v.type) {
    case SCENE_FLOAT:
        v.f = std::bit_cast<float>(c.U32(named));
        // Refused as --set refuses them: values the evaluation cannot use. Values outside a
        // parameter's range are kept, as the modifier itself stores some (a Length of 1e-6).
        if (!std::isfinite(v.f)) Refuse(path, param + ": the value " + FloatText(v.f) + " is not a finite number");
        if (std::fpclassify(v.f) == FP_SUBNORMAL)
            Refuse(path, param + ": the value " + FloatText(v.f) + " is below the smallest float (" +
                             FloatText(FLT_MIN, 7) + ")");
        break;
    case SCENE_INT:
    case SCENE_BOOL: v.i = static_cast<int>(c.U32(named)); break;
    case SCENE_STRING: {
        const std::uint32_t n = c.U32(named);
        v.s = c.Bytes(n, named);  // checked against what is left before anything is allocated
        if (v.s.find('\0') != std::string::npos) Refuse(path, param + ": the text holds a NUL byte");
        break;
    }
    }
    return v;
}

// The modifier's data must be whole chunks, each within the data.
void CheckChunks(const std::string& path, const std::string& data) {
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::size_t left = data.size() - pos;
        if (left < kChunkHeaderSize)
            Refuse(path, "the modifier data ends early in a chunk header (" + std::to_string(left) + " of " +
                             std::to_string(kChunkHeaderSize) + " bytes)");
        const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[pos + i])); };
        const unsigned id = b(0) | b(1) << 8;
        const std::uint32_t length = b(2) | b(3) << 8 | b(4) << 16 | b(5) << 24;
        if (length > left - kChunkHeaderSize)
            Refuse(path, "the modifier data ends early in chunk " + Hex4(id) + " (" +
                             std::to_string(left - kChunkHeaderSize) + " of " + std::to_string(length) + " bytes)");
        pos += kChunkHeaderSize + length;
    }
}

// Deletes a clone made for a trial load, with the references it holds.
struct CloneDeleter {
    void operator()(ReferenceTarget* t) const {
        t->DeleteAllRefs();
        t->DeleteThis();
    }
};

}  // namespace

std::string BuildSceneFile(const std::string& path, IParamBlock2& block, TimeValue t, ReferenceMaker& mod) {
    std::string out(kSceneMagic, kMagicSize);
    PutU32(out, kSceneVersion);
    std::string values;
    std::uint32_t count = 0;
    for (const ParamDef& p : block.GetDesc()->Params()) {
        SceneValueType type;
        if (!TypeOf(p, type)) continue;
        PutU16(values, static_cast<std::uint16_t>(p.id));
        values += static_cast<char>(type);
        if (type == SCENE_FLOAT) {
            PutU32(values, std::bit_cast<std::uint32_t>(block.GetFloat(p.id, t)));
        } else if (type == SCENE_STRING) {
            const char* s = block.GetStr(p.id, t);
            const std::string text = s ? s : "";
            PutU32(values, static_cast<std::uint32_t>(text.size()));
            values += text;
        } else {
            PutU32(values, static_cast<std::uint32_t>(block.GetInt(p.id, t)));
        }
        ++count;
    }
    PutU32(out, count);
    out += values;

    MemorySave save;
    if (mod.Save(&save) != IO_OK) Refuse(path, "the modifier could not save its data");
    if (!save.Balanced()) Refuse(path, "the modifier left a chunk open while saving");
    if (save.Bytes().size() > 0xFFFFFFFFu) Refuse(path, "the modifier's data is too large");
    PutU32(out, static_cast<std::uint32_t>(save.Bytes().size()));
    out += save.Bytes();
    return out;
}

namespace {

SceneContents Parse(Cursor& c, const std::string& path, const ParamBlockDesc2& desc) {
    c.Magic();
    const std::uint32_t version = c.U32("the version");
    if (version != kSceneVersion)
        Refuse(path, "unknown version " + std::to_string(version) + " (this build reads version " +
                         std::to_string(kSceneVersion) + ")");
    SceneContents scene;
    const std::uint32_t count = c.U32("the value count");
    std::vector<ParamID> seen;
    for (std::uint32_t i = 0; i < count; ++i) scene.values.push_back(ReadValue(c, path, desc, i, seen));
    const std::uint32_t length = c.U32("the modifier data length");
    scene.modifierData = c.Bytes(length, "the modifier data");
    CheckChunks(path, scene.modifierData);
    if (const std::uint64_t rest = c.Rest(); rest > 0)
        Refuse(path, "extra bytes after the modifier data (" + std::to_string(rest) + ")");
    return scene;
}

}  // namespace

SceneContents ParseSceneFile(const std::string& path, const std::string& bytes, const ParamBlockDesc2& desc) {
    Cursor c(path, bytes);
    return Parse(c, path, desc);
}

void ApplyScene(const std::string& path, const SceneContents& scene, IParamBlock2& block, TimeValue t,
                ReferenceTarget& mod) {
    const auto load = [&](ReferenceMaker& target) {
        MemoryLoad in(scene.modifierData);
        return target.Load(&in);
    };
    RemapDir remap;
    std::unique_ptr<ReferenceTarget, CloneDeleter> trial(mod.Clone(remap));
    if (trial && load(*trial) != IO_OK) Refuse(path, "the modifier refused its data (a chunk ends early)");
    if (const IKelvane* kv = GetKelvaneInterface(trial.get())) CheckChainFields(path, *kv);
    trial.reset();

    for (const SceneValue& v : scene.values) {
        switch (v.type) {
        case SCENE_FLOAT: block.SetValue(v.id, t, v.f); break;
        case SCENE_INT:
        case SCENE_BOOL: block.SetValue(v.id, t, v.i); break;
        case SCENE_STRING: block.SetValue(v.id, t, v.s.c_str()); break;
        }
    }
    if (load(mod) != IO_OK) Refuse(path, "the modifier refused its data (a chunk ends early)");
    mod.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void LoadSceneFile(const std::string& path, IParamBlock2& block, TimeValue t, ReferenceTarget& mod, FileId* opened) {
    const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    const int fd = file.fd;
    if (fd < 0) Refuse(path, std::string("cannot open: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) Refuse(path, std::string("cannot read: ") + std::strerror(errno));
    if (opened) *opened = IdOf(st);
    if (S_ISDIR(st.st_mode)) Refuse(path, "cannot read: it is a folder, not a scene file");
    std::optional<std::uint64_t> size;
    if (S_ISREG(st.st_mode)) size = static_cast<std::uint64_t>(st.st_size);
    Cursor c(path, fd, size);
    c.Magic();  // a wrong header is refused before the size
    if (size && *size > kMaxSceneBytes)
        Refuse(path, "too large (" + std::to_string(*size) + " bytes, more than " + kMaxSceneText + ")");
    ApplyScene(path, Parse(c, path, *block.GetDesc()), block, t, mod);
}

void SaveSceneFile(const std::string& path, IParamBlock2& block, TimeValue t, ReferenceMaker& mod,
                   OutputGuard guard) {
    WriteFileAtomically(path, BuildSceneFile(path, block, t, mod), std::move(guard));
}

}  // namespace kvhost
