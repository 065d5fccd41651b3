// Class descriptors: how a plug-in tells the host about a class it offers, and (ClassDesc2) the
// parameter block descriptors registered with it.
#pragma once
#include "Animatable.h"
#include "ParamBlock.h"

#include <vector>

class ActionTable;
class IObjParam;

class ClassDesc {
public:
    virtual ~ClassDesc();
    virtual int IsPublic() = 0;
    // A new object of the class; loading tells that a scene load will fill it.
    virtual Animatable* Create(BOOL loading = FALSE) = 0;
    virtual const char* ClassName() = 0;
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const char* Category() = 0;
    virtual int NumActionTables() { return 0; }
    virtual ActionTable* GetActionTable(int) { return nullptr; }
};

class ClassDesc2 : public ClassDesc {
public:
    ~ClassDesc2() override;
    virtual const char* InternalName() { return nullptr; }
    virtual HINSTANCE HInstance() { return nullptr; }

    void AddParamBlockDesc(ParamBlockDesc2* pbd);
    void RemoveParamBlockDesc(ParamBlockDesc2* pbd);
    int NumParamBlockDescs() const { return static_cast<int>(pbDescs_.size()); }
    ParamBlockDesc2* GetParamBlockDesc(int i) const;
    ParamBlockDesc2* GetParamBlockDescByID(BlockID id) const;
    // The host opens (closes) the rollouts of the auto-UI block descriptors for obj.
    void BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev);
    void EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next);
    // Makes a block with its declared defaults for every auto-constructed descriptor and installs it
    // as the owner's reference ref_no.
    void MakeAutoParamBlocks(ReferenceMaker* owner);

private:
    std::vector<ParamBlockDesc2*> pbDescs_;
};
