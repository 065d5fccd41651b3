// The evaluation: reads the parameters, prepares the working selection and the loop edges, keeps
// a copy of the prepared mesh, runs one mapping pass, the chains and the weld.
#include "engine/Kelvane.h"
#include "engine/MeshFlags.h"
#include "engine/ParallelFor.h"
#include "shell/FrameParams.h"
#include "ui/EditState.h"

#include "sdk/Windows.h"

#include <cmath>
#include <cstdio>

void Kelvane::ReadParams(TimeValue t, Interval& valid) {
    IParamBlock2* pb = pblock;
    pb->GetValue(PARAM_WIDTH, t, width, valid);
    pb->GetValue(PARAM_HEIGHT, t, height, valid);
    pb->GetValue(PARAM_LENGTH, t, length, valid);
    pb->GetValue(PARAM_ANGLE, t, angle, valid);
    pb->GetValue(PARAM_TYPE, t, type, valid);
    pb->GetValue(PARAM_U_OFFSET, t, uOffset, valid);
    pb->GetValue(PARAM_V_OFFSET, t, vOffset, valid);
    pb->GetValue(PARAM_W_OFFSET, t, wOffset, valid);
    pb->GetValue(PARAM_FIT, t, fit, valid);
    pb->GetValue(PARAM_PROP, t, prop, valid);
    pb->GetValue(PARAM_K_PROP, t, kProp, valid);
    pb->GetValue(PARAM_EDGE_CENTER, t, edgeCenter, valid);
    pb->GetValue(PARAM_MAP_CENTER, t, mapCenter, valid);
    pb->GetValue(PARAM_BY_SMOOTH, t, bySmooth, valid);
    pb->GetValue(PARAM_SMOOTH_TYPE, t, smoothType, valid);
    pb->GetValue(PARAM_SHOW_MAP_CENTERS, t, showMapCenters, valid);
    pb->GetValue(PARAM_LOOP, t, loop, valid);
    pb->GetValue(PARAM_AUTO_WIDTH, t, autoWidth, valid);
    pb->GetValue(PARAM_LOOP_ANGLE, t, loopAngle, valid);
    const char* text = nullptr;
    pb->GetValue(PARAM_LEVEL, t, text, valid);
    levels = text ? text : "";

    // Repairs: the loop angle in radians, no zero width, and width, height and aspect kept
    // consistent in the block. A quotient that is not finite is neither kept nor written.
    loopAngle *= kDegToRad;
    if (width == 0.0f) width = 0.0001f;
    if (prop) {
        if (kProp == 0.0f) kProp = 0.0001f;
        const float h = width / kProp;
        if (std::isfinite(h)) height = h;
        if (std::isfinite(kProp)) pb->SetValue(PARAM_K_PROP, t, kProp);
        if (std::isfinite(height)) pb->SetValue(PARAM_HEIGHT, t, height);
    } else {
        if (height == 0.0f) height = 0.0001f;
        const float k = width / height;
        if (std::isfinite(k)) kProp = k;
        if (std::isfinite(height)) pb->SetValue(PARAM_HEIGHT, t, height);
        if (std::isfinite(kProp)) pb->SetValue(PARAM_K_PROP, t, kProp);
    }

    pb->GetValue(PARAM_U_TILE, t, uTile, valid);
    pb->GetValue(PARAM_V_TILE, t, vTile, valid);
    pb->GetValue(PARAM_W_TILE, t, wTile, valid);
    pb->GetValue(PARAM_U_FLIP, t, uFlip, valid);
    pb->GetValue(PARAM_V_FLIP, t, vFlip, valid);
    pb->GetValue(PARAM_W_FLIP, t, wFlip, valid);
    pb->GetValue(PARAM_MAP_CH, t, mapCh, valid);
    pb->GetValue(PARAM_GROUP_CENTER, t, groupCenter, valid);
    pb->GetValue(PARAM_PARALLEL, t, parallel, valid);
    pb->GetValue(PARAM_TRSH, t, trsh, valid);
    pb->GetValue(PARAM_PARALLEL_FACE, t, parallelFace, valid);
    pb->GetValue(PARAM_TRSH_FACE, t, trshFace, valid);
    pb->GetValue(PARAM_TRANSFORM_TYPE, t, transformType, valid);
    pb->GetValue(PARAM_CONTINUED, t, continued, valid);
    pb->GetValue(PARAM_CONDITION, t, condition, valid);
    pb->GetValue(PARAM_WELD, t, weld, valid);
    pb->GetValue(PARAM_WELD_THRESHOLD, t, weldThreshold, valid);
    pb->GetValue(PARAM_CONTINUITY_THRESHOLD, t, continuityThreshold, valid);
    pb->GetValue(PARAM_GLOBAL, t, global, valid);
    pb->GetValue(PARAM_CONTINUITY_BY_GROUP, t, continuityByGroup, valid);
    pb->GetValue(PARAM_PROGRESSIVE_CONTINUITY, t, progressiveContinuity, valid);
    pb->GetValue(PARAM_CHAIN_ON, t, chainOn, valid);
    pb->GetValue(PARAM_CHANGE_MAP, t, changeMap, valid);
    pb->GetValue(PARAM_CHAIN_LEVEL, t, chainLevel, valid);

    continuityThreshold *= kDegToRad;
    trsh *= kDegToRad;
    trshFace *= kDegToRad;
}

