// The `kelvane map` job: read a mesh, put the modifier on it, set parameters, picks and the
// incoming selection, evaluate, and write the mesh back with the new texture coordinates.
#pragma once
#include "host/ChainCommands.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvhost {

struct MapOptions {
    std::string input;
    std::string output;
    std::vector<std::pair<std::string, std::string>> sets;  // NAME, VALUE in command-line order
    std::vector<int> pickEdges;
    std::vector<int> pickFaces;
    std::string level = "object";  // object, vertex, edge or face
    std::vector<int> selectFaces, selectEdges, selectVerts;
    std::optional<int> channel;  // default: the evaluated "MapCh"
    // One-shot requests, as the rollout buttons make them: "image-aspect", "fit-width",
    // "fit-height", "size-from-fit".
    std::vector<std::string> requests;
    std::string reportPath;      // empty: no report
    std::string scenePath;       // scene file loaded right after IN is read; empty: none
    std::string saveScenePath;   // scene file written after the last evaluation; empty: none
    // Get UV from face after the first evaluation, then a second evaluation.
    std::optional<int> getUVFace;
    std::optional<int> forcedEdge;  // a mesh edge index; only with getUVFace
    // Chain drawings and operations after the first evaluation, in command-line order.
    std::vector<ChainStep> chainSteps;
    std::string pluginPath;      // empty: the plug-in beside the executable
};

struct MapResult {
    int channel = 0;
    int faces = 0;
    std::vector<std::string> warnings;
};

// Runs the job. Every output (OUT, the report, the scene file) is prepared first and put in place
// only when all of them are ready. Throws HostError (usage or bad input) or MeshFileError; every
// output path is then as it was. Outputs that name a file read (IN, its material libraries and
// images, the scene file) or each other are a usage error found before anything is written (OUT
// may be IN, and --save-scene the --scene file).
MapResult RunMap(const MapOptions& options);

// The names --request takes.
const std::vector<std::string>& RequestNames();

// Parses a comma-separated list of non-negative indices ("3,5,8"); throws HostError(Usage).
std::vector<int> ParseIndexList(const std::string& option, const std::string& text);

}  // namespace kvhost
