// The chain steps of `kelvane map`: --chain F1,F2,... draws a chain, --chain-op OP runs one
// operation of the Chains rollout on the chain list.
#pragma once
#include "shell/KelvaneInterface.h"

#include <string>
#include <vector>

namespace kvhost {

struct ChainStep {
    bool draw = false;        // --chain (else --chain-op)
    std::string text;         // the option's value as given
};

struct ParsedChainOp {
    KelvaneChainOp op;
    int a = 0, b = 0;
};

// Parses an operation ("extend 3", "cut 4,5", "grow", ...); throws HostError(Usage).
ParsedChainOp ParseChainOp(const std::string& text);
// Runs the steps in order on the modifier; throws HostError(Usage) for a chain the tool would
// refuse. Answers a warning for each operation that found nothing to act on.
std::vector<std::string> RunChainSteps(IKelvane& modifier, const std::vector<ChainStep>& steps);

}  // namespace kvhost
