// The report of a run: every parameter value of the block, the frames and map centres the last
// evaluation left, and the mesh's edges, so that a user can see why a face was mapped as it was.
#pragma once
#include "sdk/MNMesh.h"
#include "sdk/ParamBlock.h"
#include "shell/KelvaneInterface.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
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

// What a report shows. Each part left out is written empty: no block, no parameters; no modifier,
// no frames, map centres, picks or chains; no mesh, no edges; no editing, no `editing` key (the
// report of `kelvane map`).
struct ReportSource {
    IParamBlock2* block = nullptr;
    TimeValue t = 0;
    const IKelvane* modifier = nullptr;
    const MNMesh* mesh = nullptr;
    std::optional<nlohmann::json> editing;
};

// Takes the report's text piece by piece, in order.
using ReportSink = std::function<void(std::string_view)>;

// The report as JSON text (keys sorted, indented by 2, ending in a newline), handed to sink a
// few tens of kilobytes at a time as it is made: the frames, centres, chains and edges are
// written one by one, never held as a whole.
void WriteReport(const ReportSource& source, const ReportSink& sink);
// The same text whole, for a small mesh or a caller that parses it.
std::string ReportText(const ReportSource& source);

}  // namespace kvhost
