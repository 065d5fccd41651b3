// The modifier's viewport guides: what reaches the graphics window for selected edges, chains and
// map centres, objects that cannot be drawn, and chains whose indices the drawn mesh lacks.
#include "chains/ChainList.h"
#include "engine/Kelvane.h"
#include "sdk/Viewport.h"
#include "support/ChainBuilders.h"
#include "support/MeshBuilders.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using kvtest::Elem;
using kvtest::SharedEdgeOf;
using Calls = std::vector<std::string>;

std::string Text(const Point3& p) {
    std::ostringstream s;
    s << p.x << ' ' << p.y << ' ' << p.z;
    return s.str();
}

// Writes every call down as one line of text: "color r g b", "line p / p [open|closed] <visible
// flag per segment>", "circle p", "dot p", "transform p" (its translation), "limits n".
class RecordingWindow : public GraphicsWindow {
public:
    static constexpr DWORD kLimits = GW_WIREFRAME | GW_ILLUM | GW_Z_BUFFER;
    Calls calls;

    void setTransform(const Matrix3& m) override { calls.push_back("transform " + Text(m.GetTrans())); }
    Matrix3 getTransform() override { return {}; }
    DWORD wTransPoint(const Point3*, IPoint3*) override { return 0; }
    HWND getHWnd() override { return nullptr; }
    DWORD getRndLimits() override { return kLimits; }
    void setRndLimits(DWORD limits) override { calls.push_back("limits " + std::to_string(limits)); }
    void setColor(ColorType t, float r, float g, float b) override {
        calls.push_back((t == LINE_COLOR ? "color " : "fill ") + Text({r, g, b}));
    }
    void polyline(int ct, Point3* xyz, Point3*, int closed, int* es) override {
        std::string s = "line";
        for (int i = 0; i < ct; ++i) s += (i ? " / " : " ") + Text(xyz[i]);
        s += closed ? " closed " : " open ";
        for (int i = 0; i < (closed ? ct : ct - 1); ++i) s += es && !es[i] ? '0' : '1';
        calls.push_back(s);
    }
    void marker(Point3* xyz, MarkerType type) override {
        const char* name = type == CIRCLE_MRKR ? "circle " : type == SM_DOT_MRKR ? "dot " : "marker? ";
        calls.push_back(name + Text(*xyz));
    }
};

class FakeView : public ViewExp {
public:
    RecordingWindow gw;
    GraphicsWindow* getGW() override { return &gw; }
    void MapScreenToWorldRay(float, float, Ray&) override {}
    void GetAffineTM(Matrix3& tm) override { tm = Matrix3(); }
    float GetFOV() override { return 1.0f; }
    HWND GetHWnd() override { return nullptr; }
};

// A node whose stack evaluates to a chosen object, placed at (10, 20, 30).
class FakeNode : public INode {
public:
    ObjectState state;
    int evaluations = 0;
    BOOL evalHidden = FALSE;
    const char* GetName() override { return "fake"; }
    Matrix3 GetObjectTM(TimeValue, Interval*) override { return TransMatrix(Point3(10.0f, 20.0f, 30.0f)); }
    Object* GetObjectRef() override { return state.obj; }
    const ObjectState& EvalWorldState(TimeValue, BOOL hidden) override {
        ++evaluations;
        evalHidden = hidden;
        return state;
    }
    Mtl* GetMtl() override { return nullptr; }
};

// A shape that would even convert: only its super class keeps it from being drawn.
struct ShapeObject : PolyObject {
    SClass_ID SuperClassID() override { return 0x40; }
};
// A geometric object of another class without a conversion to a poly object.
struct UnconvertibleObject : Object {
    Class_ID ClassID() override { return Class_ID(0x4B5E00F1, 0); }
};
// A geometric object whose conversion makes a new poly object each time; counts their disposals.
struct ConvertingObject : Object {
    struct Converted : PolyObject {
        explicit Converted(int& n) : disposed(n) {}
        ~Converted() override { ++disposed; }
        int& disposed;
    };
    MNMesh mesh;
    int disposed = 0;
    Class_ID ClassID() override { return Class_ID(0x4B5E00F2, 0); }
    Object* ConvertToType(TimeValue, Class_ID id) override {
        if (id != polyObjectClassID) return nullptr;
        auto* p = new Converted(disposed);
        p->mm = mesh;
        return p;
    }
};

