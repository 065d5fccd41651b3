// What lies under the mouse in a viewport: edges and faces of the modifier's cached mesh, and the
// frames of the last mapping pass. Everything is read by index from the cached mesh, which the
// modifier owns, so the tests never reach into a mesh an evaluation has since deleted.
#include "engine/HitTests.h"

#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "sdk/Interface.h"
#include "sdk/Viewport.h"
#include "sdk/Windows.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr DWORD kSkipFace = MN_DEAD | MN_HIDDEN;
constexpr DWORD kSkipEdge = MN_DEAD | MN_HIDDEN | MN_EDGE_INVIS;

// The viewport's graphics window with the identity transform, so that it projects world points.
GraphicsWindow* WorldGW(ViewExp* vp) {
    GraphicsWindow* gw = vp ? vp->getGW() : nullptr;
    if (gw) gw->setTransform(Matrix3(true));
    return gw;
}

// The window pixel of a world point as a float point with z = 0.
Point3 ScreenOf(GraphicsWindow* gw, const Point3& world) {
    IPoint3 s;
    gw->wTransPoint(&world, &s);
    return FlattenPoint(s, true);
}

bool VertexOk(const MNMesh& mesh, int v) { return v >= 0 && v < mesh.VNum(); }

// A face the tests consider: live, visible, with corners that exist.
bool FaceOk(const MNMesh& mesh, int f) {
    const MNFace& face = mesh.f[f];
    if (face.GetFlag(kSkipFace)) return false;
    return std::all_of(face.vtx.begin(), face.vtx.end(), [&](int v) { return VertexOk(mesh, v); });
}

bool EdgeOk(const MNMesh& mesh, int e) {
    const MNEdge& edge = mesh.e[e];
    return !edge.GetFlag(kSkipEdge) && VertexOk(mesh, edge.v1) && VertexOk(mesh, edge.v2);
}

// The closed screen outline of a face: its corners through tm, the first repeated at the end.
std::vector<Point3> FaceOutline(GraphicsWindow* gw, const MNMesh& mesh, int f, const Matrix3& tm) {
    std::vector<Point3> outline;
    for (int v : mesh.f[f].vtx) outline.push_back(ScreenOf(gw, mesh.v[v].p * tm));
    if (!outline.empty()) outline.push_back(outline.front());
    return outline;
}

Ray MouseRay(ViewExp* vp, IPoint2 m) {
    Ray ray;
    vp->MapScreenToWorldRay(static_cast<float>(m.x), static_cast<float>(m.y), ray);
    return ray;
}