void Kelvane::PrepareSelection(MNMesh& mesh, DWORD selLevel) {
    // Picks from an older topology may lie outside the mesh: those are skipped.
    for (int fi : pickedFaces)
        if (fi >= 0 && fi < mesh.FNum()) mesh.f[fi].SetFlag(MN_SEL);
    for (int ei : pickedEdges)
        if (ei >= 0 && ei < mesh.ENum()) mesh.e[ei].SetFlag(MN_SEL);

    // The loop edges are marked, then selected; without "Loop" no edge is marked.
    mesh.ClearEFlags(MESH_WORK);
    loopEdges.clear();
    if (loop) {
        TraceEdgeLoops(mesh, loopAngle, MESH_WORK);
        mesh.PropegateComponentFlags(MNM_SL_EDGE, MN_SEL, MNM_SL_EDGE, MESH_WORK, FALSE, TRUE);
    }

    // One pass over the faces: at object level every live face is selected; the selected faces
    // are the working ones.
    const bool whole = selLevel == MNM_SL_OBJECT;
    ParallelFor(mesh.FNum(), [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            MNFace& f = mesh.f[i];
            if (whole && !f.GetFlag(MN_DEAD)) f.SetFlag(MN_SEL);
            f.SetFlag(MESH_WORK, f.GetFlag(MN_SEL));
        }
    }, 65536);
}

void Kelvane::ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode*) {
    PolyObject* poly = nullptr;
    Object* obj = os ? os->obj : nullptr;
    if (obj && obj->IsSubClassOf(polyObjectClassID)) {
        poly = dynamic_cast<PolyObject*>(obj);
    } else if (obj && obj->CanConvertToType(polyObjectClassID)) {
        Object* converted = obj->ConvertToType(t, polyObjectClassID);
        if (converted) {
            os->obj = converted;
            poly = dynamic_cast<PolyObject*>(converted);
        }
    }

    // Set again only when this evaluation gets as far as a mesh: an early stop must not leave it
    // set from an earlier evaluation, whose mesh the host has deleted.
    evaluated = false;
    node = FindNode(&mc);
    if (!node) return;
    nodeTM = node->GetObjectTM(t);
    if (!poly || !pblock) return;

    MNMesh& mesh = poly->GetMesh();
    evaluated = true;

    evalTime_ = t;
    Interval valid = FOREVER;
    ReadParams(t, valid);
    // At object level every live face gets a frame: a first evaluation grows the records while
    // the selection is prepared and the mesh copied.
    FramesGrowth growth(framesGrowth_);
    const int faceCount = mesh.FNum();
    if (poly->GetSubselState() == MNM_SL_OBJECT && mapCh >= 1 && mapCh <= 99 &&
        faceCount - static_cast<int>(frames.size()) >= (unfoldBlock > 0 ? unfoldBlock : 65536))
        StartFramesGrowth(faceCount, growth);
    PrepareSelection(mesh, poly->GetSubselState());
    cachedMesh = mesh;

    int groupAll = 0;
    pblock->GetValue(PARAM_GROUP_ALL, t, groupAll, valid);

    // A channel number outside 1 to 99 (from code or a file) maps nothing: no pass, no chain
    // pass and no weld index a channel then.
    const bool channelOk = mapCh >= 1 && mapCh <= 99;
    if (!channelOk) {
        frames.clear();
        mapCenters.clear();
    } else if (groupAll) {
        if (chainOn) ProjectGroups(mesh);
        else ProjectAllAsOne(mesh);
    } else if (continued && continuityByGroup) {
        ProjectEachFace(mesh);
    } else {
        ProjectGroups(mesh);
    }

    if (chainOn) {
        if (chainsRolloutWnd) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", chains.FindFlaggedIndex(CHAIN_ACTIVE));
            SetDlgItemTextA(chainsRolloutWnd, 1046, text);
        }
        if (channelOk) {
            if (groupAll) FloodUnfoldAll(mesh);
            mesh.ClearFFlags(MESH_DONE);
            ApplyChains(mesh);
        }
    }

    if (weld && channelOk) {
        mesh.PropegateComponentFlags(MNM_SL_VERTEX, MESH_WORK, MNM_SL_FACE, MESH_WORK, FALSE, TRUE);
        mesh.ClearVFlags(MESH_DONE);
        WeldUVVerts(mesh);
        mesh.PropegateComponentFlags(MNM_SL_VERTEX, MN_SEL, MNM_SL_VERTEX, MESH_DONE, FALSE, TRUE);
    }

    if (setSizeFromFitRequested) {
        pblock->SetValue(PARAM_WIDTH, t, appliedWidth);
        pblock->SetValue(PARAM_HEIGHT, t, appliedHeight);
        pblock->SetValue(PARAM_LENGTH, t, appliedLength);
    }
    setSizeFromFitRequested = false;

    mesh.InvalidateGeomCache();
    os->obj->UpdateValidity(TEXMAP_CHAN_NUM, valid);
}

