#include "host/MapJob.h"

#include "host/HostError.h"
#include "host/ObjFile.h"
#include "host/ObjMaterials.h"
#include "host/ParamValues.h"
#include "host/Report.h"
#include "host/AtomicWrite.h"
#include "host/Scene.h"
#include "host/SceneFile.h"
#include "shell/KelvaneInterface.h"

#include <cerrno>
#include <cstdlib>

namespace kvhost {

namespace {

int LevelFromName(const std::string& level) {
    if (level == "object") return MNM_SL_OBJECT;
    if (level == "vertex") return MNM_SL_VERTEX;
    if (level == "edge") return MNM_SL_EDGE;
    if (level == "face") return MNM_SL_FACE;
    throw HostError(HostError::Usage, "--level " + level + ": expected object, vertex, edge or face");
}

// Selects the listed components; an index outside the mesh is a usage error.
template <class Components>
void Select(Components& items, const std::vector<int>& list, const char* option, const std::string& file) {
    for (int i : list) {
        if (i < 0 || i >= static_cast<int>(items.size()))
            throw HostError(HostError::Usage, std::string(option) + " " + std::to_string(i) + ": " + file + " has " +
                                                  std::to_string(items.size()) + " of them (indices start at 0)");
        items[i].SetFlag(MN_SEL);
    }
}

const std::pair<const char*, KelvaneRequest> kRequests[] = {
    {"image-aspect", KELVANE_REQUEST_IMAGE_ASPECT},
    {"fit-width", KELVANE_REQUEST_FIT_WIDTH},
    {"fit-height", KELVANE_REQUEST_FIT_HEIGHT},
    {"size-from-fit", KELVANE_REQUEST_SIZE_FROM_FIT},
};

KelvaneRequest RequestFromName(const std::string& name) {
    for (const auto& [n, r] : kRequests)
        if (name == n) return r;
    throw HostError(HostError::Usage,
                    "--request " + name + ": expected image-aspect, fit-width, fit-height or size-from-fit");
}

}  // namespace

const std::vector<std::string>& RequestNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& r : kRequests) n.emplace_back(r.first);
        return n;
    }();
    return names;
}

std::vector<int> ParseIndexList(const std::string& option, const std::string& text) {
    std::vector<int> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t comma = text.find(',', pos);
        const std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || errno == ERANGE || v < 0 || v > 0x7FFFFFFF)
            throw HostError(HostError::Usage, option + " " + text + ": \"" + item + "\" is not an index");
        out.push_back(static_cast<int>(v));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return out;
}

MapResult RunMap(const MapOptions& o) {
    const int level = LevelFromName(o.level);
    std::vector<KelvaneRequest> requests;
    for (const std::string& r : o.requests) requests.push_back(RequestFromName(r));
    if (o.channel && (*o.channel < 1 || *o.channel > 99))
        throw HostError(HostError::Usage, "--channel " + std::to_string(*o.channel) + ": expected 1 to 99");

    ObjDocument doc = ReadObj(o.input);
    MapResult result;
    result.warnings = doc.warnings;

    Scene scene(o.pluginPath.empty() ? PluginModule::DefaultPath() : o.pluginPath);
    MNMesh mesh = doc.mesh;
    mesh.selLevel = level;
    Select(mesh.f, o.selectFaces, "--select-faces", o.input);
    Select(mesh.e, o.selectEdges, "--select-edges", o.input);
    Select(mesh.v, o.selectVerts, "--select-verts", o.input);
    scene.SetMesh(std::move(mesh));
    scene.Node()->SetMtl(BuildSceneMaterial(doc));

    const TimeValue t = scene.Core().GetTime();
    IParamBlock2* block = scene.Block();
    if (!block) throw HostError(HostError::BadInput, "the modifier has no parameter block");
    if (!o.scenePath.empty()) LoadSceneFile(o.scenePath, *block, t, *scene.Mod());
    for (const auto& [name, value] : o.sets) SetParamFromText(*block, t, name, value);

    IKelvane* kv = GetKelvaneInterface(scene.Mod());
    if (!kv && (!o.pickEdges.empty() || !o.pickFaces.empty() || !requests.empty()))
        throw HostError(HostError::BadInput, "the plug-in does not publish the interface for picks and requests");
    if (kv) {
        if (!o.pickEdges.empty()) kv->AppendPickedEdges(o.pickEdges);
        if (!o.pickFaces.empty()) kv->AppendPickedFaces(o.pickFaces);
        for (KelvaneRequest r : requests) kv->Request(r);
    }

    PolyObject* out = scene.Evaluate();
    if (!out) throw HostError(HostError::BadInput, "the evaluation produced no poly object");
    // Steps that work on the evaluated mesh, then one more evaluation whose result is written.
    if (o.getUVFace || !o.chainSteps.empty()) {
        if (!kv) throw HostError(HostError::BadInput, "the plug-in does not publish the interface for these steps");
        if (o.getUVFace && !kv->ReadUVFromFace(*o.getUVFace, o.forcedEdge))
            throw HostError(HostError::Usage, "--get-uv-from-face " + std::to_string(*o.getUVFace) + ": " + o.input +
                                                  " has " + std::to_string(out->GetMesh().FNum()) +
                                                  " faces (indices start at 0)");
        RunChainSteps(*kv, o.chainSteps);
        out = scene.Evaluate();
        if (!out) throw HostError(HostError::BadInput, "the evaluation produced no poly object");
    }
    const ParamDef* mapCh = block->GetDesc()->FindParamByName("MapCh");
    result.channel = o.channel ? *o.channel : (mapCh ? block->GetInt(mapCh->id, t) : 1);
    // The report is built first so that a failure leaves neither file written.
    const std::string report = o.reportPath.empty() ? std::string() : BuildReport(*block, t, kv, out->GetMesh());
    const std::string sceneBytes =
        o.saveScenePath.empty() ? std::string() : BuildSceneFile(o.saveScenePath, *block, t, *scene.Mod());
    WriteObj(doc, out->GetMesh(), result.channel, o.output);
    if (!o.reportPath.empty()) WriteFileAtomically(o.reportPath, report);
    if (!o.saveScenePath.empty()) WriteFileAtomically(o.saveScenePath, sceneBytes);
    for (const MNFace& f : out->GetMesh().f)
        if (!f.GetFlag(MN_DEAD)) ++result.faces;
    return result;
}

}  // namespace kvhost
