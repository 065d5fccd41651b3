#include "host/UnmappedChannel.h"

#include "host/EchoText.h"
#include "host/ObjFile.h"

namespace kvhost {

std::string NoCoordinatesMessage(const ChannelWritten& w, ChannelWriter writer) {
    const bool map = writer == ChannelWriter::MapCommand;
    const std::string mapCh = "\"MapCh\" is " + std::to_string(w.mapChannel);
    const std::string byScene = w.scenePath.empty() ? "" : " (set by the scene " + EchoSubject(w.scenePath) + ")";
    // "MapCh" past the last channel (a scene keeps a value out of range) maps nothing either.
    const bool pastLast = w.mapChannel > kLastChannel;
    const std::string past = pastLast ? "; channels run from 1 to " + std::to_string(kLastChannel) : "";
    // A channel the modifier does not map holds what the mesh brought with it, if anything.
    if (w.asked && w.channel != w.mapChannel)
        return (map ? "--channel " : "channel ") + std::to_string(w.channel) +
               ": the mesh has no texture coordinates of its own on that channel" +
               (w.mapChannel < 1 || pastLast
                    ? ", and nothing was mapped: " + mapCh + byScene + past
                    : " (the evaluation maps channel " + std::to_string(w.mapChannel) + ", \"MapCh\")");
    // "MapCh" below 1 or past the last channel names no channel the modifier can map: the
    // parameters mapped nothing.
    if (w.mapChannel < 1 || pastLast) {
        const std::string nothing = "nothing was mapped: " + mapCh + byScene + past;
        if (!w.ownCoordinates) return nothing + (pastLast ? "" : ", and the mesh has no texture coordinates of its own");
        return nothing + "; " + (map ? "--channel 1" : "`save` with `channel 1`") +
               " writes the mesh's own coordinates";
    }
    if (w.workingFaces == 0)
        return "nothing was mapped: no face is selected at " + w.level + " level" +
               (map ? " (--select-faces or --pick-face give faces)" : "");
    // A face the modifier worked on yet left without coordinates: the parameters gave it a
    // projection that is not finite (a tiny Width on a large mesh), which the modifier never writes.
    if (w.faceLeftOut >= 0 && w.channel == w.mapChannel)
        return NonFiniteCoordinates(w.faceLeftOut, w.channel).Blaming(w.scenePath);
    return "not every face has texture coordinates on channel " + std::to_string(w.channel);
}

namespace {

// Whether channel gives live face i of mesh coordinates (map is mesh's channel, or null).
bool FaceCovered(const MNMesh& mesh, const MNMap* map, int i) {
    const MNFace& face = mesh.f[i];
    if (!map || i >= map->FNum()) return false;
    const MNMapFace& mf = map->f[i];
    if (mf.deg != face.deg || static_cast<int>(mf.tv.size()) != face.deg) return false;
    for (int t : mf.tv)
        if (t < 0 || t >= map->VNum()) return false;
    return true;
}

}  // namespace

bool ChannelCoversFaces(const MNMesh& mesh, int channel) {
    const MNMap* map = mesh.M(channel);
    if (!map) return false;
    for (int i = 0; i < mesh.FNum(); ++i)
        if (!mesh.f[i].GetFlag(MN_DEAD) && !FaceCovered(mesh, map, i)) return false;
    return true;
}

int WorkingFaceWithout(const MNMesh& evaluated, int channel) {
    const MNMap* map = evaluated.M(channel);
    for (int i = 0; i < evaluated.FNum(); ++i) {
        const MNFace& face = evaluated.f[i];
        if (!face.GetFlag(MN_DEAD) && face.GetFlag(MN_SEL) && !FaceCovered(evaluated, map, i)) return i;
    }
    return -1;
}

int SelectedFaceCount(const MNMesh& mesh) {
    int count = 0;
    for (const MNFace& f : mesh.f)
        if (!f.GetFlag(MN_DEAD) && (mesh.selLevel == MNM_SL_OBJECT || f.GetFlag(MN_SEL))) ++count;
    return count;
}

int PickedFaceCount(const IKelvane* kv, int faceCount) {
    int count = 0;
    if (kv)
        for (int f : kv->GetPickedFaces())
            if (f >= 0 && f < faceCount) ++count;
    return count;
}

const char* SelectionLevelName(int selLevel) {
    switch (selLevel) {
        case MNM_SL_VERTEX: return "vertex";
        case MNM_SL_EDGE: return "edge";
        case MNM_SL_FACE: return "face";
        default: return "object";
    }
}

}  // namespace kvhost
