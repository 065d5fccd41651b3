// The rules by which the chain tools turn clicks into chain elements.
#include "ui/ChainDrawing.h"

#include "engine/Geometry.h"

// Returns a new element that the caller owns. For a face outside the mesh, only the face and the
// align flag are set. The vertex is the corner nearest hit; the strict test keeps the earlier
// corner on a tie.
ChainElement* MakeFirstChainElement(const MNMesh& mesh, int face, const Point3& hit, bool align) {
    auto* e = new ChainElement(face);
    if (face >= 0 && face < mesh.FNum()) {
        const MNFace& f = mesh.f[face];
        float best = 1e8f;
        for (int v : f.vtx) {
            const float d = Length(mesh.P(v) - hit);
            if (d < best) {
                best = d;
                e->vertex = v;
            }
        }
        best = 1e8f;
        // Side i runs from corner i to corner i+1 and wraps, so a four-sided face pairs corner 3
        // with corner 0. Sides that PointLineDistance rejects are skipped, and the nearest
        // remaining side gives the edge.
        for (int i = 0; i < f.deg; ++i) {
            Point3 foot;
            float t = 0.0f, d = 0.0f;
            if (!PointLineDistance(hit, mesh.P(f.vtx[i]), mesh.P(f.vtx[(i + 1) % f.deg]), foot, t, d)) continue;
            if (d < best) {
                best = d;
                e->edge = f.edg[i];
            }
        }
    }
    if (align) e->flags |= ELEM_ALIGN;
    return e;
}

int NextFaceEntryEdge(const MNMesh& mesh, int prevFace, int face, const char** why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return -1;
    };
    // The checks run in this order and only the first that fails sets why, so a face outside the
    // mesh reports that and is never tested for selection.
    if (face < 0 || face >= mesh.FNum()) return refuse("the face is not in the mesh");
    if (!mesh.f[face].GetFlag(MN_SEL)) return refuse("the face is not selected");
    if (prevFace < 0 || prevFace >= mesh.FNum() || prevFace == face) return refuse("the face repeats the one before");
    const int shared = SharedEdge(mesh, prevFace, face);
    if (shared < 0) return refuse("the face shares no edge with the one before");
    return shared;
}

ChainElement* MakeNextChainElement(const MNMesh& mesh, int prevFace, int face, const Point3& hit, bool align,
                                   const char** why) {
    const int shared = NextFaceEntryEdge(mesh, prevFace, face, why);
    if (shared < 0) return nullptr;
    auto* e = new ChainElement(face);
    e->edge = shared;
    // The start vertex is the end of the shared entry edge that lies nearer the click.
    e->vertex = NearerEdgeEnd(mesh, shared, hit);
    if (align) e->flags |= ELEM_ALIGN;
    return e;
}

int NearerEdgeEnd(const MNMesh& mesh, int edge, const Point3& p) {
    if (edge < 0 || edge >= mesh.ENum()) return -1;
    const MNEdge& ed = mesh.e[edge];
    return Length(mesh.P(ed.v1) - p) < Length(mesh.P(ed.v2) - p) ? ed.v1 : ed.v2;
}
