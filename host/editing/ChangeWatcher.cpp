// The host loop's change watcher.
#include "host/editing/ChangeWatcher.h"

namespace kvhost {

ChangeWatcher::ChangeWatcher(ReferenceTarget* node) { ReplaceReference(0, node, FALSE); }

ChangeWatcher::~ChangeWatcher() {
    // Watching never owns: the node stays when the watcher goes.
    ReplaceReference(0, nullptr, FALSE);
}

void ChangeWatcher::SetReference(int i, RefTargetHandle t) {
    if (i == 0) node_ = t;
}

bool ChangeWatcher::TakeChange() {
    const bool c = changed_;
    changed_ = false;
    return c;
}

RefResult ChangeWatcher::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
    if (message == REFMSG_CHANGE && !ignoring_) changed_ = true;
    // The modifier's display going on or off changes what the viewports show.
    if (message == REFMSG_MOD_DISPLAY_ON || message == REFMSG_MOD_DISPLAY_OFF) {
        const bool on = message == REFMSG_MOD_DISPLAY_ON;
        if (on != modDisplay_ && !ignoring_) changed_ = true;
        modDisplay_ = on;
    }
    return REF_SUCCEED;
}

}  // namespace kvhost
