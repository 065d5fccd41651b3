// The report of a run: every parameter value of the block, the frames and map centres the last
// evaluation left, and the mesh's edges, so that a user can see why a face was mapped as it was.
#pragma once
#include "sdk/MNMesh.h"
#include "sdk/ParamBlock.h"
#include "shell/KelvaneInterface.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace kvhost {

// TEXT as valid UTF-8 for JSON: every byte that does not belong to a well-formed UTF-8 sequence
// becomes U+FFFD. Parameters keep their bytes; only what the report shows of them is replaced.
std::string ValidUtf8(std::string_view text);

// A number of the report: JSON has no NaN or infinity, so a value that is not finite is null
// (never text in a number's place).
nlohmann::json ReportNumber(float f);
nlohmann::json ReportVector(const Point3& p);

// The report as JSON text.
std::string BuildReport(IParamBlock2& block, TimeValue t, const IKelvane* modifier, const MNMesh& mesh);

}  // namespace kvhost
