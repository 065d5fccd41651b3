// References between makers and targets, and parameter blocks: defaults, stored values,
// validity, conversions and the change notifications they send their dependents.
#include "sdk/ClassDesc.h"
#include "sdk/ParamBlock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A maker with one reference slot per target it is given; counts what it is told.
class Watcher : public ReferenceMaker {
public:
    // Releasing every reference here lets a target lose this dependent when the watcher goes out
    // of scope; the first test relies on this to see b freed.
    ~Watcher() override { DeleteAllRefs(); }
    int NumRefs() override { return static_cast<int>(refs.size()); }
    // Slots past the end read as null, so slots never set look empty to the reference system.
    RefTargetHandle GetReference(int i) override { return i < NumRefs() ? refs[i] : nullptr; }
    void SetReference(int i, RefTargetHandle t) override {
        // Grows the slot list on demand, padding with nulls, so any slot number can be set.
        if (i >= NumRefs()) refs.resize(i + 1, nullptr);
        refs[i] = t;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message, BOOL) override {
        // Keeps only the latest message and target, while notified counts every call.
        ++notified;
        lastMessage = message;
        lastTarget = hTarget;
        return REF_SUCCEED;
    }
    std::vector<RefTargetHandle> refs;
    int notified = 0;
    RefMessage lastMessage = 0;
    RefTargetHandle lastTarget = nullptr;
};

// A target that also references other targets, answers notifications as told, and reports its
// deletion.
class Node : public ReferenceTarget {
public:
    // When given, deleted is set by the destructor, so tests can see when the reference system
    // frees a node. answer is returned from every notification and decides whether the change is
    // passed on.
    explicit Node(bool* deleted = nullptr, RefResult answer = REF_SUCCEED) : deleted_(deleted), answer_(answer) {}
    ~Node() override {
        if (deleted_) *deleted_ = true;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
        ++notified;
        return answer_;
    }
    int notified = 0;

private:
    bool* deleted_;
    RefResult answer_;
};

class Recorder : public DependentEnumProc {
public:
    explicit Recorder(ReferenceMaker* haltAt = nullptr) : haltAt_(haltAt) {}
    int proc(ReferenceMaker* rm) override {
        ++visits[rm];
        order.push_back(rm);
        // Halting at a chosen maker lets a test check that nothing is visited after it.
        return rm == haltAt_ ? DEP_ENUM_HALT : DEP_ENUM_CONTINUE;
    }
    std::map<ReferenceMaker*, int> visits;
    std::vector<ReferenceMaker*> order;

private:
    ReferenceMaker* haltAt_;
};

enum : ParamID { kWidth = 0, kCount = 1, kFlip = 2, kName = 3, kMissing = 42 };

// Four parameters, one per stored type. The declared ranges are not applied by SetValue, as a test
// below shows, and the bool default is held in idef.
std::vector<ParamDef> Params() {
    ParamDef width;
    width.id = kWidth;
    width.int_name = "Width";
    width.type = TYPE_FLOAT;
    width.fdef = 10.5f;
    width.hasRange = true;
    width.fmin = 0.0f;
    width.fmax = 100.0f;
    ParamDef count;
    count.id = kCount;
    count.int_name = "Count";
    count.type = TYPE_INT;
    count.idef = 3;
    count.hasRange = true;
    count.imin = 1;
    count.imax = 10;
    ParamDef flip;
    flip.id = kFlip;
    flip.int_name = "Flip";
    flip.type = TYPE_BOOL;
    flip.idef = 1;
    ParamDef name;
    name.id = kName;
    name.int_name = "Name";
    name.type = TYPE_STRING;
    name.sdef = "plane";
    return {width, count, flip, name};
}

// A bare class descriptor whose Create gives nothing; it serves only as the registry that
// parameter block descriptors add themselves to.
class TestClassDesc : public ClassDesc2 {
public:
    int IsPublic() override { return 0; }
    Animatable* Create(BOOL) override { return nullptr; }
    const char* ClassName() override { return "Test"; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(1, 2); }
    const char* Category() override { return ""; }
};

