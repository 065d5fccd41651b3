// Parameters by their internal names, as the command line names them: parsing a value against
// the parameter's type and range, and describing a parameter in words.
#pragma once
#include "sdk/ParamBlock.h"

#include <string>

namespace kvhost {

// Sets NAME=VALUE in the block at t. Throws HostError(Usage) for an unknown name, a value of the
// wrong type or a value outside the parameter's range.
void SetParamFromText(IParamBlock2& block, TimeValue t, const std::string& name, const std::string& value);

// "float", "int", "bool" or "string".
const char* ParamTypeName(const ParamDef& p);
// The default as text ("10", "0.0001", "01").
std::string ParamDefaultText(const ParamDef& p);
// The range as text ("0.0001 to 1e+07"), empty when the parameter has none.
std::string ParamRangeText(const ParamDef& p);
// A value of the block as text.
std::string ParamValueText(IParamBlock2& block, const ParamDef& p, TimeValue t);

// Whether value is nonzero and, once a float, below the smallest normal float (a subnormal or 0):
// a value the evaluation and the scene file cannot use, refused by `--set`, `set` and the spinners.
bool TooSmallForFloat(double value);
// Why such a value is refused: "too small for a float (nonzero values start at 1.17549435e-38)",
// the bound printed so that it reads back as itself.
std::string TooSmallForFloatText();

}  // namespace kvhost
