// The modifier object: defaults, "Default" values, validity, cloning, references and the search
// for the node that holds it.
#include "engine/Kelvane.h"
#include "host/DerivedObject.h"
#include "host/SceneNode.h"
#include "shell/FrameParams.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kvtest::ModScene;

using kvtest::ModPtr;

ModPtr NewMod() { return kvtest::NewModifier(); }

// A new modifier holds one reference, its parameter block, reachable as reference 0 and as block
// ID 0; block ID 1 finds nothing.
TEST(KelvaneObject, StartsWithTheDeclaredDefaults) {
    ModPtr k = NewMod();
    ASSERT_NE(k->pblock, nullptr);
    EXPECT_EQ(k->NumRefs(), 1);
    EXPECT_EQ(k->GetReference(0), k->pblock);
    EXPECT_EQ(k->GetParamBlockByID(0), k->pblock);
    EXPECT_EQ(k->GetParamBlockByID(1), nullptr);
    // Index 7 lies past the one reference, yet the name is still "Parameters".
    EXPECT_EQ(k->SubAnimName(7), "Parameters");

    // Cached fields in their own units.
    EXPECT_EQ(k->chainOn, 0);
    // The cached integer fields hold their block values directly.
    EXPECT_EQ(k->changeMap, 1);
    EXPECT_EQ(k->chainLevel, 10);
    EXPECT_EQ(k->width, 10.0f);
    EXPECT_EQ(k->mapCh, 1);
    EXPECT_EQ(k->type, 1);
    EXPECT_EQ(k->condition, 1);
    EXPECT_EQ(k->prop, 1);
    // Angles are cached in radians, so 45 degrees reads back as about 0.785.
    EXPECT_FLOAT_EQ(k->loopAngle, 45.0f * kDegToRad);
    EXPECT_FLOAT_EQ(k->trsh, 0.1f * kDegToRad);
    EXPECT_FLOAT_EQ(k->continuityThreshold, 0.01f * kDegToRad);
    // The weld threshold is a distance, so it is cached unconverted.
    EXPECT_EQ(k->weldThreshold, 0.1f);
    // Both applied sizes start equal to the default width of 10.
    EXPECT_EQ(k->appliedWidth, 10.0f);
    EXPECT_EQ(k->appliedLength, 10.0f);
    // None of the one-shot requests is pending on a new modifier.
    EXPECT_FALSE(k->setSizeFromFitRequested || k->fitWidthRequested || k->fitHeightRequested ||
                 k->imageAspectRequested);
    EXPECT_TRUE(k->pickedEdges.empty() && k->chains.Count() == 0 && k->cachedMesh.FNum() == 0);
}

TEST(KelvaneObject, DefaultButtonValuesDifferOnlyInWeldThreshold) {
    ModPtr k = NewMod();
    IParamBlock2& pb = *k->pblock;
    // Move every parameter away from its default, then do what the "Default" button does.
    for (const ParamDef& p : GetFrameParamsDesc()->Params()) {
        if (p.type == TYPE_FLOAT) pb.SetValue(p.id, 0, p.fdef + 3.0f);
        else if (p.type == TYPE_STRING) pb.SetValue(p.id, 0, "6543");
        else pb.SetValue(p.id, 0, p.idef + 1);
    }
    // ResetAll restores the declared defaults before the button's values are applied, so only the
    // button's own changes can differ.
    pb.ResetAll();
    k->SetDefaultParams(0);
    for (const ParamDef& p : GetFrameParamsDesc()->Params()) {
        // Names the parameter in any failure message.
        SCOPED_TRACE(p.int_name);
        // The weld threshold alone takes 0.5. Each string reads "01" and every other parameter its
        // declared default.
        if (p.id == PARAM_WELD_THRESHOLD) EXPECT_EQ(pb.GetFloat(p.id), 0.5f);
        else if (p.type == TYPE_FLOAT) EXPECT_EQ(pb.GetFloat(p.id), p.fdef);
        else if (p.type == TYPE_STRING) EXPECT_STREQ(pb.GetStr(p.id), "01");
        else EXPECT_EQ(pb.GetInt(p.id), p.idef);
    }
}

TEST(KelvaneObject, ValidityNeverWhileEditedElseForever) {
    ModPtr k = NewMod();
    // At any time the modifier is valid forever while it is not being edited.
    EXPECT_EQ(k->LocalValidity(0), FOREVER);
    k->SetAFlag(A_MOD_BEING_EDITED);
    // While the being-edited flag is set, the local validity is an empty interval.
    EXPECT_TRUE(k->LocalValidity(0).Empty());
    k->ClearAFlag(A_MOD_BEING_EDITED);
    EXPECT_EQ(k->LocalValidity(50), FOREVER);
}

TEST(KelvaneObject, CloneCopiesParametersButNotPicksOrChains) {
    ModPtr k = NewMod();
    k->pblock->SetValue(PARAM_WIDTH, 0, 4.5f);
    k->pblock->SetValue(PARAM_LEVEL, 0, "210");
    k->pickedEdges = {1, 2};
    k->pickedFaces = {3};
    // The chain is pushed straight into the list's vector, which gives the clone one chain it
    // could copy.
    k->chains.chains.push_back(new Chain());
    RemapDir remap;
    // Clone returns a base pointer; it is cast back and owned by ModPtr like the original.
    ModPtr c(static_cast<Kelvane*>(k->Clone(remap)));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->pblock, nullptr);
    // The clone gets a block of its own rather than sharing the original's.
    EXPECT_NE(c->pblock, k->pblock);
    EXPECT_EQ(c->pblock->GetFloat(PARAM_WIDTH), 4.5f);
    EXPECT_STREQ(c->pblock->GetStr(PARAM_LEVEL), "210");
    // Picked edges and faces and the chains belong to the original alone; the clone starts with
    // none of them.
    EXPECT_TRUE(c->pickedEdges.empty());
    EXPECT_TRUE(c->pickedFaces.empty());
    EXPECT_EQ(c->chains.Count(), 0);
}

TEST(KelvaneObject, AnyReferenceIndexReplacesTheBlock) {
    ModPtr k = NewMod();
    // A second block built from the same descriptor, which the modifier holds once the reference
    // is replaced.
    IParamBlock2* other = new IParamBlock2(GetFrameParamsDesc());
    // Index 3 is past the single reference, yet the replacement still lands on pblock.
    k->ReplaceReference(3, other);
    EXPECT_EQ(k->pblock, other);
    EXPECT_EQ(k->GetReference(0), other);
    // SubAnim(2) also returns the block, so sub-anim indices are not checked against a count
    // either.
    EXPECT_EQ(k->SubAnim(2), other);
}

TEST(KelvaneObject, PublishesItsInterface) {
    ModPtr k = NewMod();
    IKelvane* kv = GetKelvaneInterface(k.get());
    ASSERT_NE(kv, nullptr);
    // Edges appended through the interface land in the modifier's own pickedEdges field.
    kv->AppendPickedEdges({4, 9});
    // A face index of -1 is stored as given.
    kv->AppendPickedFaces({-1});
    EXPECT_EQ(k->pickedEdges, (std::vector<int>{4, 9}));
    EXPECT_EQ(kv->GetPickedFaces(), std::vector<int>{-1});
    // An interface ID the modifier does not publish gives null.
    EXPECT_EQ(k->GetInterface(Interface_ID(1, 2)), nullptr);
}

// An object whose pipeline goes on in a branch, as an operand of a compound object does.
class BranchObject : public PolyObject {
public:
    // Going through ReplaceReference lets SetReference store the branch.
    explicit BranchObject(Object* branch) { ReplaceReference(0, branch); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return branch_; }
    // A target that is not an Object leaves branch_ null.
    void SetReference(int, RefTargetHandle t) override { branch_ = dynamic_cast<Object*>(t); }
    int NumPipeBranches(bool) override { return 1; }
    // The single pipe branch is the referenced object, which lets the node search descend into it.
    Object* GetPipeBranch(int, bool) override { return branch_; }

private:
    Object* branch_ = nullptr;
};

