#include "host/Report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvhost {

namespace {

// JSON has no NaN or infinity: such values are written as text.
nlohmann::json Number(float f) {
    if (std::isfinite(f)) return f;
    return std::isnan(f) ? "nan" : (f > 0 ? "inf" : "-inf");
}

nlohmann::json Vec(const Point3& p) { return nlohmann::json::array({Number(p.x), Number(p.y), Number(p.z)}); }

}  // namespace

std::string BuildReport(IParamBlock2& block, TimeValue t, const IKelvane* modifier, const MNMesh& mesh) {
    nlohmann::json params = nlohmann::json::object();
    std::vector<ParamDef> defs = block.GetDesc()->Params();
    std::stable_sort(defs.begin(), defs.end(), [](const ParamDef& a, const ParamDef& b) { return a.id < b.id; });
    for (const ParamDef& p : defs) {
        if (p.type == TYPE_FLOAT) params[p.int_name] = Number(block.GetFloat(p.id, t));
        else if (p.type == TYPE_STRING) {
            const char* s = block.GetStr(p.id, t);
            params[p.int_name] = s ? s : "";
        } else params[p.int_name] = block.GetInt(p.id, t);
    }

    nlohmann::json frames = nlohmann::json::array();
    nlohmann::json centres = nlohmann::json::array();
    nlohmann::json picked = nlohmann::json::object();
    nlohmann::json chains = nlohmann::json::array();
    if (modifier) {
        for (const KelvaneFrameInfo& f : modifier->GetFrames())
            frames.push_back({{"face", f.face},
                              {"edge", f.edge},
                              {"origin_vertex", f.originVert},
                              {"other_vertex", f.otherVert},
                              {"axes", {Vec(f.axisX), Vec(f.axisY), Vec(f.axisZ)}},
                              {"origin", Vec(f.origin)},
                              {"edge_length", Number(f.edgeLength)},
                              {"order_key", f.orderKey}});
        for (const Point3& c : modifier->GetMapCenters()) centres.push_back(Vec(c));
        for (const KelvaneChainInfo& c : modifier->GetChains()) {
            nlohmann::json elements = nlohmann::json::array();
            for (const KelvaneElementInfo& e : c.elements)
                elements.push_back({{"face", e.face},
                                    {"edge", e.edge},
                                    {"vertex", e.vertex},
                                    {"angle", Number(e.angle)},
                                    {"offset", Vec(e.offset)},
                                    {"scale", Vec(e.scale)},
                                    {"flags", e.flags}});
            chains.push_back({{"active", c.active}, {"elements", elements}});
        }
        picked["edges"] = modifier->GetPickedEdges();
        picked["faces"] = modifier->GetPickedFaces();
    }

    nlohmann::json edges = nlohmann::json::array();
    for (int e = 0; e < mesh.ENum(); ++e) {
        const MNEdge& ed = mesh.e[e];
        edges.push_back({{"edge", e}, {"v1", ed.v1}, {"v2", ed.v2}, {"f1", ed.f1}, {"f2", ed.f2}});
    }

    const nlohmann::json report = {{"parameters", params}, {"frames", frames}, {"map_centers", centres},
                                   {"picked", picked}, {"chains", chains}, {"edges", edges}};
    return report.dump(2) + "\n";
}

}  // namespace kvhost