// Quads of widths 1, 2, 3, 4 along x: vertex i at (x_i, 0, 0), vertex 5 + i above it at y = 1,
// x = 0, 1, 3, 6, 10; face k is (k, k + 1, 6 + k, 5 + k), centred at ((x_k + x_k+1) / 2, 0.5, 0).
// The edge between faces k - 1 and k has its midpoint at (x_k, 0.5, 0), off the centres' halfway.
MNMesh WideningStrip() {
    const float xs[5] = {0.0f, 1.0f, 3.0f, 6.0f, 10.0f};
    std::vector<Point3> pts;
    for (float y : {0.0f, 1.0f})
        for (float x : xs) pts.emplace_back(x, y, 0.0f);
    return testmesh::FromFaces(pts, {{0, 1, 6, 5}, {1, 2, 7, 6}, {2, 3, 8, 7}, {3, 4, 9, 8}});
}

// A chain over the faces in order: each element enters across the edge shared with the face before
// it and starts at the face's first corner (for the first element, the face's last edge).
Chain* ChainOver(const MNMesh& m, const std::vector<int>& faces, int flags = 0) {
    std::vector<ChainElement*> elems;
    for (size_t k = 0; k < faces.size(); ++k) {
        const int f = faces[k];
        elems.push_back(Elem(f, k ? SharedEdgeOf(m, faces[k - 1], f) : m.f[f].edg[3], m.f[f].vtx[0]));
    }
    auto* c = new Chain(elems);
    c->flags = flags;
    return c;
}

const std::string kGuide = "color 1 0.5 0";
const std::string kCyan = "color 0 1 1";
const std::string kGreen = "color 0 1 0";

class DisplayTest : public ::testing::Test {
protected:
    DisplayTest() {
        mod->showMapCenters = 1;
        poly.mm = WideningStrip();
        node.state.obj = &poly;
    }
    int Draw() { return mod->Display(0, &node, &view, 0, nullptr); }
    // What was drawn between the set-up and the restore, checking both; colours included.
    Calls Drawn() {
        const Calls& c = view.gw.calls;
        const std::string off = "limits " + std::to_string(RecordingWindow::kLimits & ~GW_ILLUM);
        const std::string restore = "limits " + std::to_string(RecordingWindow::kLimits);
        if (c.size() < 4 || c[0] != "transform 10 20 30" || c[1] != off || c.back() != restore) {
            ADD_FAILURE() << "set-up or restore missing";
            return c;
        }
        return Calls(c.begin() + 2, c.end() - 1);
    }
    MNMesh& Mesh() { return poly.mm; }
    void Select(int edge, DWORD extra = 0) { Mesh().e[edge].SetFlag(MN_SEL | extra); }

    kvtest::ModPtr mod = kvtest::NewModifier();
    PolyObject poly;
    FakeNode node;
    FakeView view;
};

TEST_F(DisplayTest, DisplayOffDrawsNothingWhateverTheObject) {
    ShapeObject shape;
    UnconvertibleObject other;
    ConvertingObject converting;
    Select(0);
    mod->showMapCenters = 0;
    for (Object* obj : std::vector<Object*>{&poly, &shape, &other, &converting}) {
        node.state.obj = obj;
        EXPECT_EQ(Draw(), 1);
    }
    EXPECT_TRUE(view.gw.calls.empty());
    EXPECT_EQ(node.evaluations, 0);
}

TEST_F(DisplayTest, ObjectsThatAreNoPolyMeshReturnZeroAndTouchNothing) {
    ShapeObject shape;
    shape.mm = WideningStrip();
    shape.mm.e[0].SetFlag(MN_SEL);
    UnconvertibleObject other;
    for (Object* obj : std::vector<Object*>{&shape, &other}) {
        node.state.obj = obj;
        EXPECT_EQ(Draw(), 0);
    }
    EXPECT_TRUE(view.gw.calls.empty());
}

