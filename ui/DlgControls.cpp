// Helpers of the rollout procedures that go through the host's control interfaces.
#include "ui/DlgControls.h"

#include "engine/Kelvane.h"

void EnableCustEdit(HWND dlg, int id, bool enable) {
    if (ICustEdit* e = GetICustEdit(GetDlgItem(dlg, id))) {
        e->Enable(enable ? TRUE : FALSE);
        ReleaseICustEdit(e);
    }
}

void NotifyChanged(Kelvane* mod) { mod->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }
