#include "ui/ChainDrawing.h"

#include "engine/Geometry.h"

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

ChainElement* MakeNextChainElement(const MNMesh& mesh, int prevFace, int face, const Point3& hit, bool align,
                                   const char** why) {
    auto refuse = [&](const char* reason) -> ChainElement* {
        if (why) *why = reason;
        return nullptr;
    };
    if (face < 0 || face >= mesh.FNum()) return refuse("the face is not in the mesh");
    if (!mesh.f[face].GetFlag(MN_SEL)) return refuse("the face is not selected");
    if (prevFace < 0 || prevFace >= mesh.FNum() || prevFace == face) return refuse("the face repeats the one before");
    const int shared = SharedEdge(mesh, prevFace, face);
    if (shared < 0) return refuse("the face shares no edge with the one before");
    auto* e = new ChainElement(face);
    e->edge = shared;
    const MNEdge& ed = mesh.e[shared];
    e->vertex = Length(mesh.P(ed.v1) - hit) < Length(mesh.P(ed.v2) - hit) ? ed.v1 : ed.v2;
    if (align) e->flags |= ELEM_ALIGN;
    return e;
}
