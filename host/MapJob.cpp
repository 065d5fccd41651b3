#include "host/MapJob.h"

#include "host/HostError.h"
#include "host/InputFiles.h"
#include "host/ObjFile.h"
#include "host/ObjMaterials.h"
#include "host/ParamValues.h"
#include "host/PluginModule.h"
#include "host/Report.h"
#include "host/AtomicWrite.h"
#include "host/EchoText.h"
#include "host/Scene.h"
#include "host/SceneFile.h"
#include "host/UnmappedChannel.h"
#include "sdk/Material.h"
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
    throw HostError(HostError::Usage, "--level " + ClipText(level) + ": expected object, vertex, edge or face");
}

// Selects the listed components; an index outside the mesh is a usage error.
template <class Components>
void Select(Components& items, const std::vector<int>& list, const char* option, const char* kind) {
    for (int i : list) {
        if (i < 0 || i >= static_cast<int>(items.size()))
            throw HostError(HostError::Usage, std::string(option) + " " + std::to_string(i) + ": " +
                                                  NotInMeshText(kind, i, static_cast<long long>(items.size())));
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
                    "--request " + ClipText(name) + ": expected image-aspect, fit-width, fit-height or size-from-fit");
}

// Refuses outputs that would destroy each other or a file read (OUT may be IN, the mesh rewritten
// in place; --save-scene may be the --scene file).
void CheckOutputPaths(const MapOptions& o, const InputFiles& inputs) {
    struct Named {
        std::string option, path;
        InputFiles::WriteBack back;
    };
    const Named files[] = {
        {"-o", o.output, InputFiles::WriteBack::Mesh},
        {"--report", o.reportPath, InputFiles::WriteBack::None},
        {"--save-scene", o.saveScenePath, InputFiles::WriteBack::Scene},
    };
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const Named& a = files[i];
        if (a.path.empty()) continue;
        inputs.CheckOutput(a.option, a.path, a.back);
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            const Named& b = files[j];
            if (!b.path.empty() && SameOutputFile(a.path, b.path))
                throw HostError(HostError::Usage,
                                a.option + " " + a.path + ": the same file as " + b.option + " " + b.path);
        }
    }
}

// A warning for each index of an option that lies outside the mesh: the evaluation skips it.
void WarnOutside(const std::vector<int>& list, int count, const char* option, const char* kind,
                 std::vector<std::string>& warnings) {
    for (int i : list)
        if (i < 0 || i >= count)
            warnings.push_back(std::string(option) + " " + std::to_string(i) + ": " + NotInMeshText(kind, i, count) +
                               "; the evaluation skips it");
}

// Whether a face has coordinates on a channel as Get UV from face reads them: a map face with a
// map vertex at each of the mesh face's corners.
bool FaceHasCoordinates(const MNMesh& mesh, int channel, int face) {
    const MNMap* map = mesh.M(channel);
    if (!map || map->VNum() == 0 || face < 0 || face >= map->FNum() || face >= mesh.FNum()) return false;
    const MNMapFace& mf = map->f[face];
    if (mf.deg != mesh.f[face].deg || static_cast<int>(mf.tv.size()) < mf.deg) return false;
    for (int t : mf.tv)
        if (t < 0 || t >= map->VNum()) return false;
    return true;
}

// Whether the image aspect request finds an image on the material of a face with this material
// id, looked up as the modifier does (a sub-material by id, its diffuse map, then its active map).
bool MaterialHasImage(Mtl* m, int materialId) {
    if (m && m->ClassID() == MULTIMTL_CLASS_ID) {
        const int k = m->NumSubMtls();
        m = k > 0 ? m->GetSubMtl(materialId % k) : nullptr;
    }
    if (!m) return false;
    for (Texmap* t : {m->GetSubTexmap(1), m->GetActiveTexmap()}) {
        if (!t || t->ClassID() != BMTEX_CLASS_ID) continue;
        const Bitmap* bm = static_cast<BitmapTex*>(t)->GetBitmap(0);
        if (bm) return bm->Width() > 0 && bm->Height() > 0;
    }
    return false;
}

