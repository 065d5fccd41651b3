/*
 * Turns the values of --chain and --chain-op into calls on the modifier's chain interface.
 * ParseChainOp looks the first word up in kOps, whose args code decides how the one optional
 * argument word is read. RunChainSteps runs the steps in order. A --chain step goes straight to
 * DrawChain. An operation step is parsed, run between two snapshots of the chain list, and gets a
 * warning when it had nothing to act on or left the chains unchanged. Input that cannot be parsed
 * or drawn throws HostError(Usage), which stops the remaining steps.
 */
#include "host/ChainCommands.h"

#include "host/EchoText.h"
#include "host/HostError.h"
#include "host/MapJob.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace kvhost {

namespace {

struct OpName {
    const char* name;
    KelvaneChainOp op;
    int args;  // 0 none, 1 one number, 2 a pair F,G; -1 an optional number
};

// Looked up by exact, case-sensitive name; "move-front" must be written with its hyphen.
const OpName kOps[] = {
    {"extend", KELVANE_CHAIN_EXTEND, 1},          {"shorten", KELVANE_CHAIN_SHORTEN, 1},
    {"grow", KELVANE_CHAIN_GROW, 0},              {"ring", KELVANE_CHAIN_RING, 0},
    {"reverse", KELVANE_CHAIN_REVERSE, 0},        {"reset", KELVANE_CHAIN_RESET, 0},
    {"activate", KELVANE_CHAIN_ACTIVATE, 1},      {"cycle", KELVANE_CHAIN_CYCLE, -1},
    {"move-front", KELVANE_CHAIN_MOVE_FRONT, 0},  {"move-back", KELVANE_CHAIN_MOVE_BACK, 0},
    {"delete-active", KELVANE_CHAIN_DELETE_ACTIVE, 0}, {"delete-all", KELVANE_CHAIN_DELETE_ALL, 0},
    {"cut", KELVANE_CHAIN_CUT, 2},                {"join", KELVANE_CHAIN_JOIN, 2},
    {"propagate", KELVANE_CHAIN_PROPAGATE, -1},
};

// Every parse error names the operation text, clipped, so the user sees which --chain-op failed.
[[noreturn]] void Bad(const std::string& text, const std::string& why) {
    throw HostError(HostError::Usage, "--chain-op \"" + ClipText(text) + "\": " + why);
}

// Accepts a signed decimal from -2147483647 to 2147483647 with nothing after it: "-3" gives -3,
// while "", "3x" and "4,5,6" (its tail "5,6" stops at the comma) are refused.
int Number(const std::string& text, const std::string& item) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || errno == ERANGE || v < -0x7FFFFFFFL || v > 0x7FFFFFFFL)
        Bad(text, QuoteText(item) + " is not a whole number");
    return static_cast<int>(v);
}

// Chains compare in order, by active flag and by every field of every element. So a reorder or a
// changed angle counts as a change, but identical chains with no effect do not.
bool SameChains(const std::vector<KelvaneChainInfo>& a, const std::vector<KelvaneChainInfo>& b) {
    auto sameElement = [](const KelvaneElementInfo& x, const KelvaneElementInfo& y) {
        return x.face == y.face && x.edge == y.edge && x.vertex == y.vertex && x.angle == y.angle &&
               x.offset == y.offset && x.scale == y.scale && x.flags == y.flags;
    };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].active != b[i].active || a[i].elements.size() != b[i].elements.size()) return false;
        for (std::size_t k = 0; k < a[i].elements.size(); ++k)
            if (!sameElement(a[i].elements[k], b[i].elements[k])) return false;
    }
    return true;
}

}  // namespace

// For example, "extend 3" gives {EXTEND, 3, 0}, "cut 4,5" gives {CUT, 4, 5}, "cycle" gives {CYCLE,
// -1, 0}, and "cycle 2" gives {CYCLE, 2, 0}. Words are split on whitespace, so "cut 4, 5" reads
// "4," as the argument and fails on its empty second face.
ParsedChainOp ParseChainOp(const std::string& text) {
    std::istringstream in(text);
    std::string name, arg, extra;
    in >> name >> arg >> extra;
    // A third word means more than the one argument any operation takes.
    if (!extra.empty()) Bad(text, "too many arguments");
    for (const OpName& o : kOps) {
        if (name != o.name) continue;
        ParsedChainOp p{o.op, 0, 0};
        if (o.args == 0 && !arg.empty()) Bad(text, name + " takes no argument");
        if (o.args == 1) {
            if (arg.empty()) Bad(text, name + " needs a number");
            p.a = Number(text, arg);
        }
        if (o.args == -1) p.a = arg.empty() ? -1 : Number(text, arg);
        if (o.args == 2) {
            const auto comma = arg.find(',');
            // "cut 4" has no comma and "cut ,5" has an empty first face; both are refused, the
            // latter by Number.
            if (arg.empty() || comma == std::string::npos) Bad(text, name + " needs two faces, e.g. " + name + " 4,5");
            p.a = Number(text, arg.substr(0, comma));
            p.b = Number(text, arg.substr(comma + 1));
        }
        return p;
    }
    // Reached for an empty text too, since an empty name matches no entry.
    Bad(text, "unknown operation (extend N, shorten N, grow, ring, reverse, reset, activate K, cycle [F], "
              "move-front, move-back, delete-active, delete-all, cut F,G, join F,G, propagate [F])");
}

// The answered warnings are kept in step order.
std::vector<std::string> RunChainSteps(IKelvane& modifier, const std::vector<ChainStep>& steps) {
    std::vector<std::string> warnings;
    for (const ChainStep& s : steps) {
        if (s.draw) {
            std::string why;
            // DrawChain reports why it refused through why, and that text is placed after the
            // option in the error.
            if (!modifier.DrawChain(ParseIndexList("--chain", s.text), &why))
                throw HostError(HostError::Usage, "--chain " + ClipText(s.text) + ": " + why);
            continue;
        }
        const ParsedChainOp p = ParseChainOp(s.text);
        // Snapshot taken before the operation so the list can be compared after it; count also
        // checks activate's index.
        const std::vector<KelvaneChainInfo> before = modifier.GetChains();
        const int count = static_cast<int>(before.size());
        const std::string op = "--chain-op \"" + ClipText(s.text) + "\": ";
        // Marks where this step's warnings start, so a step that already got a specific warning is
        // not also told it found nothing.
        const std::size_t warned = warnings.size();
        if (count == 0) {
            warnings.push_back(op + "there is no chain to act on");
        } else if (p.op == KELVANE_CHAIN_ACTIVATE && (p.a < 0 || p.a >= count)) {
            // The list activates the nearest chain; the user named one that is not there.
            warnings.push_back(op + "there is no chain " + std::to_string(p.a) + " (chains are numbered 0 to " +
                               std::to_string(count - 1) + "); chain " + std::to_string(p.a < 0 ? 0 : count - 1) +
                               " is made active");
        }
        // Runs even with no chains or an out-of-range activate; the warnings above only describe
        // the outcome.
        modifier.ChainOperation(p.op, p.a, p.b);
        if (warnings.size() == warned && SameChains(before, modifier.GetChains()))
            warnings.push_back(op + "found nothing to act on; the chains are unchanged");
    }
    return warnings;
}

}  // namespace kvhost
