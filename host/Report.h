// The report of a run: every parameter value of the block, the frames and map centres the last
// evaluation left, and the mesh's edges, so that a user can see why a face was mapped as it was.
#pragma once
#include "sdk/MNMesh.h"
#include "sdk/ParamBlock.h"
#include "shell/KelvaneInterface.h"

#include <string>

namespace kvhost {

// The report as JSON text.
std::string BuildReport(IParamBlock2& block, TimeValue t, const IKelvane* modifier, const MNMesh& mesh);

}  // namespace kvhost
