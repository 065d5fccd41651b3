// The faces of a grouping pass's groups laid out one after another (each group's leader first,
// then its members in frame order), and the per-face work of their projections done on threads:
// each face's corners boxed in its leader's frame, and each face's corners mapped in its place.
#pragma once
#include "engine/FaceFrame.h"
#include "sdk/UVWMapper.h"

#include <vector>

struct GroupSlots {
    std::vector<int> start;  // group g's slots run from start[g] to start[g + 1]
    std::vector<int> frame;  // per slot: its frame
    std::vector<int> face;   // per slot: its frame's face
    struct Box {
        float minX, minY, maxX, maxY;
    };
    std::vector<Box> box;       // per slot: its face's corners in the leader's frame, from an empty box
    std::vector<int> corners;   // per slot: its face's corner count, -1 for a dead face
    std::vector<int> firstVert;  // per slot: its first new map vertex, -1 when it is not mapped
    std::vector<int> group;      // per slot: its group
    std::vector<int> slotOfFace;  // per mesh face: its slot, -1 for none
};

// Fills the slots' faces, boxes and corner counts (slots.start and slots.frame set).
void BoxGroupSlots(const MNMesh& mesh, const std::vector<FaceFrame>& frames, GroupSlots& slots, int minPerThread);

// Widens min and max by group g's slot boxes in slot order: the same as GrowFaceBox2D on each of
// its faces in turn, as each box keeps the first of equal extremes and skips NaN as it does.
void FoldGroupBox(const GroupSlots& slots, int g, Point3& min, Point3& max);

// Maps the faces of the groups with mapped[g] set through mappers[g], one new map vertex per
// corner, appended in slot order (what MNMesh::ApplyMapper on each group's faces in turn gives),
// and marks every slot's face done.
void MapGroupSlots(MNMesh& mesh, MNMap& map, GroupSlots& slots,
                   const std::vector<UVWMapper>& mappers, const std::vector<char>& mapped, int minPerThread);
