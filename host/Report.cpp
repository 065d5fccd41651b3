#include "host/Report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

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

namespace {

// JSON written as nlohmann's dump(2) writes it, but piece by piece: containers are opened and
// closed here, every value's text comes from the library's own serializer (numbers, strings,
// null, and small whole trees such as the editing object at their depth).
class JsonStream {
public:
    explicit JsonStream(const ReportSink& sink)
        : sink_(sink),
          ser_(nlohmann::detail::output_adapter<char, std::string>(buf_), ' ', nlohmann::json::error_handler_t::replace) {}

    void Open(char bracket) {
        Item();
        buf_ += bracket;
        empty_.push_back(true);
    }
    void Close(char bracket) {
        const bool empty = empty_.back();
        empty_.pop_back();
        if (!empty) {
            buf_ += '\n';
            buf_.append(2 * empty_.size(), ' ');
        }
        buf_ += bracket;
        if (buf_.size() >= kFlushAt) Flush();
    }
    // A key of plain ASCII that needs no escape.
    void Key(std::string_view key) {
        Item();
        buf_ += '"';
        buf_ += key;
        buf_ += "\": ";
        afterKey_ = true;
    }
    // A key of any text, escaped as the serializer escapes it.
    void KeyText(const std::string& key) {
        Item();
        ser_.dump(nlohmann::json(key), false, false, 0);
        buf_ += ": ";
        afterKey_ = true;
    }
    void Value(const nlohmann::json& value) {
        Item();
        ser_.dump(value, true, false, 2, static_cast<unsigned>(2 * empty_.size()));
    }
    // After the outermost container: the closing newline, and the rest of the text to the sink.
    void End() {
        buf_ += '\n';
        Flush();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;

    void Flush() {
        if (!buf_.empty()) sink_(buf_);
        buf_.clear();
    }

    // What comes before an item of the open container: the line break and its indentation.
    void Item() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (empty_.empty()) return;
        if (!empty_.back()) buf_ += ',';
        empty_.back() = false;
        buf_ += '\n';
        buf_.append(2 * empty_.size(), ' ');
    }

    const ReportSink& sink_;
    std::string buf_;
    nlohmann::detail::serializer<nlohmann::json> ser_;
    std::vector<bool> empty_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};

void Vector(JsonStream& out, const Point3& p) {
    out.Open('[');
    out.Value(ReportNumber(p.x));
    out.Value(ReportNumber(p.y));
    out.Value(ReportNumber(p.z));
    out.Close(']');
}

void Frame(JsonStream& out, const KelvaneFrameInfo& f) {
    out.Open('{');
    out.Key("axes");
    out.Open('[');
    Vector(out, f.axisX);
    Vector(out, f.axisY);
    Vector(out, f.axisZ);
    out.Close(']');
    out.Key("edge");
    out.Value(f.edge);
    out.Key("edge_length");
    out.Value(ReportNumber(f.edgeLength));
    out.Key("face");
    out.Value(f.face);
    out.Key("order_key");
    out.Value(f.orderKey);
    out.Key("origin");
    Vector(out, f.origin);
    out.Key("origin_vertex");
    out.Value(f.originVert);
    out.Key("other_vertex");
    out.Value(f.otherVert);
    out.Close('}');
}

void Chain(JsonStream& out, const KelvaneChainInfo& c) {
    out.Open('{');
    out.Key("active");
    out.Value(c.active);
    out.Key("elements");
    out.Open('[');
    for (const KelvaneElementInfo& e : c.elements) {
        out.Open('{');
        out.Key("angle");
        out.Value(ReportNumber(e.angle));
        out.Key("edge");
        out.Value(e.edge);
        out.Key("face");
        out.Value(e.face);
        out.Key("flags");
        out.Value(e.flags);
        out.Key("offset");
        Vector(out, e.offset);
        out.Key("scale");
        Vector(out, e.scale);
        out.Key("vertex");
        out.Value(e.vertex);
        out.Close('}');
    }
    out.Close(']');
    out.Close('}');
}

void Numbers(JsonStream& out, const std::vector<int>& values) {
    out.Open('[');
    for (int v : values) out.Value(v);
    out.Close(']');
}

}  // namespace

void WriteReport(const ReportSource& source, const ReportSink& sink) {
    // The parameters by name, in the order the JSON library sorts object keys; a name given twice
    // shows the value of the later id.
    std::map<std::string, nlohmann::json> params;
    if (source.block) {
        std::vector<ParamDef> defs = source.block->GetDesc()->Params();
        std::stable_sort(defs.begin(), defs.end(), [](const ParamDef& a, const ParamDef& b) { return a.id < b.id; });
        for (const ParamDef& p : defs) {
            nlohmann::json& value = params[ValidUtf8(p.int_name)];
            if (p.type == TYPE_FLOAT) value = ReportNumber(source.block->GetFloat(p.id, source.t));
            else if (p.type == TYPE_STRING) {
                const char* s = source.block->GetStr(p.id, source.t);
                value = ValidUtf8(s ? s : "");
            } else value = source.block->GetInt(p.id, source.t);
        }
    }
    const IKelvane* kv = source.modifier;

    // The keys in sorted order: chains, edges, editing, frames, map_centers, parameters, picked.
    JsonStream out(sink);
    out.Open('{');
    out.Key("chains");
    out.Open('[');
    if (kv)
        for (const KelvaneChainInfo& c : kv->GetChains()) Chain(out, c);
    out.Close(']');
    out.Key("edges");
    out.Open('[');
    if (source.mesh)
        for (int e = 0; e < source.mesh->ENum(); ++e) {
            const MNEdge& ed = source.mesh->e[e];
            out.Open('{');
            out.Key("edge");
            out.Value(e);
            out.Key("f1");
            out.Value(ed.f1);
            out.Key("f2");
            out.Value(ed.f2);
            out.Key("v1");
            out.Value(ed.v1);
            out.Key("v2");
            out.Value(ed.v2);
            out.Close('}');
        }
    out.Close(']');
    if (source.editing) {
        out.Key("editing");
        out.Value(*source.editing);
    }
    out.Key("frames");
    out.Open('[');
    if (kv)
        for (const KelvaneFrameInfo& f : kv->GetFrames()) Frame(out, f);
    out.Close(']');
    out.Key("map_centers");
    out.Open('[');
    if (kv)
        for (const Point3& c : kv->GetMapCenters()) Vector(out, c);
    out.Close(']');
    out.Key("parameters");
    out.Open('{');
    for (const auto& [name, value] : params) {
        out.KeyText(name);
        out.Value(value);
    }
    out.Close('}');
    out.Key("picked");
    out.Open('{');
    if (kv) {
        out.Key("edges");
        Numbers(out, kv->GetPickedEdges());
        out.Key("faces");
        Numbers(out, kv->GetPickedFaces());
    }
    out.Close('}');
    out.Close('}');
    out.End();
}

std::string ReportText(const ReportSource& source) {
    std::string text;
    WriteReport(source, [&](std::string_view piece) { text += piece; });
    return text;
}

}  // namespace kvhost
