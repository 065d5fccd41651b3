#include "host/UnmappedChannel.h"

#include "host/EchoText.h"

namespace kvhost {

std::string NoCoordinatesMessage(const ChannelWritten& w, ChannelWriter writer) {
    const bool map = writer == ChannelWriter::MapCommand;
    const std::string mapCh = "\"MapCh\" is " + std::to_string(w.mapChannel);
    const std::string byScene = w.scenePath.empty() ? "" : " (set by the scene " + EchoSubject(w.scenePath) + ")";
    // A channel the modifier does not map holds what the mesh brought with it, if anything.
    if (w.asked && w.channel != w.mapChannel)
        return (map ? "--channel " : "channel ") + std::to_string(w.channel) +
               ": the mesh has no texture coordinates of its own on that channel" +
               (w.mapChannel < 1 ? ", and nothing was mapped: " + mapCh + byScene
                                 : " (the evaluation maps channel " + std::to_string(w.mapChannel) + ", \"MapCh\")");
    // "MapCh" below 1 names no channel the modifier can map: the parameters mapped nothing.
    if (w.mapChannel < 1) {
        const std::string nothing = "nothing was mapped: " + mapCh + byScene;
        if (!w.ownCoordinates) return nothing + ", and the mesh has no texture coordinates of its own";
        return nothing + "; " + (map ? "--channel 1" : "`save` with `channel 1`") +
               " writes the mesh's own coordinates";
    }
    if (w.workingFaces == 0)
        return "nothing was mapped: no face is selected at " + w.level + " level" +
               (map ? " (--select-faces or --pick-face give faces)" : "");
    return "not every face has texture coordinates on channel " + std::to_string(w.channel);
}

bool ChannelCoversFaces(const MNMesh& mesh, int channel) {
    const MNMap* map = mesh.M(channel);
    if (!map) return false;
    for (int i = 0; i < mesh.FNum(); ++i) {
        const MNFace& face = mesh.f[i];
        if (face.GetFlag(MN_DEAD)) continue;
        if (i >= map->FNum()) return false;
        const MNMapFace& mf = map->f[i];
        if (mf.deg != face.deg || static_cast<int>(mf.tv.size()) != face.deg) return false;
        for (int t : mf.tv)
            if (t < 0 || t >= map->VNum()) return false;
    }
    return true;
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
