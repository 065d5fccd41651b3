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

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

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

// Refuses outputs that would destroy an input or each other, before anything is read or written.
void CheckOutputPaths(const MapOptions& o) {
    struct Named {
        std::string option, path;
        bool output;
    };
    const Named files[] = {
        {"-o", o.output, true},
        {"--report", o.reportPath, true},
        {"--save-scene", o.saveScenePath, true},
        {"the input", o.input, false},
        {"--scene", o.scenePath, false},
    };
    for (std::size_t i = 0; i < std::size(files); ++i) {
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            const Named& a = files[i];
            const Named& b = files[j];
            if (!a.output || a.path.empty() || b.path.empty()) continue;
            // OUT may be IN (the mesh is rewritten in place), and a scene may be saved over the one read.
            if ((a.option == "-o" && b.option == "the input") || (a.option == "--save-scene" && b.option == "--scene"))
                continue;
            if (SameOutputFile(a.path, b.path))
                throw HostError(HostError::Usage, a.option + " " + a.path + ": the same file as " + b.option + " " +
                                                      b.path + "; writing it would destroy that file");
        }
    }
}

// A warning for each index of an option that lies outside the mesh: the evaluation skips it.
void WarnOutside(const std::vector<int>& list, int count, const char* option, const char* kinds,
                 const std::string& file, std::vector<std::string>& warnings) {
    for (int i : list)
        if (i < 0 || i >= count)
            warnings.push_back(std::string(option) + " " + std::to_string(i) + ": " + file + " has " +
                               std::to_string(count) + " " + kinds + " (indices start at 0); the evaluation skips it");
}

// Get UV from face F on the evaluated mesh, oriented by the forced edge when it is one of F's edges.
void GetUVFromFace(IKelvane& kv, const MNMesh& mesh, int face, std::optional<int> forcedEdge,
                   const std::string& file, std::vector<std::string>& warnings) {
    const std::string option = "--get-uv-from-face " + std::to_string(face);
    if (face < 0 || face >= mesh.FNum())
        throw HostError(HostError::Usage,
                        option + ": " + file + " has " + std::to_string(mesh.FNum()) + " faces (indices start at 0)");
    if (forcedEdge) {
        const std::vector<int>& edges = mesh.f[face].edg;
        if (std::find(edges.begin(), edges.end(), *forcedEdge) == edges.end()) {
            std::string list;
            for (int e : edges) {
                if (!list.empty()) list += ',';
                list += std::to_string(e);
            }
            warnings.push_back("--forced-edge " + std::to_string(*forcedEdge) + ": not an edge of face " +
                               std::to_string(face) + " (its edges are " + list +
                               "); the face's own orienting edge is used");
        }
    }
    if (!kv.ReadUVFromFace(face, forcedEdge.value_or(-1)))
        throw HostError(HostError::Usage, option + ": the face is not in the evaluated mesh");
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
    if (o.forcedEdge && !o.getUVFace)
        throw HostError(HostError::Usage, "--forced-edge " + std::to_string(*o.forcedEdge) +
                                              ": it orients the face of --get-uv-from-face, which is not given");
    CheckOutputPaths(o);

    ObjDocument doc = ReadObj(o.input);
    // The file's bytes are read again when OUT is written, rather than held through the evaluation.
    doc.lines.ReleaseBytes();
    MapResult result;
    result.warnings = doc.warnings;
    WarnOutside(o.pickEdges, doc.mesh.ENum(), "--pick-edge", "edges", o.input, result.warnings);
    WarnOutside(o.pickFaces, doc.mesh.FNum(), "--pick-face", "faces", o.input, result.warnings);

    Scene scene(o.pluginPath.empty() ? PluginModule::DefaultPath() : o.pluginPath);
    // The scene takes the mesh; the document keeps the lines it is written back from.
    MNMesh mesh = std::move(doc.mesh);
    mesh.selLevel = level;
    Select(mesh.f, o.selectFaces, "--select-faces", o.input);
    Select(mesh.e, o.selectEdges, "--select-edges", o.input);
    Select(mesh.v, o.selectVerts, "--select-verts", o.input);
    int selectedFaces = 0;
    for (const MNFace& f : mesh.f)
        if (!f.GetFlag(MN_DEAD) && (level == MNM_SL_OBJECT || f.GetFlag(MN_SEL))) ++selectedFaces;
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

    // The evaluation whose result is written takes the base object's mesh instead of a copy.
    const bool twoEvaluations = o.getUVFace || !o.chainSteps.empty();
    PolyObject* out = twoEvaluations ? scene.Evaluate() : scene.EvaluateLast();
    if (!out) throw HostError(HostError::BadInput, "the evaluation produced no poly object");
    // Steps that work on the evaluated mesh, then one more evaluation whose result is written.
    if (twoEvaluations) {
        if (!kv) throw HostError(HostError::BadInput, "the plug-in does not publish the interface for these steps");
        if (o.getUVFace) GetUVFromFace(*kv, out->GetMesh(), *o.getUVFace, o.forcedEdge, o.input, result.warnings);
        const std::vector<std::string> chainWarnings = RunChainSteps(*kv, o.chainSteps);
        result.warnings.insert(result.warnings.end(), chainWarnings.begin(), chainWarnings.end());
        const ParamDef* chainOn = block->GetDesc()->FindParamByName("Chain on");
        if (!o.chainSteps.empty() && chainOn && !block->GetInt(chainOn->id, t))
            result.warnings.push_back(
                "\"Chain on\" is off: the chains are kept but not laid out (--set \"Chain on=1\")");
        out = scene.EvaluateLast();
        if (!out) throw HostError(HostError::BadInput, "the evaluation produced no poly object");
    }
    const ParamDef* mapCh = block->GetDesc()->FindParamByName("MapCh");
    result.channel = o.channel ? *o.channel : (mapCh ? block->GetInt(mapCh->id, t) : 1);

    // The faces the evaluation works on: the selected ones (all at object level) and the picked ones.
    int working = selectedFaces;
    if (kv)
        for (int f : kv->GetPickedFaces())
            if (f >= 0 && f < out->GetMesh().FNum()) ++working;
    const std::string nothingMapped = "nothing was mapped: no face is selected at " + o.level + " level";

    // Every output is prepared before any is put in place, so a failure leaves all of them as they
    // were. OUT goes to its temporary file as it is made, never whole in memory.
    ObjRewrite rewrite;
    try {
        rewrite = PrepareObjText(doc, out->GetMesh(), result.channel, o.output);
    } catch (const NonFiniteCoordinates& e) {
        throw HostError(HostError::BadInput, e.Blaming(o.scenePath));
    } catch (const MeshFileError&) {
        if (working == 0)
            throw HostError(HostError::BadInput, nothingMapped + " (--select-faces or --pick-face give faces)");
        throw;
    }
    OutputFiles outputs;
    outputs.Add(o.output, [&](const OutputFiles::Sink& sink) { WriteObjText(doc, out->GetMesh(), rewrite, sink); });
    if (working == 0)
        result.warnings.push_back(nothingMapped + "; " + o.output + " keeps the coordinates of " + o.input);
    if (!o.reportPath.empty()) outputs.Add(o.reportPath, BuildReport(*block, t, kv, out->GetMesh()));
    if (!o.saveScenePath.empty())
        outputs.Add(o.saveScenePath, BuildSceneFile(o.saveScenePath, *block, t, *scene.Mod()));
    outputs.Commit();
    for (const MNFace& f : out->GetMesh().f)
        if (!f.GetFlag(MN_DEAD)) ++result.faces;
    return result;
}

}  // namespace kvhost