TEST_F(DisplayTest, NothingToShowOnlySetsUpAndRestores) {
    // Chains exist but "Chain on" is off.
    mod->chains.Append(ChainOver(Mesh(), {0, 1}, CHAIN_ACTIVE));
    EXPECT_EQ(Draw(), 1);
    EXPECT_EQ(node.evaluations, 1);
    EXPECT_TRUE(node.evalHidden);
    EXPECT_EQ(view.gw.calls, (Calls{"transform 10 20 30", "limits 257", kGuide, "limits 259"}));
}

TEST_F(DisplayTest, SelectedEdgesWithTheirPivots) {
    // Edge 0 runs from vertex 0 (0, 0, 0) to vertex 1 (1, 0, 0).
    ASSERT_EQ(Mesh().e[0].v1, 0);
    ASSERT_EQ(Mesh().e[0].v2, 1);
    const std::string line = "line 0 0 0 / 1 0 0 open 1";
    const struct {
        int edgeCenter;
        std::string pivot;
    } cases[] = {{0, "circle 0 0 0"}, {1, "circle 0.5 0 0"}, {2, "circle 1 0 0"}, {3, "circle 0.5 0 0"}};
    Select(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edgeCenter);
        view.gw.calls.clear();
        mod->edgeCenter = c.edgeCenter;
        EXPECT_EQ(Draw(), 1);
        EXPECT_EQ(Drawn(), (Calls{kGuide, line, c.pivot}));
    }
}

TEST_F(DisplayTest, DeadHiddenAndInvisibleEdgesAreSkipped) {
    Select(0, MN_DEAD);
    Select(1, MN_HIDDEN);
    Select(4, MN_EDGE_INVIS);
    Select(2);  // from vertex 6 (1, 1, 0) to vertex 5 (0, 1, 0), pivot at its first vertex
    ASSERT_EQ(Mesh().e[2].v1, 6);
    Draw();
    EXPECT_EQ(Drawn(), (Calls{kGuide, "line 1 1 0 / 0 1 0 open 1", "circle 1 1 0"}));
}

TEST_F(DisplayTest, ChainsAreLinesThroughFaceCentresAndEntryEdges) {
    mod->chainOn = 1;
    mod->chains.Append(ChainOver(Mesh(), {0, 1, 2}, CHAIN_ACTIVE));
    mod->chains.Append(ChainOver(Mesh(), {3}));  // one element: its colour alone
    Chain* third = ChainOver(Mesh(), {2, 3});
    third->elements[1]->edge = -1;  // no entry edge: halfway between the centres
    mod->chains.Append(third);
    EXPECT_EQ(Draw(), 1);
    EXPECT_EQ(Drawn(), (Calls{kGuide, kCyan,
                              "line 0.5 0.5 0 / 1 0.5 0 / 2 0.5 0 open 11", "circle 0 0 0", "circle 0.5 0.5 0",
                              "circle 1 0 0", "line 2 0.5 0 / 3 0.5 0 / 4.5 0.5 0 open 11", "circle 3 0 0",
                              kGreen, kGreen,
                              "line 4.5 0.5 0 / 6.25 0.5 0 / 8 0.5 0 open 11", "circle 3 0 0", "circle 4.5 0.5 0",
                              "circle 6 0 0"}));
}

TEST_F(DisplayTest, PairsOnHiddenOrDeadFacesAreLeftOut) {
    mod->chainOn = 1;
    mod->chains.Append(ChainOver(Mesh(), {0, 1, 2, 3}));
    for (DWORD flag : {MN_HIDDEN, MN_DEAD}) {
        SCOPED_TRACE(flag);
        view.gw.calls.clear();
        Mesh().f[1].flags = flag;
        Draw();
        // Pairs (0, 1) and (1, 2) go, with the first pair's markers; pair (2, 3) stays.
        EXPECT_EQ(Drawn(), (Calls{kGuide, kGreen, "line 4.5 0.5 0 / 6 0.5 0 / 8 0.5 0 open 11", "circle 6 0 0"}));
    }
}