// A block referenced by a watcher, which owns it through the reference system.
class SdkParamBlock : public ::testing::Test {
protected:
    SdkParamBlock() : desc(7, "params", 0, nullptr, P_AUTO_CONSTRUCT, 0, {}, Params()) {
        // The block is created here and handed to the watcher's slot 0, which frees it through the
        // reference system; block itself is only a borrowed pointer.
        block = new IParamBlock2(&desc);
        watcher.ReplaceReference(0, block);
    }
    void ExpectDefaults() {
        EXPECT_FLOAT_EQ(block->GetFloat(kWidth), 10.5f);
        EXPECT_EQ(block->GetInt(kCount), 3);
        EXPECT_EQ(block->GetInt(kFlip), 1);
        ASSERT_NE(block->GetStr(kName), nullptr);
        EXPECT_STREQ(block->GetStr(kName), "plane");
    }
    ParamBlockDesc2 desc;
    Watcher watcher;  // declared after desc: the block it owns dies before the descriptor
    IParamBlock2* block;
};

}  // namespace

TEST(SdkReferences, ReplaceReferenceTracksDependentsAndDeletesOrphans) {
    bool aDeleted = false, bDeleted = false;
    auto* a = new Node(&aDeleted);
    auto* b = new Node(&bDeleted);
    {
        Watcher w, other;
        w.ReplaceReference(0, a);
        w.ReplaceReference(1, a);  // a second slot on the same target counts once
        other.ReplaceReference(0, b);
        // Dependents lists each maker once, though w holds a in two slots.
        EXPECT_EQ(a->Dependents(), std::vector<ReferenceMaker*>{&w});
        EXPECT_EQ(w.GetReference(0), a);
        EXPECT_EQ(w.RecordedReference(1), a);

        w.ReplaceReference(0, b);  // a is still held in slot 1
        EXPECT_FALSE(aDeleted);
        // w and other now both depend on b.
        EXPECT_EQ(b->Dependents().size(), 2u);
        w.ReplaceReference(1, nullptr);  // a has no dependent left
        // Clearing the last slot that held a deletes it, since by default ReplaceReference deletes
        // a target left without dependents.
        EXPECT_TRUE(aDeleted);
        EXPECT_EQ(w.GetReference(1), nullptr);

        w.ReplaceReference(0, nullptr);  // other still depends on b
        EXPECT_FALSE(bDeleted);
        EXPECT_EQ(b->Dependents(), std::vector<ReferenceMaker*>{&other});
    }
    EXPECT_TRUE(bDeleted);  // its last dependent went away
}

TEST(SdkReferences, ReplaceReferenceWithoutDelOldKeepsTheOrphan) {
    bool deleted = false;
    auto* a = new Node(&deleted);
    Watcher w;
    w.ReplaceReference(0, a);
    // FALSE as the last argument leaves the orphaned target alive, so the test frees it itself
    // below.
    w.ReplaceReference(0, nullptr, FALSE);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(a->Dependents().empty());
    delete a;
}

TEST(SdkReferences, NotifyDependentsPropagatesThroughSucceedingDependents) {
    struct Case {
        const char* name;
        RefResult middleAnswer;
        BOOL propagate;
        int topNotified;
    };
    const std::vector<Case> cases = {
        {"succeed passes it on", REF_SUCCEED, TRUE, 1},
        {"no propagation asked", REF_SUCCEED, FALSE, 0},
        {"stop ends it", REF_STOP, TRUE, 0},
        {"fail ends it", REF_FAIL, TRUE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This builds the chain source <- middle <- top; the middle node's answer decides whether
        // the change reaches top.
        auto* source = new Node();
        auto* middle = new Node(nullptr, c.middleAnswer);
        middle->ReplaceReference(0, source);
        Watcher top;
        top.ReplaceReference(0, middle);
        source->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, c.propagate);
        // The direct dependent is told in every case, whatever the flags.
        EXPECT_EQ(middle->notified, 1);
        EXPECT_EQ(top.notified, c.topNotified);
        if (c.topNotified) {
            EXPECT_EQ(top.lastMessage, REFMSG_CHANGE);
            // top sees the change as coming from middle, its own target, not from the source.
            EXPECT_EQ(top.lastTarget, middle);
        }
    }
}

