// The modifier's published interface: what a host or script reaches beyond evaluation. The
// modifier hands it out from GetInterface(KELVANE_INTERFACE_ID).
#pragma once
#include "sdk/Animatable.h"
#include "sdk/Point3.h"

#include <string>
#include <vector>

constexpr Interface_ID KELVANE_INTERFACE_ID(0x7EA575DA, 0x1F0E0001);

// One face's mapping frame as the last evaluation left it.
struct KelvaneFrameInfo {
    int face = -1;
    int edge = -1;        // orienting edge
    int originVert = -1;  // end of the edge the frame starts from
    int otherVert = -1;
    Point3 axisX, axisY, axisZ;
    Point3 origin;
    float edgeLength = 0.0f;
    int orderKey = -1;
};

// The one-shot requests of the rollout buttons.
enum KelvaneRequest {
    KELVANE_REQUEST_IMAGE_ASPECT,  // "Get image aspect"
    KELVANE_REQUEST_FIT_WIDTH,     // "F" beside Width
    KELVANE_REQUEST_FIT_HEIGHT,    // "F" beside Height
    KELVANE_REQUEST_SIZE_FROM_FIT, // "Set size from fit"
};

// One chain element and one chain as the modifier holds them.
struct KelvaneElementInfo {
    int face = -1, edge = -1, vertex = -1;
    float angle = 0.0f;
    Point3 offset, scale;
    int flags = 0;
};
struct KelvaneChainInfo {
    bool active = false;
    std::vector<KelvaneElementInfo> elements;
};

// The operations of the Chains rollout and the chain tools on the chain list.
enum KelvaneChainOp {
    KELVANE_CHAIN_EXTEND,         // a = steps (-1: as far as it goes)
    KELVANE_CHAIN_SHORTEN,        // a = elements to drop
    KELVANE_CHAIN_GROW,
    KELVANE_CHAIN_RING,
    KELVANE_CHAIN_REVERSE,
    KELVANE_CHAIN_RESET,
    KELVANE_CHAIN_ACTIVATE,       // a = chain index
    KELVANE_CHAIN_CYCLE,          // a = face, -1: the active chain's first face
    KELVANE_CHAIN_MOVE_FRONT,
    KELVANE_CHAIN_MOVE_BACK,
    KELVANE_CHAIN_DELETE_ACTIVE,
    KELVANE_CHAIN_DELETE_ALL,
    KELVANE_CHAIN_CUT,            // a, b = the two faces
    KELVANE_CHAIN_JOIN,           // a, b = the two faces
    KELVANE_CHAIN_PROPAGATE,      // a = face of the source element, -1: the active chain's first
};

class IKelvane : public BaseInterface {
public:
    Interface_ID GetID() const override { return KELVANE_INTERFACE_ID; }

    // Appends to the picked edges or faces, as the pick tools do, and notifies the dependents.
    // Indices are kept as given; the evaluation skips those outside the mesh.
    virtual void AppendPickedEdges(const std::vector<int>& edges) = 0;
    virtual void AppendPickedFaces(const std::vector<int>& faces) = 0;
    virtual std::vector<int> GetPickedEdges() const = 0;
    virtual std::vector<int> GetPickedFaces() const = 0;

    // Does what the request's button does, and notifies the dependents.
    virtual void Request(KelvaneRequest request) = 0;
    // Reads face's coordinates on the last evaluated mesh back into the parameters, as the Get UV
    // tool does (forcedEdge: an edge of the face to orient by, or -1), and notifies the dependents.
    // False when the face is not in that mesh.
    virtual bool ReadUVFromFace(int face, int forcedEdge) = 0;
    // Draws a chain as the chain tool does for plain clicks at each face's centroid on the last
    // evaluated mesh, followed by a double click: the new chain is appended and made active. False
    // (nothing changed) when the tool would refuse a face; why then names the face and the reason.
    virtual bool DrawChain(const std::vector<int>& faces, std::string* why) = 0;
    // Runs one chain operation, then notifies the dependents.
    virtual void ChainOperation(KelvaneChainOp op, int a, int b) = 0;
    virtual std::vector<KelvaneChainInfo> GetChains() const = 0;
    // The frames of the last evaluation in their pass order, and its map centres.
    virtual std::vector<KelvaneFrameInfo> GetFrames() const = 0;
    virtual std::vector<Point3> GetMapCenters() const = 0;
    // The tool (0 to 14) whose command mode is the host's current one while the modifier is open
    // for editing; -1 when none is, or when the modifier is not open.
    virtual int CurrentTool() const = 0;
};

inline IKelvane* GetKelvaneInterface(Animatable* obj) {
    return obj ? static_cast<IKelvane*>(obj->GetInterface(KELVANE_INTERFACE_ID)) : nullptr;
}