TEST_F(DisplayTest, MapCentresTakeTheLastColourSet) {
    const struct {
        int chainOn;
        std::vector<int> chainFlags;
        std::string colour;
    } cases[] = {
        {1, {0, CHAIN_ACTIVE}, kCyan},
        {1, {CHAIN_ACTIVE, 0}, kGreen},
        {0, {0, CHAIN_ACTIVE}, kGuide},
        {1, {}, kGuide},
    };
    mod->mapCenters = {Point3(1.0f, 2.0f, 3.0f), Point3(-1.0f, 0.0f, 0.5f)};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "chain on " << c.chainOn << ", chains " << c.chainFlags.size());
        view.gw.calls.clear();
        mod->chainOn = c.chainOn;
        mod->chains.Clear();
        for (int flags : c.chainFlags) mod->chains.Append(ChainOver(Mesh(), {3}, flags));
        Draw();
        const Calls drawn = Drawn();
        ASSERT_GE(drawn.size(), 3u);
        EXPECT_EQ(drawn[drawn.size() - 3], c.colour);
        EXPECT_EQ(drawn[drawn.size() - 2], "dot 1 2 3");
        EXPECT_EQ(drawn[drawn.size() - 1], "dot -1 0 0.5");
    }
}

TEST_F(DisplayTest, IndicesOutsideTheDrawnMeshLeaveOutWhatNeedsThem) {
    // A pair drawn whole: its line and markers at element 0's vertex, face 0's centre, element 1's
    // vertex.
    const std::string line = "line 0.5 0.5 0 / 1 0.5 0 / 2 0.5 0 open 11";
    const std::string v0 = "circle 0 0 0", c0 = "circle 0.5 0.5 0", v1 = "circle 1 0 0";
    const struct {
        const char* what;
        int face0, face1, edge1, vertex0, vertex1;
        Calls drawn;
    } cases[] = {
        {"all in the mesh", 0, 1, 1, 0, 1, {line, v0, c0, v1}},
        {"second face beyond the mesh", 0, 99, 1, 0, 1, {}},
        {"first face negative", -3, 1, 1, 0, 1, {}},
        {"entry edge beyond the mesh", 0, 1, 99, 0, 1, {v0, c0, v1}},
        {"entry edge negative", 0, 1, -7, 0, 1, {v0, c0, v1}},
        {"start vertex beyond the mesh", 0, 1, 1, 99, 1, {line, c0, v1}},
        {"start vertex unset", 0, 1, 1, 0, -1, {line, v0, c0}},
        {"both start vertices missing", 0, 1, 1, -1, 1000, {line, c0}},
    };
    ASSERT_EQ(SharedEdgeOf(Mesh(), 0, 1), 1);
    mod->chainOn = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.gw.calls.clear();
        mod->chains.Clear();
        mod->chains.Append(new Chain({Elem(c.face0, -1, c.vertex0), Elem(c.face1, c.edge1, c.vertex1)}));
        EXPECT_EQ(Draw(), 1);
        Calls expected{kGuide, kGreen};
        expected.insert(expected.end(), c.drawn.begin(), c.drawn.end());
        EXPECT_EQ(Drawn(), expected);
    }
}

TEST_F(DisplayTest, ConvertedObjectIsDrawnThenDisposed) {
    ConvertingObject source;
    source.mesh = WideningStrip();
    source.mesh.e[0].SetFlag(MN_SEL);
    node.state.obj = &source;
    EXPECT_EQ(Draw(), 1);
    EXPECT_EQ(Drawn(), (Calls{kGuide, "line 0 0 0 / 1 0 0 open 1", "circle 0 0 0"}));
    EXPECT_EQ(source.disposed, 1);
    // The object at the top of the stack is the host's: a poly object itself is drawn, not disposed
    // (the sanitizer build would catch freeing it).
    node.state.obj = &poly;
    EXPECT_EQ(Draw(), 1);
    EXPECT_EQ(source.disposed, 1);
}

}  // namespace
