// The modifier's published interface: what a host or script reaches beyond evaluation. The
// modifier hands it out from GetInterface(KELVANE_INTERFACE_ID).
#pragma once
#include "sdk/Animatable.h"

#include <vector>

constexpr Interface_ID KELVANE_INTERFACE_ID(0x7EA575DA, 0x1F0E0001);

class IKelvane : public BaseInterface {
public:
    Interface_ID GetID() const override { return KELVANE_INTERFACE_ID; }

    // Appends to the picked edges or faces, as the pick tools do, and notifies the dependents.
    // Indices are kept as given; the evaluation skips those outside the mesh.
    virtual void AppendPickedEdges(const std::vector<int>& edges) = 0;
    virtual void AppendPickedFaces(const std::vector<int>& faces) = 0;
    virtual std::vector<int> GetPickedEdges() const = 0;
    virtual std::vector<int> GetPickedFaces() const = 0;
};

inline IKelvane* GetKelvaneInterface(Animatable* obj) {
    return obj ? static_cast<IKelvane*>(obj->GetInterface(KELVANE_INTERFACE_ID)) : nullptr;
}
