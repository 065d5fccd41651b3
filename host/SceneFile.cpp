#include "host/SceneFile.h"

#include "host/AtomicWrite.h"
#include "host/EchoText.h"
#include "host/HostError.h"
#include "sdk/SaveLoad.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace kvhost {

namespace {

constexpr std::size_t kMagicSize = sizeof kSceneMagic;  // with the NUL

[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
    throw HostError(HostError::BadInput, EchoSubject(path) + ": " + what);
}

std::string Hex4(unsigned v) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) s += digits[(v >> shift) & 0xF];
    return s;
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

// Reads fields off the file's bytes; running out names what was being read.
class Cursor {
public:
    Cursor(const std::string& path, const std::string& bytes) : path_(path), bytes_(bytes) {}
    std::size_t Left() const { return bytes_.size() - pos_; }
    void Need(std::size_t n, const std::string& what) const {
        if (Left() < n)
            Refuse(path_, "ends early in " + what + " (at byte " + std::to_string(pos_) + ", " + std::to_string(n) +
                              " needed, " + std::to_string(Left()) + " left)");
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

private:
    std::uint32_t Byte(std::size_t i) const { return static_cast<unsigned char>(bytes_[pos_ + i]); }
    const std::string& path_;
    const std::string& bytes_;
    std::size_t pos_ = 0;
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
        // Refused as --set refuses it: a value the evaluation cannot use.
        if (!std::isfinite(v.f))
            Refuse(path, param + ": the value " + std::string(std::isnan(v.f) ? "nan" : v.f > 0 ? "inf" : "-inf") +
                             " is not a finite number");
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

SceneContents ParseSceneFile(const std::string& path, const std::string& bytes, const ParamBlockDesc2& desc) {
    if (bytes.size() < kMagicSize || std::memcmp(bytes.data(), kSceneMagic, kMagicSize) != 0)
        Refuse(path, "not a Kelvane scene file (it does not start with \"KELVANE-SCENE\")");
    Cursor c(path, bytes);
    c.Bytes(kMagicSize, "the magic");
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
    if (c.Left() > 0) Refuse(path, "extra bytes after the modifier data (" + std::to_string(c.Left()) + ")");
    return scene;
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

void LoadSceneFile(const std::string& path, IParamBlock2& block, TimeValue t, ReferenceTarget& mod) {
    std::ifstream f(path, std::ios::binary);
    if (!f) Refuse(path, std::string("cannot open: ") + std::strerror(errno));
    std::ostringstream s;
    s << f.rdbuf();
    if (f.bad()) Refuse(path, "cannot read");
    ApplyScene(path, ParseSceneFile(path, s.str(), *block.GetDesc()), block, t, mod);
}

void SaveSceneFile(const std::string& path, IParamBlock2& block, TimeValue t, ReferenceMaker& mod) {
    WriteFileAtomically(path, BuildSceneFile(path, block, t, mod));
}

}  // namespace kvhost