namespace {

// Edges by vertex, so that a walk step looks only at the edges touching the current one.
std::vector<std::vector<int>> EdgesByVertex(const MNMesh& mesh) {
    std::vector<std::vector<int>> byVertex(static_cast<size_t>(mesh.VNum()));
    for (int k = 0; k < mesh.ENum(); ++k) {
        const MNEdge& e = mesh.e[k];
        if (e.v1 >= 0 && e.v1 < mesh.VNum()) byVertex[e.v1].push_back(k);
        if (e.v2 >= 0 && e.v2 < mesh.VNum() && e.v2 != e.v1) byVertex[e.v2].push_back(k);
    }
    return byVertex;
}

// One walk: each step takes the lowest-numbered unmarked edge sharing a vertex with the current
// one whose turn is not greater than the loop angle (the same edge a scan of all edges in
// ascending order would take first).
void WalkLoop(MNMesh& mesh, const std::vector<std::vector<int>>& byVertex, int edge, float angleLimit, DWORD mark,
              std::vector<int>& loopEdges) {
    int current = edge;
    while (current >= 0) {
        MNEdge& ce = mesh.e[current];
        ce.SetFlag(mark);
        loopEdges.push_back(current);
        const Point3 dir = Normalize(mesh.P(ce.v2) - mesh.P(ce.v1));
        int next = -1;
        for (int end : {ce.v1, ce.v2}) {
            if (end < 0 || end >= mesh.VNum()) continue;
            for (int k : byVertex[end]) {
                if (k == current || (next >= 0 && k >= next) || mesh.e[k].GetFlag(mark)) continue;
                const MNEdge& ck = mesh.e[k];
                const Point3 d = Normalize(mesh.P(ck.v2) - mesh.P(ck.v1));
                // A dot product rounded outside -1..1 gives NaN, which is never greater: it qualifies.
                if (std::acos(dir % d) > angleLimit) continue;
                next = k;
            }
        }
        current = next;
    }
}

}  // namespace

void Kelvane::TraceEdgeLoops(MNMesh& mesh, float angleLimit, DWORD mark) {
    const auto byVertex = EdgesByVertex(mesh);
    for (int e = 0; e < mesh.ENum(); ++e)
        if (mesh.e[e].GetFlag(MN_SEL)) WalkLoop(mesh, byVertex, e, angleLimit, mark, loopEdges);
}

void Kelvane::TraceEdgeLoop(MNMesh& mesh, int edge, float angleLimit, DWORD mark) {
    if (edge < 0 || edge >= mesh.ENum()) return;
    WalkLoop(mesh, EdgesByVertex(mesh), edge, angleLimit, mark, loopEdges);
}
