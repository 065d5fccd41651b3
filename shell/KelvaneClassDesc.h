// The class descriptor through which the host finds and creates the modifier.
#pragma once
#include "sdk/ClassDesc.h"

constexpr Class_ID KELVANE_CLASS_ID(0x7EA575D9, 0xACF3E3BE);

class KelvaneClassDesc : public ClassDesc2 {
public:
    ~KelvaneClassDesc() override;
    int IsPublic() override { return 1; }
    Animatable* Create(BOOL loading = FALSE) override;
    const char* ClassName() override;
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return KELVANE_CLASS_ID; }
    const char* Category() override;
    int NumActionTables() override { return 1; }
    ActionTable* GetActionTable(int i) override;
    const char* InternalName() override { return "Kelvane"; }
    HINSTANCE HInstance() override;
};

// The library's one descriptor.
KelvaneClassDesc* GetKelvaneDesc();
