// The modifier's guides in a viewport: the selected edges with their pivots, the chains through
// their faces' centres and the map centres of the last projection, drawn on the object at the top
// of the node's stack.
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "sdk/Viewport.h"

namespace {

// User-interface colour of selected sub-objects' guides.
constexpr int kGuideColor = 25;
const Point3 kActiveChainColor(0.0f, 1.0f, 1.0f);
const Point3 kChainColor(0.0f, 1.0f, 0.0f);

bool VertexInMesh(const MNMesh& mesh, int v) { return v >= 0 && v < mesh.VNum(); }
bool EdgeInMesh(const MNMesh& mesh, int e) { return e >= 0 && e < mesh.ENum(); }
// A face that exists in the mesh and is neither dead nor hidden.
bool FaceShown(const MNMesh& mesh, int f) {
    return f >= 0 && f < mesh.FNum() && !mesh.f[f].GetFlag(MN_DEAD | MN_HIDDEN);
}

void DrawEdgeGuides(GraphicsWindow& gw, const MNMesh& mesh, int edgeCenter) {
    Point3 pts[2];
    int visible[2] = {1, 1};
    for (const MNEdge& e : mesh.e) {
        if (!e.GetFlag(MN_SEL) || e.GetFlag(MN_DEAD | MN_HIDDEN | MN_EDGE_INVIS)) continue;
        pts[0] = mesh.P(e.v1);
        pts[1] = mesh.P(e.v2);
        gw.polyline(2, pts, nullptr, 0, visible);
        Point3 pivot = edgeCenter == 0 ? pts[0] : edgeCenter == 2 ? pts[1] : (pts[0] + pts[1]) * 0.5f;
        gw.marker(&pivot, CIRCLE_MRKR);
    }
}

// A marker at a chain element's start vertex; none when the vertex is unset or not in the mesh.
void MarkStartVertex(GraphicsWindow& gw, const MNMesh& mesh, const ChainElement& elem) {
    if (!VertexInMesh(mesh, elem.vertex)) return;
    Point3 p = mesh.P(elem.vertex);
    gw.marker(&p, CIRCLE_MRKR);
}

// Each pair of consecutive elements on shown faces: a line from face centre through the entry
// edge's midpoint to the next face centre, and markers at the start vertices.
void DrawChainGuide(GraphicsWindow& gw, const MNMesh& mesh, const Chain& chain) {
    Point3 pts[3];
    int visible[3] = {1, 1, 1};
    for (int k = 1; k < chain.Count(); ++k) {
        const ChainElement& prev = *chain.elements[k - 1];
        const ChainElement& elem = *chain.elements[k];
        if (!FaceShown(mesh, prev.face) || !FaceShown(mesh, elem.face)) continue;
        pts[0] = FaceCenter(mesh, prev.face);
        pts[2] = FaceCenter(mesh, elem.face);
        // An entry edge that the drawn mesh does not have leaves the line out, not the markers.
        if (elem.edge == -1 || EdgeInMesh(mesh, elem.edge)) {
            pts[1] = elem.edge == -1 ? (pts[0] + pts[2]) * 0.5f : EdgeMidpoint(mesh, elem.edge);
            gw.polyline(3, pts, nullptr, 0, visible);
        }
        if (k == 1) {
            MarkStartVertex(gw, mesh, prev);
            gw.marker(&pts[0], CIRCLE_MRKR);
        }
        MarkStartVertex(gw, mesh, elem);
    }
}

}  // namespace

int Kelvane::Display(TimeValue t, INode* inode, ViewExp* vpt, int, ModContext*) {
    if (!showMapCenters) return 1;
    if (!inode || !vpt) return 0;
    Object* obj = inode->EvalWorldState(t, TRUE).obj;
    if (!obj || obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return 0;
    Object* converted = obj->ConvertToType(t, polyObjectClassID);
    if (!converted) return 0;
    // A poly object made for this drawing belongs to us and goes when the drawing is done.
    auto dispose = [&] {
        if (converted != obj) converted->DeleteThis();
    };
    auto* poly = dynamic_cast<PolyObject*>(converted);
    GraphicsWindow* gw = vpt->getGW();
    if (!poly || !gw) {
        dispose();
        return 0;
    }
    const MNMesh& mesh = poly->GetMesh();

    gw->setTransform(inode->GetObjectTM(t));
    const DWORD limits = gw->getRndLimits();
    gw->setRndLimits(limits & ~GW_ILLUM);
    gw->setColor(LINE_COLOR, GetUIColor(kGuideColor));

    DrawEdgeGuides(*gw, mesh, edgeCenter);
    if (chainOn) {
        for (const Chain* chain : chains.chains) {
            gw->setColor(LINE_COLOR, (chain->flags & CHAIN_ACTIVE) ? kActiveChainColor : kChainColor);
            DrawChainGuide(*gw, mesh, *chain);
        }
    }
    // Map centres take the colour last set: the last chain's, else the guide colour.
    for (Point3 centre : mapCenters) gw->marker(&centre, SM_DOT_MRKR);

    gw->setRndLimits(limits);
    dispose();
    return 1;
}
