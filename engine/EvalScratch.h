// Buffers one evaluation fills and the next one reuses: the frames' sort keys and order, the
// grouping candidate lists, and the face-to-frame map the floods walk with.
#pragma once
#include "engine/FrameOrder.h"
#include "engine/GroupIndex.h"
#include "engine/UnfoldAhead.h"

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
    std::vector<int> candidates;
    std::vector<Point3> dirs;       // per frame: normal (with "By compl faces")
    std::vector<Point3> axisDirs;   // per frame: orienting axis (with "Parallel edges")
    std::vector<DWORD> masks;       // per frame: smoothing groups (with "By smooth group", types 0 and 1)
    std::vector<int> group;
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
    // Continuity: while a pass walks, the frames sharing a vertex with the frame of face f (that
    // frame left out) are neighbours[neighbourStart[f] .. neighbourStart[f + 1]), in frame order,
    // each with its face and orienting edge; faceDone mirrors the walk's visited mark of each face
    // and faceAxes the axes of each face's frame. All are by face, as the walk moves from face to
    // face, so that a search reads a few nearby entries instead of the large frame records.
    struct Neighbour {
        int frame, face, edge;
    };
    struct Axes {
        Point3 x, y;
    };
    bool continuityIndexed = false;
    std::vector<int> vertexFrameStart;
    std::vector<Neighbour> vertexFrames;
    std::vector<int> neighbourStart;
    std::vector<Neighbour> neighbours;
    std::vector<int> faceFrame;  // the frame of each face, or -1
    std::vector<Axes> faceAxes;
    std::vector<char> faceDone;
    std::vector<Neighbour> walkStack;
    std::vector<int> vertexFill;  // building the lists: where each vertex's next frame goes
};
