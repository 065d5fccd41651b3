// The modifier's published interface: what a host reaches beyond evaluation.
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "sdk/Interface.h"
#include "shell/FrameParams.h"
#include "ui/ChainDrawing.h"
#include "ui/EditState.h"

#include <memory>

// Edges are appended as given, with no range check and no removal of duplicates. The change notice
// with FOREVER tells dependents the modifier changed over all time and all parts.
void Kelvane::AppendPickedEdges(const std::vector<int>& edges) {
    pickedEdges.insert(pickedEdges.end(), edges.begin(), edges.end());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void Kelvane::AppendPickedFaces(const std::vector<int>& faces) {
    pickedFaces.insert(pickedFaces.end(), faces.begin(), faces.end());
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// Three requests only raise a flag that this method never clears. A value outside the listed cases
// changes nothing, yet the change notice below is still sent.
void Kelvane::Request(KelvaneRequest request) {
    switch (request) {
    case KELVANE_REQUEST_IMAGE_ASPECT: imageAspectRequested = true; break;
    case KELVANE_REQUEST_FIT_WIDTH: fitWidthRequested = true; break;
    case KELVANE_REQUEST_FIT_HEIGHT: fitHeightRequested = true; break;
    case KELVANE_REQUEST_SIZE_FROM_FIT: {
        // With "Fit" off the button puts 10 into the three sizes at once.
        const TimeValue t = editIp ? editIp->GetTime() : GetCOREInterface()->GetTime();
        // Without a parameter block neither branch runs. With Fit on, the sizes are left alone and
        // only the flag is raised.
        if (pblock && pblock->GetInt(PARAM_FIT, t)) {
            setSizeFromFitRequested = true;
        } else if (pblock) {
            pblock->SetValue(PARAM_WIDTH, t, 10.0f);
            pblock->SetValue(PARAM_HEIGHT, t, 10.0f);
            pblock->SetValue(PARAM_LENGTH, t, 10.0f);
        }
        break;
    }
    }
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// One entry per frame, in the frames' order. axisZ is read as the third row of f.frame, while the
// other two axes are copied as stored.
std::vector<KelvaneFrameInfo> Kelvane::GetFrames() const {
    std::vector<KelvaneFrameInfo> out;
    out.reserve(frames.size());
    for (const FaceFrame& f : frames) {
        KelvaneFrameInfo i;
        i.face = f.face;
        i.edge = f.edge;
        i.originVert = f.originVert;
        i.otherVert = f.otherVert;
        i.axisX = f.axisX;
        i.axisY = f.axisY;
        i.axisZ = f.frame.GetRow(2);
        i.origin = f.origin;
        i.edgeLength = f.edgeLength;
        i.orderKey = f.orderKey;
        out.push_back(i);
    }
    return out;
}

// On failure this returns false and, when why is given, writes "face N: reason", with N the face
// at the failing position or -1 past the end. For example, {7} gives "face 7: a chain needs at
// least two faces" and an empty list gives "face -1: …". Each face is hit at its centre. A later
// face outside the mesh is passed on with a zero point, so MakeNextChainElement's own reason is
// reported.
bool Kelvane::DrawChain(const std::vector<int>& faces, std::string* why) {
    const MNMesh& mesh = cachedMesh;
    auto refuse = [&](size_t k, const std::string& reason) {
        if (why) *why = "face " + std::to_string(k < faces.size() ? faces[k] : -1) + ": " + reason;
        return false;
    };
    if (faces.size() < 2) return refuse(0, "a chain needs at least two faces");
    if (faces[0] < 0 || faces[0] >= mesh.FNum()) return refuse(0, "the face is not in the mesh");
    Chain drawn;
    drawn.elements.push_back(MakeFirstChainElement(mesh, faces[0], FaceCenter(mesh, faces[0]), false));
    for (size_t k = 1; k < faces.size(); ++k) {
        const char* reason = nullptr;
        const bool inMesh = faces[k] >= 0 && faces[k] < mesh.FNum();
        const Point3 hit = inMesh ? FaceCenter(mesh, faces[k]) : Point3(0.0f, 0.0f, 0.0f);
        ChainElement* e = MakeNextChainElement(mesh, faces[k - 1], faces[k], hit, false, &reason);
        if (!e) return refuse(k, reason ? reason : "refused");
        drawn.elements.push_back(e);
    }
    // The new chain takes the elements, and drawn is cleared so it no longer holds them. The chain
    // just appended, now the last, becomes the active one.
    chains.Append(new Chain(std::move(drawn.elements)));
    drawn.elements.clear();
    chains.Activate(chains.Count() - 1, CHAIN_ACTIVE);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}

void Kelvane::ChainOperation(KelvaneChainOp op, int a, int b) {
    // active is -1 when no chain carries CHAIN_ACTIVE, and activeFirst then answers null.
    const int active = chains.FindFlaggedIndex(CHAIN_ACTIVE);
    Chain* activeChain = active >= 0 ? chains.chains[active] : nullptr;
    auto activeFirst = [&]() -> const ChainElement* {
        return activeChain && !activeChain->elements.empty() ? activeChain->elements.front() : nullptr;
    };
    switch (op) {
    case KELVANE_CHAIN_EXTEND: ExtendActiveChain(a); break;
    case KELVANE_CHAIN_SHORTEN: ShortenActiveChain(a); break;
    case KELVANE_CHAIN_GROW: GrowActiveChain(); break;
    case KELVANE_CHAIN_RING: RingActiveChain(); break;
    case KELVANE_CHAIN_REVERSE:
        if (activeChain) activeChain->Reverse(cachedMesh);
        break;
    case KELVANE_CHAIN_RESET: chains.ResetTransforms(); break;
    case KELVANE_CHAIN_ACTIVATE: chains.Activate(a, CHAIN_ACTIVE); break;
    case KELVANE_CHAIN_CYCLE: {
        const ChainElement* first = activeFirst();
        // A negative a falls back to the first face of the active chain. With neither, nothing
        // cycles.
        const int face = a >= 0 ? a : (first ? first->face : -1);
        if (face >= 0) chains.CycleActive(face, CHAIN_ACTIVE);
        break;
    }
    case KELVANE_CHAIN_MOVE_FRONT: chains.MoveChain(active, active + 1); break;
    case KELVANE_CHAIN_MOVE_BACK: chains.MoveChain(active, active - 1); break;
    case KELVANE_CHAIN_DELETE_ACTIVE:
        // With no active chain, nothing is sent. Otherwise the chain before the deleted one is
        // activated, so deleting chain 0 asks for index -1.
        if (active < 0) return;
        chains.DeleteChain(active);
        chains.Activate(active - 1, CHAIN_ACTIVE);
        break;
    case KELVANE_CHAIN_DELETE_ALL: chains.Clear(); break;
    case KELVANE_CHAIN_CUT: chains.CutAt(a, b); break;
    case KELVANE_CHAIN_JOIN: chains.JoinAt(a, b); break;
    case KELVANE_CHAIN_PROPAGATE: {
        // A non-negative a names the source element through FindElement, otherwise the active
        // chain's first element is used. With no source, nothing propagates.
        const ChainElement* source = a >= 0 ? chains.FindElement(a) : activeFirst();
        if (source) chains.PropagateTransform(source, 0);
        break;
    }
    }
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// One entry per chain, in list order. Null elements are skipped, so an entry may list fewer
// elements than its chain holds.
std::vector<KelvaneChainInfo> Kelvane::GetChains() const {
    std::vector<KelvaneChainInfo> out;
    for (const Chain* c : chains.chains) {
        KelvaneChainInfo info;
        info.active = (c->flags & CHAIN_ACTIVE) != 0;
        for (const ChainElement* e : c->elements) {
            if (!e) continue;
            info.elements.push_back({e->face, e->edge, e->vertex, e->angle, e->offset, e->scale, e->flags});
        }
        out.push_back(std::move(info));
    }
    return out;
}
