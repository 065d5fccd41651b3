// The host's loop: one evaluation and a redraw of every viewport (the mesh, then the modifier's
// display while it is on) when a change, a parameter write or a redraw request came since the last.
#include "host/editing/RuntimeState.h"
#include "sdk/Gdi.h"

namespace kvhost {

void EditingRuntime::RunLoop() {
    const bool changed = impl_->watcher->TakeChange();
    if (!changed && !impl_->redrawAsked) return;
    impl_->redrawAsked = false;
    // The host's own evaluation and drawing ask for nothing more.
    struct Ignoring {
        ChangeWatcher& w;
        explicit Ignoring(ChangeWatcher& watcher) : w(watcher) { w.Ignore(true); }
        ~Ignoring() {
            w.Ignore(false);
            w.TakeChange();
        }
    } ignoring(*impl_->watcher);
    scene_.Evaluate();
    const TimeValue t = GetTime();
    SceneNode* node = scene_.Node();
    Modifier* mod = impl_->collapsed ? nullptr : scene_.Mod();
    auto* derived = node ? dynamic_cast<DerivedObject*>(node->GetObjectRef()) : nullptr;
    ModContext* mc = nullptr;
    for (int i = 0; derived && i < derived->NumModifiers(); ++i)
        if (derived->GetModifier(i) == mod) mc = derived->GetModContext(i);
    for (auto& vp : impl_->viewports) {
        vp->Graphics().Reset();
        ClearXorOverlay(vp->Window());
        // The mesh is drawn by the host (nothing recorded), then the modifier's display on top.
        if (mod && mc && impl_->watcher->ModDisplayOn()) mod->Display(t, node, vp.get(), 0, mc);
    }
    ++impl_->redraws;
}

int EditingRuntime::RedrawCount() const { return impl_->redraws; }

}  // namespace kvhost
