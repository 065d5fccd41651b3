#include "host/Report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvhost {

nlohmann::json ReportNumber(float f) { return std::isfinite(f) ? nlohmann::json(f) : nlohmann::json(nullptr); }

nlohmann::json ReportVector(const Point3& p) {
    return nlohmann::json::array({ReportNumber(p.x), ReportNumber(p.y), ReportNumber(p.z)});
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = b[i];
        // The length of the sequence C starts and the range of its second byte (which excludes
        // overlong forms, surrogates and code points above U+10FFFF).
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF) len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
            ok = k == 1 ? b[i + 1] >= lo && b[i + 1] <= hi : b[i + k] >= 0x80 && b[i + k] <= 0xBF;
        if (ok) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD for this one byte; the next byte starts afresh
            ++i;
        }
    }
    return out;
}

std::string BuildReport(IParamBlock2& block, TimeValue t, const IKelvane* modifier, const MNMesh& mesh) {
    nlohmann::json params = nlohmann::json::object();
    std::vector<ParamDef> defs = block.GetDesc()->Params();
    std::stable_sort(defs.begin(), defs.end(), [](const ParamDef& a, const ParamDef& b) { return a.id < b.id; });
    for (const ParamDef& p : defs) {
        nlohmann::json& value = params[ValidUtf8(p.int_name)];
        if (p.type == TYPE_FLOAT) value = ReportNumber(block.GetFloat(p.id, t));
        else if (p.type == TYPE_STRING) {
            const char* s = block.GetStr(p.id, t);
            value = ValidUtf8(s ? s : "");
        } else value = block.GetInt(p.id, t);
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
                              {"axes", {ReportVector(f.axisX), ReportVector(f.axisY), ReportVector(f.axisZ)}},
                              {"origin", ReportVector(f.origin)},
                              {"edge_length", ReportNumber(f.edgeLength)},
                              {"order_key", f.orderKey}});
        for (const Point3& c : modifier->GetMapCenters()) centres.push_back(ReportVector(c));
        for (const KelvaneChainInfo& c : modifier->GetChains()) {
            nlohmann::json elements = nlohmann::json::array();
            for (const KelvaneElementInfo& e : c.elements)
                elements.push_back({{"face", e.face},
                                    {"edge", e.edge},
                                    {"vertex", e.vertex},
                                    {"angle", ReportNumber(e.angle)},
                                    {"offset", ReportVector(e.offset)},
                                    {"scale", ReportVector(e.scale)},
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
    // Every string above is valid UTF-8; replacing rather than throwing keeps it so for any added later.
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace kvhost
