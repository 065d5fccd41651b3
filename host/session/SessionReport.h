// The report of a session: what `kelvane map --report` writes, plus the `editing` object (the
// panel's state, rollouts with their controls, viewports with their display and overlay).
#pragma once
#include "host/Report.h"
#include "host/editing/EditingRuntime.h"

#include <nlohmann/json.hpp>

namespace kvhost {

// The `editing` object alone.
nlohmann::json EditingReport(const EditingRuntime& runtime);

// What the whole report shows at this moment (evaluating the node when it is out of date), for
// WriteReport; valid until the scene changes. After a collapse the modifier's parts are empty and
// the edges are those of the node's mesh.
ReportSource SessionReport(EditingRuntime& runtime);

}  // namespace kvhost
