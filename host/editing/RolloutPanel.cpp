// Opening and closing rollouts: windows from dialog templates, titles from the string table,
// the collapsed state from the rollout flags, and a parameter map each.
#include "host/editing/RolloutPanel.h"

#include <algorithm>

namespace kvhost {

IParamBlock2* FindBlock(ReferenceMaker* obj, ParamBlockDesc2* desc) {
    if (!obj || !desc) return nullptr;
    if (IParamBlock2* b = obj->GetParamBlockByID(desc->ID); b && b->GetDesc() == desc) return b;
    for (int i = 0; i < obj->NumRefs(); ++i)
        if (auto* b = dynamic_cast<IParamBlock2*>(obj->GetReference(i)); b && b->GetDesc() == desc) return b;
    return nullptr;
}

RolloutPanel::~RolloutPanel() { CloseAll(); }

void RolloutPanel::Open(ClassDesc2* cd, ReferenceMaker* obj, Interface* ip) {
    if (!cd) return;
    const HINSTANCE module = cd->HInstance();
    for (int d = 0; d < cd->NumParamBlockDescs(); ++d) {
        ParamBlockDesc2* desc = cd->GetParamBlockDesc(d);
        if (!desc || !(desc->flags & P_AUTO_UI)) continue;
        IParamBlock2* block = FindBlock(obj, desc);
        for (const RolloutDef& def : desc->Rollouts()) {
            const DialogTemplate* tpl = FindDialogTemplate(module, def.dialogId);
            // A rollout shows once; one without its template cannot be built.
            if (!tpl || Find(def.dialogId)) continue;
            auto r = std::make_unique<OpenRollout>();
            r->cd = cd;
            r->dialogId = def.dialogId;
            char title[256];
            r->title = LoadStringA(module, static_cast<UINT>(def.titleStringId), title, sizeof title) > 0 ? title : "";
            r->collapsed = (def.flags & APPENDROLL_CLOSED) != 0;
            r->tpl = *tpl;
            r->wnd = CreateWindowHandle(nullptr, def.dialogId, "Rollout", r->title);
            SetWindowStyle(r->wnd, tpl->style);
            for (const DialogItemTemplate& item : tpl->items) {
                HWND c = CreateWindowHandle(r->wnd, item.id, item.className, item.caption);
                SetWindowStyle(c, item.style);
                RECT rc;
                rc.left = item.x;
                rc.top = item.y;
                rc.right = item.x + item.cx;
                rc.bottom = item.y + item.cy;
                SetWindowRect(c, rc);
                r->items.push_back(c);
            }
            // The map sets the controls from the block before a procedure hears WM_INITDIALOG.
            r->map = std::make_unique<ParameterMap>(block, def, r->wnd, ip);
            OpenRollout* opened = r.get();
            rollouts_.push_back(std::move(r));
            if (ParamMap2UserDlgProc* proc = desc->GetUserDlgProc(def.id)) opened->map->SetUserDlgProc(proc);
        }
    }
}

void RolloutPanel::Close(ClassDesc2* cd) {
    // Take the rollouts out of the panel first: a procedure that hears WM_DESTROY finds them gone.
    std::vector<std::unique_ptr<OpenRollout>> closing;
    for (auto& r : rollouts_)
        if (r->cd == cd) closing.push_back(std::move(r));
    rollouts_.erase(std::remove(rollouts_.begin(), rollouts_.end(), nullptr), rollouts_.end());
    for (auto& r : closing) {
        r->map->Close();
        DestroyWindow(r->wnd);
        r->map.reset();
    }
}

void RolloutPanel::CloseAll() {
    while (!rollouts_.empty()) Close(rollouts_.front()->cd);
}

OpenRollout* RolloutPanel::Find(int dialogId) {
    for (auto& r : rollouts_)
        if (r->dialogId == dialogId) return r.get();
    return nullptr;
}

}  // namespace kvhost
