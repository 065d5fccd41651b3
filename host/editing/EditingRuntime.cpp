// The editing runtime as the interface handed to the plug-in, and the opening, closing and
// collapsing of the modifier.
#include "host/editing/EditingRuntime.h"

#include "host/HostError.h"
#include "host/editing/KeyDispatch.h"
#include "host/editing/RuntimeState.h"
#include "host/editing/ViewCamera.h"
#include "shell/KelvaneInterface.h"

namespace kvhost {

namespace {

// The world-space box of the base object's vertices at the current time; an empty box when the
// scene has no base object or node.
Box3 MeshBox(Scene& scene) {
    Box3 box;
    PolyObject* base = scene.BaseObject();
    SceneNode* node = scene.Node();
    if (!base || !node) return box;
    const Matrix3 tm = node->GetObjectTM(scene.Core().GetTime());
    for (int i = 0; i < static_cast<int>(base->mm.v.size()); ++i) box += base->mm.P(i) * tm;
    return box;
}

// The position of mod in d's modifier stack, or -1 when d is null or mod is not in it.
int ModifierIndex(DerivedObject* d, Modifier* mod) {
    for (int i = 0; d && i < d->NumModifiers(); ++i)
        if (d->GetModifier(i) == mod) return i;
    return -1;
}

}  // namespace

// Clears every held key first, so keys from an earlier message do not carry over; the destructor
// clears them again, so the keys count only while this object lives.
KeysHeld::KeysHeld(HeldKeys keys) {
    ReleaseAllKeys();
    SetKeyHeld(VK_SHIFT, keys.shift);
    SetKeyHeld(VK_CONTROL, keys.ctrl);
    SetKeyHeld(VK_MENU, keys.alt);
}

KeysHeld::~KeysHeld() { ReleaseAllKeys(); }

// Every viewport starts with the same camera framing the base mesh; the runtime then installs
// itself as the core interface, so the plug-in's calls reach it, and collects the action tables of
// the module's first class descriptor for ActionTableActive.
EditingRuntime::EditingRuntime(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    const ViewportCamera framing = FramingCamera(MeshBox(scene));
    for (auto& vp : impl_->viewports) {
        vp = std::make_unique<kvhost::ViewportWindow>();
        vp->SetCamera(framing);
    }
    impl_->watcher = std::make_unique<ChangeWatcher>(scene.Node());
    SetCOREInterface(this);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (ClassDesc* cd = scene.Module().ClassDescAt(0))
        for (int i = 0; i < cd->NumActionTables(); ++i)
            if (ActionTable* t = cd->GetActionTable(i)) impl_->tables.emplace_back(t);
}

// Close may throw, and a destructor must not, so its error is dropped. The detached stack kept by
// Collapse has its references removed before it is deleted. The core interface goes back to the
// scene's core only if it still points here.
EditingRuntime::~EditingRuntime() {
    if (impl_->open) {
        try {
            Close();
        } catch (...) {
        }
    }
    impl_->panel.CloseAll();
    impl_->watcher.reset();
    if (ReferenceTarget* p = impl_->collapsedPipeline) {
        p->DeleteAllRefs();
        p->DeleteThis();
    }
    ReleaseAllKeys();
    if (GetCOREInterface() == this) SetCOREInterface(&scene_.Core());
}

TimeValue EditingRuntime::GetTime() { return scene_.Core().GetTime(); }
IActionManager* EditingRuntime::GetActionManager() { return &scene_.Core().Actions(); }
CommandMode* EditingRuntime::GetCommandMode() { return impl_->modes.Current(); }
void EditingRuntime::PushCommandMode(CommandMode* mode) { impl_->modes.Push(mode); }
void EditingRuntime::PopCommandMode() { impl_->modes.Pop(); }
void EditingRuntime::DeleteMode(CommandMode* mode) { impl_->modes.Delete(mode); }

void EditingRuntime::OpenParamMaps(ClassDesc2* cd, ReferenceMaker* obj, ULONG) { impl_->panel.Open(cd, obj, this); }
void EditingRuntime::CloseParamMaps(ClassDesc2* cd, ReferenceMaker*, ULONG) { impl_->panel.Close(cd); }

// The collapsed check comes before the open check, so a collapsed modifier always reports being
// collapsed.
void EditingRuntime::Open() {
    if (impl_->collapsed) throw HostError(HostError::Usage, "the modifier has been collapsed");
    if (impl_->open) throw HostError(HostError::Usage, "the modifier is already open");
    Modifier* mod = scene_.Mod();
    if (!mod) throw HostError(HostError::Usage, "the scene has no modifier");
    // The flag is set before BeginEditParams, so IsOpen answers true while the plug-in sets itself
    // up.
    impl_->open = true;
    mod->BeginEditParams(this, 0, nullptr);
    RunLoop();
}

// Open checked that the scene has a modifier, and only Open sets the flag, so Mod() is not null
// here.
void EditingRuntime::Close() {
    if (!impl_->open) throw HostError(HostError::Usage, "the modifier is not open");
    impl_->open = false;
    scene_.Mod()->EndEditParams(this, 0, nullptr);
    // Whatever the plug-in left open goes with it.
    impl_->panel.CloseAll();
    RunLoop();
}

bool EditingRuntime::IsOpen() const { return impl_->open; }

// The plug-in hears NotifyPreCollapse while editing may still be open; Close comes after it, and
// NotifyPostCollapse comes last.
void EditingRuntime::Collapse() {
    if (impl_->collapsed) throw HostError(HostError::Usage, "the modifier has been collapsed");
    SceneNode* node = scene_.Node();
    Modifier* mod = scene_.Mod();
    auto* derived = node ? dynamic_cast<DerivedObject*>(node->GetObjectRef()) : nullptr;
    if (!node || !mod || !derived) throw HostError(HostError::Usage, "the scene has no modifier stack to collapse");
    // This is -1 when the modifier is not in the node's stack.
    const int index = ModifierIndex(derived, mod);
    mod->NotifyPreCollapse(node, derived, index);
    if (impl_->open) Close();
    PolyObject* result = scene_.Evaluate();
    RemapDir remap;
    // The node gets a clone of the evaluated object, or an empty PolyObject when evaluation gave
    // nothing or the clone is not an Object.
    Object* collapsed = result ? dynamic_cast<Object*>(result->Clone(remap)) : new PolyObject();
    if (!collapsed) collapsed = new PolyObject();
    mod->NotifyPostCollapse(node, collapsed, derived, index);
    // The node keeps the mesh alone; the old stack lives on detached until the runtime goes.
    impl_->collapsedPipeline = derived;
    node->ReplaceReference(0, collapsed, FALSE);
    impl_->collapsed = true;
    // Replacing the node's object asks for a redraw, so the RunLoop below draws the collapsed
    // mesh.
    impl_->redrawAsked = true;
    RunLoop();
}

bool EditingRuntime::Collapsed() const { return impl_->collapsed; }

void EditingRuntime::PushHostMode() {
    impl_->modes.PushHostMode();
    RunLoop();
}

std::vector<std::string> EditingRuntime::ModeStack() const { return impl_->modes.Kinds(); }

int EditingRuntime::CurrentTool() const {
    // After a collapse the modifier is never asked, so no tool is current.
    if (impl_->collapsed) return -1;
    IKelvane* k = GetKelvaneInterface(scene_.Mod());
    return k ? k->CurrentTool() : -1;
}

bool EditingRuntime::ActionTableActive() const {
    return AnyTableActive(impl_->tables, scene_.Core().Actions());
}

int EditingRuntime::CursorId() const { return CursorResourceId(GetCursor()); }

std::vector<RolloutView> EditingRuntime::Rollouts() const { return impl_->panel.Views(); }

// An unknown dialog id is ignored.
void EditingRuntime::SetCollapsed(int dialogId, bool collapsed) {
    if (OpenRollout* r = impl_->panel.Find(dialogId)) r->collapsed = collapsed;
}

}  // namespace kvhost
