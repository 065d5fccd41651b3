// One line of a session script as the reader understands it: the command and its arguments,
// checked for form (not yet against the scene).
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvhost {

// A viewport point: window pixels, or the pixel of a face's centroid, an edge's midpoint or a
// vertex, plus a pixel offset.
struct ScriptPoint {
    enum Kind { Pixel, Face, Edge, Vertex } kind = Pixel;
    int x = 0, y = 0;  // Pixel
    int index = 0;     // Face, Edge, Vertex
    int dx = 0, dy = 0;
    bool operator==(const ScriptPoint&) const = default;
};

struct ScriptKeys {
    bool shift = false, ctrl = false, alt = false;
    bool operator==(const ScriptKeys&) const = default;
};

// A control named by id (an unquoted integer) or by caption (a quoted word).
struct ControlRef {
    int id = 0;
    std::string caption;  // non-empty: by caption
    bool operator==(const ControlRef&) const = default;
};

struct ScriptCommand {
    std::int64_t line = 0;  // 1-based; 0 for a line that is not the script's
    std::string name;        // the command word
    std::string path;        // load, scene, save, save-scene, report, snapshot
    std::string setName, setValue;  // set
    std::string level;       // level
    std::vector<int> list;   // select-*, hide-faces, invisible-edges
    std::vector<float> numbers;  // node-tm (12); view: W H FOV eye target [up]
    int viewport = -1;       // view N, active N, `in N`; -1 when not given
    std::optional<float> snapDegrees;  // angle-snap; none: off
    int key = 0;             // key: the virtual-key code
    std::string keyName;     // key: as written
    ScriptKeys keys;
    ScriptPoint p1, p2;      // mouse lines
    int steps = 1;           // drag-to, drag
    int rollout = 0;         // dialog id of R
    std::string rolloutName; // R as written
    ControlRef control;      // ID, or BAR of `tool`
    int button = 0;          // BUTTON of `tool`
    double value = 0.0;      // spin
    std::string text;        // edit; spin: the value as written
    std::optional<int> channel;  // save
    // expect PATH OP VALUE [TOL]
    std::string expectPath, op, valueText;
    nlohmann::json expectValue;
    double tolerance = 0.0;
    bool operator==(const ScriptCommand&) const = default;
};

}  // namespace kvhost