bool Held(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

bool WorldToScreen(const Point3& world, IPoint2& screen, float& distance, bool clip) {
    ViewExp* vp = GetCOREInterface() ? GetCOREInterface()->GetActiveViewport() : nullptr;
    GraphicsWindow* gw = vp ? vp->getGW() : nullptr;
    RECT r{};
    if (!gw || !GetWindowRect(gw->getHWnd(), &r)) return false;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const float fov = vp->GetFOV();
    Matrix3 affine;
    vp->GetAffineTM(affine);
    const Point3 v = world * affine;
    distance = Length(v);
    // On the eye plane the formula divides by zero: rejected like a point behind the eye.
    if (!(v.z < 0.0f)) return false;
    const float k = std::fabs((static_cast<float>(w) * 0.5f) / std::tan(fov * 0.5f)) / v.z;
    const float fx = static_cast<float>(w) * 0.5f - k * v.x;
    const float fy = k * v.y + static_cast<float>(h) * 0.5f;
    if (!(std::fabs(fx) < 2e9f) || !(std::fabs(fy) < 2e9f)) return false;
    screen.x = static_cast<int>(fx);
    screen.y = static_cast<int>(fy);
    if (clip && (screen.x < 0 || screen.y < 0 || screen.x > w || screen.y > h)) return false;
    return true;
}

void UpdatePickList(std::vector<int>& list, int index) {
    const auto it = std::find(list.begin(), list.end(), index);
    if (Held(VK_MENU)) {
        if (it != list.end()) list.erase(it);
    } else if (Held(VK_CONTROL)) {
        if (it != list.end()) list.erase(it);
        else list.push_back(index);
    } else {
        list.assign(1, index);
    }
}

int Kelvane::HitTestEdge(const MNMesh* mesh, ViewExp* vp, IPoint2 m, int faceFilter, int limit) {
    if (!mesh) return -1;
    WorldGW(vp);
    const Point3 mouse = IPoint2ToPoint3(m);
    int best = 999999999;
    int result = -1;
    for (int e = 0; e < mesh->ENum(); ++e) {
        const MNEdge& edge = mesh->e[e];
        if (faceFilter != -1 && edge.f1 != faceFilter && edge.f2 != faceFilter) continue;
        if (!EdgeOk(*mesh, e)) continue;
        IPoint2 a, b;
        float depth;
        if (!WorldToScreen(mesh->v[edge.v1].p * nodeTM, a, depth, false)) continue;
        if (!WorldToScreen(mesh->v[edge.v2].p * nodeTM, b, depth, false)) continue;
        float d;
        if (!PointSegmentDistance(mouse, IPoint2ToPoint3(a), IPoint2ToPoint3(b), d)) continue;
        const bool within = limit < 0 ? d < static_cast<float>(best)
                                      : d < static_cast<float>(limit) && d < static_cast<float>(best);
        if (!within) continue;
        // The best distance is kept in whole pixels: a later edge must come under it rounded down.
        result = e;
        best = static_cast<int>(d);
    }
    return result;
}

int Kelvane::PickEdge(const MNMesh* mesh, ViewExp* vp, IPoint2 m) {
    if (!mesh) return -1;
    GraphicsWindow* gw = WorldGW(vp);
    if (!gw) return -1;
    const Point3 mouse = IPoint2ToPoint3(m);
    const bool keepList = Held(VK_MENU) || Held(VK_CONTROL);
    for (int e = 0; e < mesh->ENum(); ++e) {
        if (!EdgeOk(*mesh, e)) continue;
        const MNEdge& edge = mesh->e[e];
        const Point3 a = ScreenOf(gw, mesh->v[edge.v1].p * nodeTM);
        const Point3 b = ScreenOf(gw, mesh->v[edge.v2].p * nodeTM);
        float d;
        if (!PointSegmentDistance(mouse, a, b, d)) continue;
        if (d < 4.0f) {
            UpdatePickList(pickedEdges, e);
            return e;
        }
        // Alongside an edge but not on it: a plain click starts the list afresh.
        if (!keepList) pickedEdges.clear();
    }
    return -1;
}

int Kelvane::PickFace(const MNMesh* mesh, ViewExp* vp, IPoint2 m) {
    if (!mesh) return -1;
    GraphicsWindow* gw = WorldGW(vp);
    if (!gw) return -1;
    const Point3 mouse = IPoint2ToPoint3(m);
    // The mouse ray's direction in object space decides which side of a face the viewer sees.
    const Point3 dir = Inverse(nodeTM).VectorTransform(Normalize(MouseRay(vp, m).dir));
    for (int f = 0; f < mesh->FNum(); ++f) {
        if (!FaceOk(*mesh, f)) continue;
        if (!PointInOutline(mouse, FaceOutline(gw, *mesh, f, nodeTM))) continue;
        if (!(mesh->GetFaceNormal(f, true) % dir < 0.0f)) continue;
        UpdatePickList(pickedFaces, f);
        return f;
    }
    return -1;
}

int Kelvane::HitTestFace(const MNMesh* mesh, ViewExp* vp, IPoint2 m, Point3& hit) {
    if (!mesh) return -1;
    GraphicsWindow* gw = WorldGW(vp);
    if (!gw) return -1;
    const Point3 mouse = IPoint2ToPoint3(m);
    const Ray ray = MouseRay(vp, m);
    const Matrix3 toObject = Inverse(nodeTM);
    float best = 9999999.0f;
    int result = -1;
    std::vector<Point3> outline;
    for (int f = 0; f < mesh->FNum(); ++f) {
        if (!FaceOk(*mesh, f)) continue;
        const MNFace& face = mesh->f[f];
        outline.clear();
        // The plane's three points: the first corner, the next corner apart from it, and the
        // first later corner off the line through those two.
        Point3 P0, P1, P2;
        int found = 0;
        for (int k = 0; k < face.deg && k < static_cast<int>(face.vtx.size()); ++k) {
            const Point3 w = mesh->v[face.vtx[k]].p * nodeTM;
            outline.push_back(ScreenOf(gw, w));
            if (found == 0) {
                P0 = w;
                found = 1;
            } else if (found == 1) {
                if (w.Equals(P0, 1e-6f)) continue;
                P1 = w;
                found = 2;
            } else if (found == 2 && !IsParallel(Normalize(P1 - P0), Normalize(w - P0), 1e-4f, false)) {
                P2 = w;
                found = 3;
            }
        }
        if (found < 3 || outline.empty()) continue;
        outline.push_back(outline.front());
        if (!PointInOutline(mouse, outline)) continue;
        Point3 h;
        if (!RayPlaneIntersect(ray.p, ray.dir, P0, P1, P2, h)) continue;
        const float d = Length(h - ray.p);
        if (d < best) {
            best = d;
            result = f;
            hit = h * toObject;
        }
    }
    return result;
}

bool FaceFrame::HitTest(const MNMesh& mesh, ViewExp* vp, IPoint2 m, const Matrix3& tm) const {
    if (face < 0 || face >= mesh.FNum()) return false;
    const MNFace& f = mesh.f[face];
    if (!std::all_of(f.vtx.begin(), f.vtx.end(), [&](int v) { return VertexOk(mesh, v); })) return false;
    GraphicsWindow* gw = vp ? vp->getGW() : nullptr;
    if (!gw) return false;
    return PointInOutline(IPoint2ToPoint3(m), FaceOutline(gw, mesh, face, tm)) != 0;
}

FaceFrame* Kelvane::HitTestFrame(ViewExp* vp, IPoint2 m, Point3& hit) {
    if (!evaluated || !vp) return nullptr;
    WorldGW(vp);
    const Ray ray = MouseRay(vp, m);
    float best = 1e9f;
    FaceFrame* result = nullptr;
    for (FaceFrame& rec : frames) {
        if (!rec.HitTest(cachedMesh, vp, m, nodeTM)) continue;
        Point3 h;
        if (!RayPlaneIntersect(ray.p, ray.dir, rec.originPos * nodeTM, rec.otherPos * nodeTM, rec.centroid * nodeTM, h))
            continue;
        const float d = Length(h - ray.p);
        if (d <= best) {
            best = d;
            result = &rec;
            hit = h;
        }
    }
    return result;
}
