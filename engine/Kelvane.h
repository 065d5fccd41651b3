// The modifier: its parameter block reference, the user's picks and chains, the caches that each
// evaluation fills, the parameter values the last evaluation read, and the one-shot requests.
#pragma once
#include "chains/ChainList.h"
#include "engine/FaceFrame.h"
#include "sdk/Object.h"
#include "sdk/ParamBlock.h"
#include "shell/KelvaneInterface.h"

#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct EvalScratch;

// The modifier's scene chunks: the form Save writes (0xFFE5) and two older forms Load still reads.
enum ChunkId : USHORT { CHUNK_PICKS = 0xFFE3, CHUNK_PICKS_CHAINS_OLD = 0xFFE4, CHUNK_PICKS_CHAINS = 0xFFE5 };

class Kelvane : public Modifier, public IKelvane {
public:
    Kelvane();
    ~Kelvane() override;

    // Host protocol.
    void GetClassName(MSTR& s) override;
    Class_ID ClassID() override;
    void DeleteThis() override { delete this; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int) override { return pblock; }
    MSTR SubAnimName(int) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return pblock; }
    IParamBlock2* GetParamBlockByID(BlockID id) override;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return pblock; }
    void SetReference(int, RefTargetHandle rtarg) override;
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
        return REF_SUCCEED;
    }
    ReferenceTarget* Clone(RemapDir& remap) override;
    int HitTest(TimeValue, INode*, int, int, int, IPoint2*, ViewExp*, ModContext*) override { return 1; }
    // Draws the selected edges, the chains and the map centres while "Show map centers" is on
    // (Display.cpp); 0 when the node's object cannot be drawn as a poly mesh.
    int Display(TimeValue t, INode* node, ViewExp* vpt, int flags, ModContext* mc) override;
    CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
    const char* GetObjectName() override;
    BOOL ChangeTopology() override { return FALSE; }
    BOOL HasUVW() override { return TRUE; }
    void SetGenUVW(BOOL) override { HasUVW(); }
    void NotifyPreCollapse(INode* node, IDerivedObject* derObj, int index) override;
    // Editing (ui/EditLifecycle.cpp): the rollouts, the keys and the fifteen tools while open.
    void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
    void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
    // Ends the running tool.
    void NotifyPostCollapse(INode* node, Object* obj, IDerivedObject* derObj, int index) override;
    Interval LocalValidity(TimeValue t) override;
    ChannelMask ChannelsUsed() override { return kChannels; }
    ChannelMask ChannelsChanged() override { return kChannels; }
    void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) override;
    Class_ID InputType() override { return polyObjectClassID; }
    BaseInterface* GetInterface(Interface_ID id) override;
    // Picks and chains as one chunk (SceneChunk.cpp). IO_ERROR: a write failed, or the chunk read
    // ended early (what was complete before its end is kept).
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    // Published interface.
    void AppendPickedEdges(const std::vector<int>& edges) override;
    void AppendPickedFaces(const std::vector<int>& faces) override;
    std::vector<int> GetPickedEdges() const override { return pickedEdges; }
    std::vector<int> GetPickedFaces() const override { return pickedFaces; }
    void Request(KelvaneRequest request) override;
    bool ReadUVFromFace(int face, int forcedEdge) override;
    bool DrawChain(const std::vector<int>& faces, std::string* why) override;
    void ChainOperation(KelvaneChainOp op, int a, int b) override;
    std::vector<KelvaneChainInfo> GetChains() const override;
    std::vector<KelvaneFrameInfo> GetFrames() const override;
    std::vector<Point3> GetMapCenters() const override { return mapCenters; }
    int CurrentTool() const override;

    // Switches tool (a ToolId) on, or off when it is the current tool; nothing while the modifier
    // is not open for editing or for a number out of range.
    void ToggleTool(int tool);
    // Shows the arrow cursor and ends whichever of the fifteen tools is the current command mode.
    void ExitTools();

    // Writes the values of the "Default" button into the block at t.
    void SetDefaultParams(TimeValue t);
    // Validity of the parameters that shape the mapping.
    Interval GetValidity(TimeValue t);
    // The scene node whose pipeline holds the mod context, or null.
    INode* FindNode(ModContext* mc);

    // "Loop by angle": one walk from every selected edge, marking the walked edges.
    void TraceEdgeLoops(MNMesh& mesh, float loopAngle, DWORD mark);
    void TraceEdgeLoop(MNMesh& mesh, int edge, float loopAngle, DWORD mark);

    // Mapping passes and the steps after them.
    void ProjectGroups(MNMesh& mesh);
    void ProjectAllAsOne(MNMesh& mesh);
    void ProjectEachFace(MNMesh& mesh);
    // Position of the first loop edge equal to edge, else -1.
    int LoopEdgeIndex(int edge) const;
    // Whether two faces' smoothing groups match under "By smooth group".
    bool MatchSmoothGroups(const MNFace& a, const MNFace& b) const;
    // Width over height of the bitmap on the node's material for a material id.
    float GetImageAspect(int materialId);
    float GetMtlAspect(Mtl* m);
    // Continuity: the walk from a frame at one priority level, the best neighbour of a frame, and
    // the alignment of a neighbour's coordinates to a frame.
    void PropagateContinuity(MNMesh& mesh, int frameIndex, int level, bool check);
    int FindContinuityNeighbour(MNMesh& mesh, int frameIndex, int& sharedEdge, int& cornerA, int& cornerB,
                                int& priority);
    void AlignNeighbour(MNMesh& mesh, int a, int b, int cornerA, int cornerB);
    // Position of the first occurrence of a condition character in "Level", or -1.
    int ConditionPriority(char c) const;
    void FloodUnfold(MNMesh& mesh, int frameIndex);
    // "Group all" with "Chain on": a flood from every frame whose face no flood has reached yet;
    // with literalScans, FloodUnfold from every frame, each step scanning every frame.
    void FloodUnfoldAll(MNMesh& mesh);
    void FloodUnfoldByGroup(MNMesh& mesh, int frameIndex);
    // The unfolds the by-group floods listed (all but the plain scanning form), made in order.
    void UnfoldListedGroupFloods(MNMesh& mesh);
    // The frame of each face, for the floods (run before them); the frames of a frame's
    // edge-neighbouring faces in frame order.
    void IndexFramesByFace(const MNMesh& mesh);
    void NeighbourFrames(const MNMesh& mesh, int frame, std::vector<std::pair<int, int>>& out) const;
    // Chains: growing the active chain on the cached mesh, and laying every chain out in UV.
    void ExtendActiveChain(int count);
    void ShortenActiveChain(int count);
    void GrowActiveChain();
    void RingActiveChain();
    void ApplyChains(MNMesh& mesh);
    // One chain laid out element by element; the same with each element's own part worked out
    // ahead, block by block, on several threads.
    void LayOutChain(MNMesh& mesh, const Chain& chain);
    void LayOutChainPrepared(MNMesh& mesh, const Chain& chain);
    // The first chain element on the frame's face, over all chains; null when none.
    ChainElement* FindFrameElement(const FaceFrame& frame) const;
    void WeldUVVerts(MNMesh& mesh);
    // Reads a face's coordinates back into the parameters at t (the first frame when none given).
    void GetUVFromFace(MNMesh& mesh, TimeValue t, const FaceFrame* record = nullptr);

    // Viewport hit tests on a mesh with the node transform of the last evaluation (HitTests.cpp);
    // -1 without a mesh. The nearest edge (any face's when faceFilter is -1; within limit pixels
    // unless it is negative); the first edge within 4 pixels, and the first front-facing face under
    // the mouse, each updating its picked list; the face whose plane the mouse ray meets first,
    // with that point in object space.
    int HitTestEdge(const MNMesh* mesh, ViewExp* vp, IPoint2 m, int faceFilter, int limit);
    int PickEdge(const MNMesh* mesh, ViewExp* vp, IPoint2 m);
    int PickFace(const MNMesh* mesh, ViewExp* vp, IPoint2 m);
    int HitTestFace(const MNMesh* mesh, ViewExp* vp, IPoint2 m, Point3& hit);
    // The frame whose plane the mouse ray meets first (the later one on a tie), with the world hit
    // point; null before an evaluation. Valid until the next evaluation rebuilds the frames.
    FaceFrame* HitTestFrame(ViewExp* vp, IPoint2 m, Point3& hit);

    // Topology, geometry, flags, texture-map, selection, sub-object type and vertex colours.
    static constexpr ChannelMask kChannels = 0xB7;

    IParamBlock2* pblock = nullptr;
    std::vector<int> pickedEdges;
    std::vector<int> pickedFaces;
    std::vector<int> loopEdges;
    std::vector<FaceFrame> frames;
    std::vector<Point3> mapCenters;
    ChainList chains;
    std::string levels;
    int chainOn;
    int changeMap;
    int weld;
    int global;
    int chainLevel;
    float width;
    float height;
    float length;
    float uOffset, vOffset, wOffset;
    float uTile, vTile, wTile;
    float appliedWidth, appliedHeight, appliedLength;
    int vFlip, uFlip, wFlip;
    int mapCh;
    float angle;  // degrees
    float loopAngle;  // radians
    float kProp;
    int type;
    int condition;
    int groupCenter;
    int parallel;
    int parallelFace;
    float trsh;      // radians
    float trshFace;  // radians
    float weldThreshold;
    float continuityThreshold;  // radians
    INode* node = nullptr;
    MNMesh cachedMesh;
    // Whether the last evaluation reached its mesh. No pointer to that mesh is kept: the host
    // deletes it later, so readers use cachedMesh, which has the same positions.
    bool evaluated = false;
    Matrix3 nodeTM;
    int continued;
    int continuityByGroup;
    int progressiveContinuity;
    int bySmooth;
    int smoothType;
    int fit;
    int prop;
    bool setSizeFromFitRequested;
    bool fitWidthRequested;
    bool fitHeightRequested;
    bool imageAspectRequested;
    int edgeCenter;
    int mapCenter;
    int transformType;
    int loop;
    int showMapCenters;
    int autoWidth;
    HIMAGELIST generalToolImages;
    HIMAGELIST chainToolImages;
    HIMAGELIST chainTransformImages;
    // Tests only: grouping and floods scan every frame, as the passes are plainly described,
    // instead of using candidate lists and adjacency, and chains are laid out one element at a time.
    bool literalScans = false;
    // Tests only: items per block of the floods' and the chains' unfolds and of the listed
    // grouping's and the projections' threads (0: the usual size), so that small meshes also go
    // through several blocks; also the least growth of the frame records grown ahead.
    int unfoldBlock = 0;
    // Tests only: faces per block of the continuity lists and of the weld's corner lists (0: the
    // usual sizes), so that small meshes also have their lists built in several blocks on threads.
    int listBlock = 0;

