// Buffers one evaluation fills and the next one reuses: the frames' sort keys and order, the
// grouping candidate lists, and the face-to-frame map the floods walk with.
#pragma once
#include "engine/FrameOrder.h"
#include "engine/GroupIndex.h"
#include "engine/GroupSlots.h"
#include "engine/UnfoldAhead.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct EvalScratch {
    std::vector<int> firstLoopPos;  // per edge: first position in the loop edge list, or -1
    std::vector<FrameSortKey> keys;
    std::vector<ChosenEdge> keyEdge;  // face of each key, its edge and what the record reads; freed after use
    std::vector<int> order;         // keys in pass order
    // Grouping.
    DirectionBuckets normals, axes;
    SmoothBuckets smooth;
    bool useNormals = false, useAxes = false, useSmooth = false;  // which lists were built
    std::vector<int> everyFrame;    // fallback candidate list: all frames not yet taken
    std::vector<char> frameTaken;   // per frame: its face is marked done (grouped)
    std::vector<int> candidates;     // the frames that join a leader, in frame order
    std::vector<int> candidateRuns;  // where each run of candidates from one list starts
    std::vector<int> mergeBuffer;
    std::vector<Point3> dirs;       // per frame: normal (with "By compl faces")
    std::vector<Point3> axisDirs;   // per frame: orienting axis (with "Parallel edges")
    std::vector<DWORD> masks;       // per frame: smoothing groups (with "By smooth group", types 0 and 1)
    std::vector<int> group;
    GroupSlots groupSlots;  // the groups found through the lists, face by face
    std::vector<UVWMapper> groupMappers;
    std::vector<char> groupMapped;  // per group: its matrix is finite and its faces are mapped
    // "Group all" flood: the face of each frame, the faces reached, the walk's stack and joined
    // faces, and the unfolds in their order (face unfolded, next to which face, across which edge).
    std::vector<int> faceOfFrame;
    std::vector<char> floodDone;
    struct FloodStep {
        int face;
        unsigned begin, next, end;
    };
    std::vector<FloodStep> floodStack;
    std::vector<int> floodJoined;
    std::vector<UnfoldLink> floodLinks;
    UnfoldScratch floodUnfold;
    // Continuity by group flood: the walk's stack, and each step's neighbouring (frame, face)
    // candidates and joined frames in shared lists.
    struct GroupFloodStep {
        int frame;
        size_t next, candidateBegin, candidateEnd, joinedBegin, nextJoined;
        bool listed;
    };
    std::vector<GroupFloodStep> groupFloodStack;
    std::vector<std::pair<int, int>> groupFloodCandidates, groupFloodNear;
    std::vector<int> groupFloodJoined;
    std::vector<UnfoldLink> groupFloodLinks;  // the unfolds the floods listed, in order
    // Chains: of each element of two blocks, worked out ahead of the layout (see LayOutChainPrepared).
    struct ChainPrep {
        int edge = -1;  // shared with the element before it, -1 when none
        UnfoldPrep unfold;
        UVFrameCorners at;  // its frame's corners at that edge and its start vertex
        Matrix3 tm;         // its transform (times the identity when it is not aligned)
    };
    std::vector<ChainPrep> chainPrep[2];
    // Frames projected each on its own: where each one's new map vertices start, and which
    // were not mapped.
    std::vector<int> firstVert;
    std::vector<char> skipped;
    // Floods: the frame of each face (-1 for faces without one).
    std::vector<int> frameOfFace;
    // Continuity: while a pass walks, the search from the frame of face f reads only the events
    // of f: what each neighbouring frame (sharing a vertex, in frame order) does to the search's
    // slots, worked out once from the mesh and the "Level" conditions, as the conditions read
    // nothing the walk changes. faceReached mirrors the walk's visited mark of each face, faceDead
    // marks the dead faces and faceAxes holds the axes of each face's frame. All are by face, as
    // the walk moves from face to face.
    struct Neighbour {
        int frame, face, edge;
    };
    // A face's axes, with the range of its events in its block beside them: one step of the walk
    // reads one record of the face (a 1M-face walk is bound by the pages it touches).
    struct alignas(32) Axes {
        Point3 x, y;
        int eventBegin = 0, eventEnd = 0;
    };
    // One slot write of the search: the neighbour on face `face` offers corners (cornerA,
    // cornerB) for slot `slot`. kind: ContinuityReturn ends the search with it, else it is written
    // (with ContinuityExact when exact), with ContinuityKeepExact only unless the slot holds an
    // exact candidate.
    struct ContinuityEvent {
        int face;
        int cornerA, cornerB;
        unsigned char slot, kind;
    };
    static constexpr unsigned char ContinuityReturn = 1, ContinuityExact = 2, ContinuityKeepExact = 4;
    bool continuityIndexed = false;
    std::vector<int> vertexFaceStart;  // building the lists: the faces around each vertex
    std::vector<int> vertexFaces;
    std::vector<int> vertexFill;
    // The events of face f are eventChunks[f >> eventShift] from faceAxes[f].eventBegin to its
    // eventEnd; blocks are built on separate threads.
    static constexpr int kEventShift = 14;  // the usual block: 16384 faces
    int eventShift = kEventShift;
    std::vector<std::vector<ContinuityEvent>> eventChunks;
    std::vector<int> faceFrame;  // the frame of each face, or -1
    std::vector<int> faceEdge;   // the orienting edge of each face's frame
    std::vector<Point3> edgeDir;  // building the lists: the direction of each edge
    std::vector<Axes> faceAxes;
    // One bit per face, so that the marks a search reads stay in the cache.
    std::vector<uint64_t> faceReached, faceDead;
    bool Reached(int f) const { return (faceReached[static_cast<size_t>(f) / 64] >> (f % 64)) & 1; }
    bool Dead(int f) const { return (faceDead[static_cast<size_t>(f) / 64] >> (f % 64)) & 1; }
    void Reach(int f) { faceReached[static_cast<size_t>(f) / 64] |= uint64_t{1} << (f % 64); }
    std::vector<int> walkReached;  // the faces a walk reached, marked on the mesh when it ends
    std::vector<int> walkStack;  // faces
    // Weld: the corners around each vertex that its group is built from, by vertex.
    struct WeldCorner {
        int face, corner, mapVert;
    };
    std::vector<int> weldStart, weldFill, weldGroup;
    std::vector<WeldCorner> weldCorners;
};
