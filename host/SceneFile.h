// Scene files of the stand-alone host: the modifier's parameter values by id and type, then the
// data the modifier saves of its own (its chunks). Layout: docs/scene-format.md.
#pragma once
#include "host/AtomicWrite.h"
#include "sdk/ParamBlock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvhost {

// The first bytes of every scene file: this text and its terminating NUL (14 bytes).
inline constexpr char kSceneMagic[] = "KELVANE-SCENE";
inline constexpr std::uint32_t kSceneVersion = 1;
// The most bytes a scene file may have: a larger file, or a stream whose fields would run past it,
// is refused as too large.
inline constexpr std::uint64_t kMaxSceneBytes = std::uint64_t(2) << 30;

// Type bytes of the values.
enum SceneValueType : std::uint8_t { SCENE_FLOAT = 0, SCENE_INT = 1, SCENE_BOOL = 2, SCENE_STRING = 3 };

struct SceneValue {
    ParamID id = -1;
    SceneValueType type = SCENE_FLOAT;
    float f = 0.0f;      // SCENE_FLOAT
    int i = 0;           // SCENE_INT, SCENE_BOOL
    std::string s;       // SCENE_STRING
};

// A scene file read and checked, not yet applied.
struct SceneContents {
    std::vector<SceneValue> values;  // in file order, each id once
    std::string modifierData;        // a sequence of whole chunks as ISave frames them
};

// The bytes of a scene file for the block's values at t and the modifier's saved data. Throws
// HostError(BadInput, "<path>: ...") when the modifier's Save fails.
std::string BuildSceneFile(const std::string& path, IParamBlock2& block, TimeValue t, ReferenceMaker& mod);

// Checks bytes read from path completely against the block's descriptor: magic, version, every
// value's id (known, once), type (the parameter's own) and float value (finite, not subnormal),
// every length, the framing of the modifier's chunks, no trailing bytes. Throws
// HostError(BadInput, "<path>: <what is wrong>").
SceneContents ParseSceneFile(const std::string& path, const std::string& bytes, const ParamBlockDesc2& desc);

// Loads the modifier's data into a clone of the modifier first, so that data the modifier refuses
// (its Load answers IO_ERROR) or chain elements with fields that are not finite are reported
// before the block or the modifier changes; then sets every value into the block at t and loads
// the data into the modifier. Throws HostError(BadInput).
void ApplyScene(const std::string& path, const SceneContents& scene, IParamBlock2& block, TimeValue t,
                ReferenceTarget& mod);

// Reads path, parses it and applies it; nothing changes when it is refused. The file is read only
// as far as its fields ask: a wrong header is refused at its first bytes, whatever the file is (a
// device, a FIFO, an endless stream), and nothing past kMaxSceneBytes is read. With opened, it
// receives the file as it was opened, also when the file is then refused.
void LoadSceneFile(const std::string& path, IParamBlock2& block, TimeValue t, ReferenceTarget& mod,
                   FileId* opened = nullptr);
// Builds the file and writes it atomically through guard: a failure leaves no file or the previous one.
void SaveSceneFile(const std::string& path, IParamBlock2& block, TimeValue t, ReferenceMaker& mod,
                   OutputGuard guard);

}  // namespace kvhost
