/*
 * Turns the text of a `--set name=value` option into a value in a parameter block, and makes the
 * text that shows a parameter's type, default, range and current value. SetParamFromText looks the
 * name up in the block's descriptor and parses the text by the parameter's type. Any text it
 * refuses throws a usage HostError through Bad, so the block is set only after every check has
 * passed. Float values are held to what a normal float can hold, using TooSmallForFloat and the
 * same range text that the messages show.
 */
#include "host/ParamValues.h"

#include "host/EchoText.h"
#include "host/HostError.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kvhost {

namespace {

// Seven significant digits show a float constant as it was written (0.0001, not 9.99999975e-05);
// nine give back the exact value.
std::string FormatFloat(float f, int digits = 7) {
    char buf[40];
    // %.*g takes its digit count from digits; at nine digits a float such as -1.23456789e+38 needs
    // 15 bytes, well within the buffer.
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    return buf;
}

[[noreturn]] void Bad(const std::string& name, const std::string& value, const std::string& why) {
    throw HostError(HostError::Usage, "--set \"" + ClipText(name) + "=" + ClipText(value) + "\": " + why);
}

// Why a value that no float holds (beyond the largest, or nonzero below the smallest normal one)
// is refused: the parameter's range when it has one, else what a float holds.
std::string UnrepresentableWhy(const ParamDef& p, bool tooSmall) {
    const std::string why = tooSmall ? TooSmallForFloatText() : "too large for a float";
    if (p.hasRange) return why + "; the range is " + ParamRangeText(p);
    // Without a range, a value that is too large is shown against FLT_MAX at seven digits, which
    // reads 3.402823e+38.
    return why + (tooSmall ? "; use 0 or a larger number" : " (the largest is " + FormatFloat(FLT_MAX) + ")");
}

}  // namespace

void SetParamFromText(IParamBlock2& block, TimeValue t, const std::string& name, const std::string& value) {
    const ParamDef* p = block.GetDesc()->FindParamByName(name);
    if (!p) Bad(name, value, "no parameter is named \"" + ClipText(name) + "\" (see `kelvane params`)");
    const char* s = value.c_str();
    char* end = nullptr;
    errno = 0;
    switch (p->type) {
    case TYPE_FLOAT: {
        // Read at double precision, then taken as a float, as a spinner takes a typed value. Text
        // too small for a double is a nonzero value all the same.
        double d = std::strtod(s, &end);
        // strtod skips leading whitespace itself, so a leading blank has to be refused here; end
        // == s catches empty or non-numeric text.
        if (end == s || std::isspace(static_cast<unsigned char>(value[0]))) Bad(name, value, "not a number");
        if (*end != '\0') Bad(name, value, "trailing text \"" + ClipText(end) + "\" after the number");
        // When strtod underflows to 0 with ERANGE, this keeps the value nonzero with its sign, so
        // "1e-400" is refused as too small rather than set to 0.
        if (errno == ERANGE && d == 0.0) d = std::copysign(std::numeric_limits<double>::denorm_min(), d);
        // A double overflow gives inf with ERANGE and goes on to be reported as too large; only
        // text such as "inf" or "nan" is refused here.
        if (std::isnan(d) || (std::isinf(d) && errno != ERANGE)) Bad(name, value, "not a finite number");
        if (TooSmallForFloat(d)) Bad(name, value, UnrepresentableWhy(*p, true));
        const float f = static_cast<float>(d);
        if (!std::isfinite(f)) Bad(name, value, UnrepresentableWhy(*p, false));
        // The range is checked after rounding to float, so the check applies to the value that is
        // stored.
        if (p->hasRange && (f < p->fmin || f > p->fmax)) Bad(name, value, "outside the range " + ParamRangeText(*p));
        block.SetValue(p->id, t, f);
        break;
    }
    case TYPE_INT: {
        const long v = std::strtol(s, &end, 10);
        if (end == s || std::isspace(static_cast<unsigned char>(value[0]))) Bad(name, value, "not a whole number");
        if (*end != '\0') Bad(name, value, "trailing text \"" + ClipText(end) + "\" after the number");
        // long may be wider than int, so the int bounds are checked as well as ERANGE.
        if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
            Bad(name, value, p->hasRange ? "outside the range " + ParamRangeText(*p) : "too large for a whole number");
        if (p->hasRange && (v < p->imin || v > p->imax)) Bad(name, value, "outside the range " + ParamRangeText(*p));
        block.SetValue(p->id, t, static_cast<int>(v));
        break;
    }
    case TYPE_BOOL:
        // Only the exact texts "0" and "1" are accepted; "true" or " 1" are refused.
        if (value != "0" && value != "1") Bad(name, value, "a switch takes 0 or 1");
        block.SetValue(p->id, t, value == "1" ? 1 : 0);
        break;
    case TYPE_STRING:
        block.SetValue(p->id, t, value.c_str());
        break;
    }
}

const char* ParamTypeName(const ParamDef& p) {
    switch (p.type) {
    case TYPE_FLOAT: return "float";
    case TYPE_INT: return "int";
    case TYPE_BOOL: return "bool";
    case TYPE_STRING: return "string";
    }
    // A type outside the four cases above gets "?".
    return "?";
}

std::string ParamDefaultText(const ParamDef& p) {
    if (p.type == TYPE_FLOAT) return FormatFloat(p.fdef);
    if (p.type == TYPE_STRING) return p.sdef;
    return std::to_string(p.idef);
}

std::string ParamRangeText(const ParamDef& p) {
    if (!p.hasRange) return std::string();
    if (p.type == TYPE_FLOAT) return FormatFloat(p.fmin) + " to " + FormatFloat(p.fmax);
    return std::to_string(p.imin) + " to " + std::to_string(p.imax);
}

std::string ParamValueText(IParamBlock2& block, const ParamDef& p, TimeValue t) {
    // Nine digits are used so that the printed current value reads back as the same float.
    if (p.type == TYPE_FLOAT) return FormatFloat(block.GetFloat(p.id, t), 9);
    if (p.type == TYPE_STRING) {
        const char* s = block.GetStr(p.id, t);
        // A null string from the block is shown as empty.
        return s ? s : "";
    }
    return std::to_string(block.GetInt(p.id, t));
}

bool TooSmallForFloat(double value) {
    // The value is rounded to float first. 1e-39 is nonzero, but its float is below FLT_MIN, so it
    // counts as too small; 0 itself never does.
    return value != 0.0 && std::fabs(static_cast<float>(value)) < FLT_MIN;
}

std::string TooSmallForFloatText() {
    return "too small for a float (nonzero values start at " + FormatFloat(FLT_MIN, 9) + ")";
}

}  // namespace kvhost