// source <- a, b; a, b <- c (a diamond); c <- top. Every dependent is visited once.
TEST(SdkReferences, DoEnumDependentsVisitsEachDependentOnceTransitively) {
    auto* source = new Node();
    auto* a = new Node();
    auto* b = new Node();
    auto* c = new Node();
    a->ReplaceReference(0, source);
    b->ReplaceReference(0, source);
    c->ReplaceReference(0, a);
    c->ReplaceReference(1, b);
    Watcher top;
    top.ReplaceReference(0, c);
    // top also holds source directly, so top is reachable by three paths and c by two, yet each
    // must be visited once.
    top.ReplaceReference(1, source);

    Recorder all;
    EXPECT_EQ(source->DoEnumDependents(&all), 0);
    all.visits.erase(source);  // whether the target itself is visited is not at issue here
    const std::map<ReferenceMaker*, int> once = {{a, 1}, {b, 1}, {c, 1}, {&top, 1}};
    EXPECT_EQ(all.visits, once);

    for (ReferenceMaker* stopAt : std::vector<ReferenceMaker*>{a, c, &top}) {
        Recorder halting(stopAt);
        // DoEnumDependents returns 1 when the callback halts and 0 when it runs out of dependents.
        EXPECT_EQ(source->DoEnumDependents(&halting), 1);
        ASSERT_FALSE(halting.order.empty());
        EXPECT_EQ(halting.order.back(), stopAt);  // nothing visited after the halt
        EXPECT_EQ(halting.visits[stopAt], 1);
    }
}

TEST_F(SdkParamBlock, NewBlockHoldsTheDeclaredDefaults) {
    ExpectDefaults();
    // The ID is the first argument given to the descriptor in the fixture.
    EXPECT_EQ(block->ID(), 7);
    EXPECT_EQ(block->GetDesc(), &desc);
}

TEST_F(SdkParamBlock, SetValueStoresWithoutClampingAndNotifiesOnce) {
    // -1 means no parameter has sent a change yet.
    EXPECT_EQ(block->LastNotifyParamID(), -1);
    // 250 lies above the declared maximum of 100 and is stored unchanged.
    EXPECT_TRUE(block->SetValue(kWidth, 0, 250.0f));
    EXPECT_EQ(block->LastNotifyParamID(), kWidth);
    EXPECT_EQ(watcher.notified, 1);
    EXPECT_EQ(watcher.lastMessage, REFMSG_CHANGE);
    EXPECT_EQ(watcher.lastTarget, block);
    EXPECT_FLOAT_EQ(block->GetFloat(kWidth), 250.0f);

    EXPECT_TRUE(block->SetValue(kWidth, 0, -3.0f));
    EXPECT_FLOAT_EQ(block->GetFloat(kWidth), -3.0f);
    EXPECT_TRUE(block->SetValue(kCount, 0, -7));
    EXPECT_EQ(block->GetInt(kCount), -7);
    EXPECT_TRUE(block->SetValue(kCount, 0, 1000));
    EXPECT_EQ(block->GetInt(kCount), 1000);
    EXPECT_EQ(block->LastNotifyParamID(), kCount);
    EXPECT_TRUE(block->SetValue(kName, 0, "box"));
    EXPECT_STREQ(block->GetStr(kName), "box");
    // Five successful writes, each sending exactly one notification.
    EXPECT_EQ(watcher.notified, 5);
}

TEST_F(SdkParamBlock, GetValueNarrowsValidityOnlyByIntersection) {
    const std::vector<Interval> given = {FOREVER, Interval(0, 100), Interval(-5, 5), NEVER};
    for (const Interval& iv : given) {
        SCOPED_TRACE(std::to_string(iv.Start()) + ".." + std::to_string(iv.End()));
        float f = 0.0f;
        int i = 0;
        const char* s = nullptr;
        // Each output starts as the given interval. The values here are constant, so intersecting
        // leaves any non-empty interval as it was, and NEVER must stay empty.
        Interval vf = iv, vi = iv, vs = iv;
        EXPECT_TRUE(block->GetValue(kWidth, 0, f, vf));
        EXPECT_TRUE(block->GetValue(kCount, 0, i, vi));
        EXPECT_TRUE(block->GetValue(kName, 0, s, vs));
        for (const Interval& out : {vf, vi, vs}) {
            EXPECT_EQ(out.Empty(), iv.Empty());
            if (!iv.Empty()) {
                EXPECT_EQ(out, iv);
            }
        }
    }
}