// Get UV from face F on the evaluated mesh, oriented by the forced edge when it is one of F's edges.
// The modifier reads F's coordinates on its channel in the mesh it was given (input).
void GetUVFromFace(IKelvane& kv, const MNMesh& mesh, const MNMesh& input, int channel, int face,
                   std::optional<int> forcedEdge, std::vector<std::string>& warnings) {
    const std::string option = "--get-uv-from-face " + std::to_string(face);
    if (face < 0 || face >= mesh.FNum())
        throw HostError(HostError::Usage, option + ": " + NotInMeshText("face", face, mesh.FNum()));
    if (!FaceHasCoordinates(input, channel, face))
        warnings.push_back(option + ": the face has no texture coordinates on channel " + std::to_string(channel) +
                           " (MapCh), so nothing is read; the parameters stay as they were");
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

// The image aspect request reads the image of the first face the evaluation mapped (its leading
// face); a warning when that face's material has none, as the request then reads no image aspect.
void WarnNoImage(IKelvane& kv, Mtl* material, const MNMesh& mesh, std::vector<std::string>& warnings) {
    bool anyImage = false;
    for (const MNFace& f : mesh.f)
        if (!f.GetFlag(MN_DEAD) && MaterialHasImage(material, f.GetMatID())) {
            anyImage = true;
            break;
        }
    const std::string what = "--request image-aspect: ";
    const std::string none = ", so the request reads no image aspect";
    if (!anyImage) {
        warnings.push_back(what + "no face's material has an image" + none);
        return;
    }
    const std::vector<KelvaneFrameInfo> frames = kv.GetFrames();
    if (frames.empty()) return;
    const int lead = frames.front().face;
    if (lead >= 0 && lead < mesh.FNum() && !MaterialHasImage(material, mesh.f[lead].GetMatID()))
        warnings.push_back(what + "the material of face " + std::to_string(lead) +
                           " (the first face mapped, whose image the request reads) has no image" + none);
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
            throw HostError(HostError::Usage,
                            option + " " + ClipText(text) + ": \"" + ClipText(item) + "\" is not an index");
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
    // IN and the scene file are known before they are read; IN's material libraries and images
    // once it is read, which is also before anything is written.
    const std::string pluginPath = o.pluginPath.empty() ? PluginModule::DefaultPath() : o.pluginPath;
    InputFiles inputs;
    inputs.AddPlugin(pluginPath);
    inputs.Add(o.input, "the input", InputFiles::WriteBack::Mesh);
    inputs.Add(o.scenePath, "--scene", InputFiles::WriteBack::Scene);
    CheckOutputPaths(o, inputs);

    ObjDocument doc = ReadObj(o.input);
    inputs.AddMesh(doc, "the input");
    inputs.Add(o.scenePath, "--scene", InputFiles::WriteBack::Scene);
    CheckOutputPaths(o, inputs);
    // The file's bytes are read again when OUT is written, rather than held through the evaluation.
    doc.lines.ReleaseBytes();
    MapResult result;
    result.warnings = doc.warnings;
    WarnOutside(o.pickEdges, doc.mesh.ENum(), "--pick-edge", "edge", result.warnings);
    WarnOutside(o.pickFaces, doc.mesh.FNum(), "--pick-face", "face", result.warnings);

    Scene scene(pluginPath);
    // The scene takes the mesh; the document keeps the lines it is written back from.
    MNMesh mesh = std::move(doc.mesh);
    mesh.selLevel = level;
    Select(mesh.f, o.selectFaces, "--select-faces", "face");
    Select(mesh.e, o.selectEdges, "--select-edges", "edge");
    Select(mesh.v, o.selectVerts, "--select-verts", "vertex");
    if (!o.selectFaces.empty() && level == MNM_SL_OBJECT)
        result.warnings.push_back("--select-faces: at object level (--level object, the default) every face is "
                                  "mapped, so the face selection does nothing; it limits the faces at vertex, edge "
                                  "or face level");
    const int selectedFaces = SelectedFaceCount(mesh);
    scene.SetMesh(std::move(mesh));
    scene.Node()->SetMtl(BuildSceneMaterial(doc));

    const TimeValue t = scene.Core().GetTime();
    IParamBlock2* block = scene.Block();
    if (!block) throw HostError(HostError::BadInput, "the modifier has no parameter block");
    if (!o.scenePath.empty()) {
        FileId opened;
        LoadSceneFile(o.scenePath, *block, t, *scene.Mod(), &opened);
        inputs.Add(opened, o.scenePath, "--scene", InputFiles::WriteBack::Scene);
    }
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
    if (kv && std::find(requests.begin(), requests.end(), KELVANE_REQUEST_IMAGE_ASPECT) != requests.end())
        WarnNoImage(*kv, scene.Node()->GetMtl(), out->GetMesh(), result.warnings);
    // Steps that work on the evaluated mesh, then one more evaluation whose result is written.
    if (twoEvaluations) {
        if (!kv) throw HostError(HostError::BadInput, "the plug-in does not publish the interface for these steps");
        if (o.getUVFace) {
            const ParamDef* readCh = block->GetDesc()->FindParamByName("MapCh");
            GetUVFromFace(*kv, out->GetMesh(), scene.BaseObject()->GetMesh(), readCh ? block->GetInt(readCh->id, t) : 1,
                          *o.getUVFace, o.forcedEdge, result.warnings);
        }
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
    const int mapChannel = mapCh ? block->GetInt(mapCh->id, t) : 1;
    result.channel = o.channel ? *o.channel : mapChannel;

    // The faces the evaluation works on: the selected ones (all at object level) and the picked ones.
    const int working = selectedFaces + PickedFaceCount(kv, out->GetMesh().FNum());
    const std::string nothingMapped = "nothing was mapped: no face is selected at " + o.level + " level";

    // Every output is prepared before any is put in place, so a failure leaves all of them as they
    // were. OUT goes to its temporary file as it is made, never whole in memory.
    ObjRewrite rewrite;
    try {
        rewrite = PrepareObjText(doc, out->GetMesh(), result.channel, o.output);
    } catch (const NonFiniteCoordinates& e) {
        throw HostError(HostError::BadInput, e.Blaming(o.scenePath));
    } catch (const ChannelWithoutCoordinates&) {
        // What left the faces without coordinates, not OUT.
        const ChannelWritten written{result.channel, o.channel.has_value(), mapChannel, o.scenePath, o.level, working,
                                     ChannelCoversFaces(out->GetMesh(), 1),
                                     WorkingFaceWithout(out->GetMesh(), result.channel)};
        throw HostError(HostError::BadInput, NoCoordinatesMessage(written, ChannelWriter::MapCommand));
    }
    // The writer checks each output again on the file it replaces: when it is prepared, and all of
    // them before the first is put in place.
    OutputFiles outputs;
    outputs.Add(o.output, [&](const OutputFiles::Sink& sink) { WriteObjText(doc, out->GetMesh(), rewrite, sink); },
                inputs.Guard("-o", o.output, InputFiles::WriteBack::Mesh));
    if (working == 0)
        result.warnings.push_back(nothingMapped + "; " + o.output + " keeps the coordinates of " + o.input);
    if (!o.reportPath.empty())
        outputs.Add(
            o.reportPath,
            [&](const OutputFiles::Sink& sink) {
                ReportSource report;
                report.block = block;
                report.t = t;
                report.modifier = kv;
                report.mesh = &out->GetMesh();
                WriteReport(report, sink);
            },
            inputs.Guard("--report", o.reportPath));
    if (!o.saveScenePath.empty())
        outputs.Add(o.saveScenePath, BuildSceneFile(o.saveScenePath, *block, t, *scene.Mod()),
                    inputs.Guard("--save-scene", o.saveScenePath, InputFiles::WriteBack::Scene));
    outputs.Commit();
    for (const MNFace& f : out->GetMesh().f)
        if (!f.GetFlag(MN_DEAD)) ++result.faces;
    return result;
}

}  // namespace kvhost