TEST(KelvaneFindNode, ThroughDerivedObjectXRefAndPipeBranch) {
    // Plain stack: the node holding the derived object.
    ModScene plain(kvtest::QuadStrip(1));
    // The context of the first modifier on the scene's derived object.
    ModContext* mc = plain.derived->GetModContext(0);
    EXPECT_EQ(plain.mod->FindNode(mc), plain.node);
    // A null context matches no node.
    EXPECT_EQ(plain.mod->FindNode(nullptr), nullptr);

    // A second node on the same stack: the first node in dependent order wins.
    auto* second = new kvhost::SceneNode("second", plain.derived);
    EXPECT_EQ(plain.mod->FindNode(mc), plain.node);
    // References are dropped before deletion so the derived object is not deleted with the node.
    second->DeleteAllRefs();
    second->DeleteThis();

    // A stack that only an XRef object's source reaches.
    {
        ModScene s(kvtest::QuadStrip(1));
        auto* xref = new XRefObject();
        xref->ReplaceReference(0, s.derived);
        // The scene's own node lets go of the stack, so only the XRef's source path reaches it.
        s.node->DeleteAllRefs();
        auto* xnode = new kvhost::SceneNode("xref", xref);
        // The search goes through the XRef object's reference to the derived object and returns
        // the XRef's node.
        EXPECT_EQ(s.mod->FindNode(s.derived->GetModContext(0)), xnode);
        xnode->DeleteAllRefs();
        xnode->DeleteThis();
    }

    // A stack reached through the pipe branch of another object.
    {
        // The modifier is built here without a ModScene, so the plugin is loaded first.
        kvtest::EnsurePluginLoaded();
        auto* mod = new Kelvane();
        auto* base = new PolyObject();
        auto* inner = new kvhost::DerivedObject(base);
        inner->AddModifier(mod);
        auto* compound = new BranchObject(inner);
        auto* node = new kvhost::SceneNode("compound", compound);
        // The node holds the compound, whose pipe branch is the derived object carrying the
        // modifier.
        EXPECT_EQ(mod->FindNode(inner->GetModContext(0)), node);
        ModContext other;
        // A context that sits on no stack gives null, even with a node in the scene.
        EXPECT_EQ(mod->FindNode(&other), nullptr);
        node->DeleteAllRefs();
        node->DeleteThis();
    }
}

TEST(KelvaneFindNode, WithoutNodeTheObjectIsLeftAlone) {
    ModPtr k = NewMod();
    PolyObject poly;
    poly.mm = kvtest::QuadStrip(2);
    ObjectState os(&poly);
    ModContext mc;
    // Modifying an object that no node holds, with a null last argument.
    k->ModifyObject(0, mc, &os, nullptr);
    // No node is found, so nothing is evaluated: faces stay unselected and the texture channel's
    // validity stays FOREVER.
    EXPECT_EQ(k->node, nullptr);
    EXPECT_FALSE(k->evaluated);
    EXPECT_FALSE(poly.mm.f[0].GetFlag(MN_SEL));
    EXPECT_EQ(poly.ChannelValidity(0, TEXMAP_CHAN_NUM), FOREVER);
}

TEST(KelvaneObject, PreCollapseNotifiesDependents) {
    ModScene s(kvtest::QuadStrip(1));
    s.Evaluate();
    // After one evaluation the node is up to date, so any change of this flag comes from the
    // collapse notice.
    EXPECT_FALSE(s.node->NeedsEvaluation(0));
    s.mod->NotifyPreCollapse(s.node, s.derived, 0);
    EXPECT_TRUE(s.node->NeedsEvaluation(0));
}

}  // namespace