private:
    std::unique_ptr<EvalScratch> scratch_;  // buffers reused across evaluations
    EvalScratch& Scratch();
    TimeValue evalTime_ = 0;  // time of the evaluation in progress
    // While continuity walks, the scratch holds the frames around each vertex, in frame order.
    // Only frames whose faces share a vertex can be neighbours, so the search looks at those alone.
    void IndexFramesByVertex(const MNMesh& mesh);
    // The search of FindContinuityNeighbour from frame a, whose face and orienting edge are given;
    // also gives the neighbour's face and orienting edge. While the walk is indexed it reads the
    // face's candidate list, else it scans every frame.
    int SearchNeighbour(MNMesh& mesh, int a, int aFace, int aEdge, int& sharedEdge, int& cornerA, int& cornerB,
                        int& priority, int& bFace, int& bEdge);
    // The alignment of AlignNeighbour on the two faces and the frames' axes; answers 1 when u was
    // reversed plus 2 when v was.
    int AlignMapFaces(MNMesh& mesh, int aFace, int bFace, const Point3& ax, const Point3& ay, Point3& bx, Point3& by,
                      int cornerA, int cornerB);

public:

private:
    // The size and matrix of one projection, and its mapping.
    struct Projection {
        float width, height, length;
        Matrix3 tm;
    };
    // Builds the frames in pass order, first clearing clearedFaceFlags on every face; with
    // globalFirst the frame "Global" puts first is built first. With projectAlong (a pass without
    // grouping) the first frame is projected as the pass does it and, once that has made the
    // channel and taken the requests, every other frame is projected on its own right after its
    // record is built. Returns the frames projected.
    int BuildFrames(MNMesh& mesh, DWORD clearedFaceFlags = 0, bool globalFirst = false, bool projectAlong = false);
    // A first evaluation's records, one per face, grown on a thread while the selection is
    // prepared and the mesh copied (see ModifyObject); the frame pass waits for them. Leaving
    // the evaluation's scope, it is waited for and forgotten.
    struct FramesGrowth {
        std::jthread thread;
        std::exception_ptr failed;
        int from = 0;  // the records kept from the last evaluation
        FramesGrowth*& slot;
        explicit FramesGrowth(FramesGrowth*& s) : slot(s) {}
        FramesGrowth(const FramesGrowth&) = delete;
        FramesGrowth& operator=(const FramesGrowth&) = delete;
        ~FramesGrowth() {
            if (thread.joinable()) thread.join();
            slot = nullptr;
        }
    };
    FramesGrowth* framesGrowth_ = nullptr;
    void StartFramesGrowth(int faces, FramesGrowth& growth);
    void BuildFramesLiteral(MNMesh& mesh);
    // The pass's step at frame i: its group (or the frame alone) boxed, sized, composed and mapped.
    void ProjectGroupAt(MNMesh& mesh, size_t i, bool grouping);
    // Grouping: whether frame b joins leader r's group, the candidate lists, and the frames that
    // may join a leader (into the scratch's candidates, in frame order).
    bool GroupJoins(const MNMesh& mesh, const FaceFrame& r, const FaceFrame& b) const;
    void IndexGroupCandidates(const MNMesh& mesh);
    void CollectGroupCandidates(const MNMesh& mesh, int leader);
    // The grouping pass through the lists: the groups found first, then boxed, sized and mapped.
    void ProjectListedGroups(MNMesh& mesh);
    bool AnyGroupCriterion() const { return parallelFace || parallel || bySmooth; }
    Projection SizeProjection(const MNMesh& mesh, const FaceFrame& leader, const Point3& boxMin, const Point3& boxMax);
    void ComposeMatrix(Projection& p, const FaceFrame& leader, const Point3* translation);
    // The matrix ComposeMatrix gives, and the map centre it records (with "TransformType" 1).
    // rotation: AngleRotation() worked out once for many projections, or null.
    Matrix3 ProjectionMatrix(const Projection& p, const FaceFrame& leader, const Point3* translation,
                             Point3* centre, const Matrix3* rotation = nullptr) const;
    Matrix3 AngleRotation() const;  // the turn by "Angle" about z
    Projection SizeWithoutRequests(const FaceFrame& leader, const Point3& boxMin, const Point3& boxMax) const;
    // The two halves of sizing shared by both: the fit from the box (answers the extent used by
    // the fit requests) and the "Auto width" and zero-size rules.
    Point3 FitExtent(Projection& p, const Point3& boxMin, const Point3& boxMax) const;
    void FinishSize(Projection& p, const FaceFrame& leader) const;
    int ProjectSingleFaces(MNMesh& mesh, size_t first, const Point3* translation, bool centred, bool markDone);
    // Parts of ProjectSingleFaces: whether it can run now; the map vertices of `count` faces laid
    // out (the scratch's firstVert holds their corner counts, made start positions), returning
    // the new vertex count; one face k projected; faces not mapped closed up, and the last sizes.
    bool SingleFacesReady(const MNMesh& mesh) const;
    size_t LayOutSingleFaces(MNMap& map, int count);
    // The same without the map (returns the end); with keyOf, the counts are the corners of
    // keys keyOf[0 .. count - 1].
    size_t StartPositions(int count, size_t base, const int* keyOf = nullptr);
    void ProjectSingleFace(MNMesh& mesh, MNMap& map, const FaceFrame& r, int k, size_t centreBase,
                           const Point3* translation, bool centred, bool markDone, const Matrix3& rotation);
    void CloseUpSingleFaces(MNMesh& mesh, MNMap& map, int start, int count, size_t total);
    void MapFaces(MNMesh& mesh, const Projection& p, const std::vector<int>& faces);
    void SelectWorkingFaces(MNMesh& mesh);
    TimeValue RequestTime() const;
    void ReadParams(TimeValue t, Interval& valid);
    void PrepareSelection(MNMesh& mesh, DWORD selLevel);
};

// Degrees to radians, the factor the evaluation uses.
constexpr float kDegToRad = 0.017453292f;

// True when the object's pipeline (derived objects and pipe branches) holds the mod context.
bool PipelineHasModContext(ModContext* mc, Object* obj);