TEST_F(SdkParamBlock, NumbersConvertBetweenIntAndFloat) {
    // The int default 3 reads back as a float.
    EXPECT_FLOAT_EQ(block->GetFloat(kCount), 3.0f);
    EXPECT_TRUE(block->SetValue(kWidth, 0, 7));
    EXPECT_FLOAT_EQ(block->GetFloat(kWidth), 7.0f);
    EXPECT_EQ(block->GetInt(kWidth), 7);
    EXPECT_TRUE(block->SetValue(kCount, 0, 4.0f));
    EXPECT_EQ(block->GetInt(kCount), 4);
    // The bool parameter accepts a float and reads back as the int 0.
    EXPECT_TRUE(block->SetValue(kFlip, 0, 0.0f));
    EXPECT_EQ(block->GetInt(kFlip), 0);
}

TEST_F(SdkParamBlock, TextAndNumbersDoNotMixAndUnknownIdsFail) {
    Interval iv = FOREVER;
    float f = -1.0f;
    int i = -1;
    const char* s = nullptr;
    EXPECT_FALSE(block->GetValue(kName, 0, f, iv));
    EXPECT_FALSE(block->GetValue(kName, 0, i, iv));
    EXPECT_FALSE(block->GetValue(kWidth, 0, s, iv));
    EXPECT_FALSE(block->SetValue(kName, 0, 1.0f));
    EXPECT_FALSE(block->SetValue(kName, 0, 1));
    EXPECT_FALSE(block->SetValue(kCount, 0, "5"));
    EXPECT_FALSE(block->GetValue(kMissing, 0, f, iv));
    EXPECT_FALSE(block->SetValue(kMissing, 0, 1.0f));
    ExpectDefaults();  // failed writes change nothing
}

TEST_F(SdkParamBlock, ResetAllRestoresDefaultsAndNotifies) {
    block->SetValue(kWidth, 0, 99.0f);
    block->SetValue(kCount, 0, 9);
    block->SetValue(kFlip, 0, 0);
    block->SetValue(kName, 0, "other");
    // before is 4, one for each write above.
    const int before = watcher.notified;
    block->ResetAll();
    EXPECT_GT(watcher.notified, before);
    // After a reset the last parameter ID goes back to -1 rather than naming any one parameter.
    EXPECT_EQ(block->LastNotifyParamID(), -1);
    EXPECT_EQ(watcher.lastMessage, REFMSG_CHANGE);
    ExpectDefaults();
}

TEST(SdkClassDesc, AutoConstructedBlocksLandInTheirReferenceSlot) {
    TestClassDesc cd;
    // Each descriptor registers with cd when constructed. The sixth argument is the reference
    // slot: the auto-constructed block is looked for in slot 1 below, and manual's slot 2 stays
    // empty.
    ParamBlockDesc2 automatic(0, "main", 0, &cd, P_AUTO_CONSTRUCT, 1, {}, Params());
    ParamBlockDesc2 manual(1, "extra", 0, &cd, 0, 2, {}, Params());
    EXPECT_EQ(cd.NumParamBlockDescs(), 2);
    EXPECT_EQ(cd.GetParamBlockDescByID(1), &manual);
    {
        Watcher owner;
        // Only the descriptor flagged P_AUTO_CONSTRUCT gets a block.
        cd.MakeAutoParamBlocks(&owner);
        auto* pb = dynamic_cast<IParamBlock2*>(owner.GetReference(1));
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pb->GetDesc(), &automatic);
        EXPECT_FLOAT_EQ(pb->GetFloat(kWidth), 10.5f);
        EXPECT_EQ(owner.GetReference(2), nullptr);
    }
    {
        // A descriptor adds itself to cd on construction and removes itself when destroyed, so the
        // count returns to 2.
        ParamBlockDesc2 temporary(2, "temp", 0, &cd, 0, 3, {}, {});
        EXPECT_EQ(cd.NumParamBlockDescs(), 3);
    }
    EXPECT_EQ(cd.NumParamBlockDescs(), 2);
}
