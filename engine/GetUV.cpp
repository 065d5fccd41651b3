// Get UV from face: turns the coordinates a face carries back into size, angle, offsets and
// mirroring, so that the next evaluation maps with values taken from that face.
#include "engine/Geometry.h"
#include "engine/Kelvane.h"
#include "sdk/Interface.h"
#include "shell/FrameParams.h"

#include <algorithm>

#include <cmath>

void Kelvane::GetUVFromFace(MNMesh& mesh, TimeValue t, const FaceFrame* record) {
    if (frames.empty() && !record) return;
    const FaceFrame& r = record ? *record : frames.front();
    if (mapCh > mesh.MNum() || !r.uvValid || !pblock) return;

    // A face whose coordinates span no area gives nothing to read.
    const Point3 e1 = FlattenUV(r.uvOther - r.uvOrigin, true), e2 = FlattenUV(r.uvThird - r.uvOrigin, true);
    const float area = Length(e1 ^ e2);
    if (!(area > 0.0f) || !std::isfinite(area)) return;

    const Point3 A = r.originPos * r.frameInv, B = r.thirdPos * r.frameInv;
    const float dx = B.x - A.x, dy = B.y - A.y;
    const Matrix3& R = r.uvFrameInv;
    const Point3 a = FlattenUV(r.uvOrigin, true) * R, b = FlattenUV(r.uvThird, true) * R;
    const float du = b.x - a.x, dv = b.y - a.y;

    float w = (du != 0.0f && dx != 0.0f) ? std::fabs(dx / du) : 10.0f;
    if (!std::isfinite(w)) w = 10.0f;
    float h = (dv != 0.0f && dy != 0.0f) ? std::fabs(dy / dv) : 0.0f;
    if (h == 0.0f || !std::isfinite(h)) {
        if (kProp == 0.0f) kProp = 1.0f;
        h = w / kProp;
    }
    const float k = w / h;
    if (!std::isfinite(h) || !std::isfinite(k) || h == 0.0f) return;

    // The angle keeps its sign: the edge's UV direction is (cos a, sin a), R's first row (cos a, -sin a).
    const bool mirrored = R[2].z < 0.0f;
    const float radians = std::atan2(-R[0].y, R[0].x);
    const float degrees = radians * 57.2957763671875f;
    // Offsets from the UV origin itself, in the units the next evaluation uses: half sizes along
    // U and V for "Edge", mesh units along the frame's axes before rotation for "Map". A mirrored
    // face has its v reversed (v' = 1 - v) by the flip that is written with it.
    const Point3 origin = r.uvFrame.GetRow(3);
    const float ov = mirrored ? 1.0f - origin.y : origin.y;
    float uOff, vOff;
    if (transformType == 1) {
        const float rx = origin.x * w, ry = ov * h;
        const float c = std::cos(radians), s = std::sin(radians);
        uOff = -(rx * c + ry * s);
        vOff = -(-rx * s + ry * c);
    } else {
        uOff = -2.0f * origin.x;
        vOff = -2.0f * ov;
    }
    if (!std::isfinite(uOff) || !std::isfinite(vOff) || !std::isfinite(degrees)) return;

    width = w;
    height = h;
    kProp = k;
    angle = degrees;
    uFlip = mirrored ? 1 : 0;
    vFlip = wFlip = 0;
    uTile = vTile = wTile = 1.0f;
    mapCenter = edgeCenter = groupCenter = fit = 0;

    IParamBlock2* pb = pblock;
    pb->SetValue(PARAM_U_OFFSET, t, uOff);
    pb->SetValue(PARAM_V_OFFSET, t, vOff);
    pb->SetValue(PARAM_WIDTH, t, w);
    pb->SetValue(PARAM_HEIGHT, t, h);
    pb->SetValue(PARAM_U_TILE, t, 1.0f);
    pb->SetValue(PARAM_V_TILE, t, 1.0f);
    pb->SetValue(PARAM_W_TILE, t, 1.0f);
    pb->SetValue(PARAM_U_FLIP, t, uFlip);
    pb->SetValue(PARAM_V_FLIP, t, vFlip);
    pb->SetValue(PARAM_ANGLE, t, degrees);
    pb->SetValue(PARAM_MAP_CENTER, t, 0);
    pb->SetValue(PARAM_EDGE_CENTER, t, 0);
    pb->SetValue(PARAM_GROUP_CENTER, t, 0);
    pb->SetValue(PARAM_K_PROP, t, k);
    pb->SetValue(PARAM_MAP_CH, t, mapCh);
    pb->SetValue(PARAM_FIT, t, 0);
}

bool Kelvane::ReadUVFromFace(int face, int forcedEdge) {
    if (face < 0 || face >= cachedMesh.FNum()) return false;
    // A forced edge that is not an edge of the face cannot orient it: the face's own edge is used.
    const auto& edges = cachedMesh.f[face].edg;
    if (std::find(edges.begin(), edges.end(), forcedEdge) == edges.end()) forcedEdge = -1;
    FaceFrame record;
    record.Build(cachedMesh, face, type, edgeCenter, true, mapCh, forcedEdge);
    GetUVFromFace(cachedMesh, GetCOREInterface()->GetTime(), &record);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
}
