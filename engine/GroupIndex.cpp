#include "engine/GroupIndex.h"

#include "engine/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Directions whose squared length is off 1 by more than this are kept apart.
constexpr float kUnitSlack = 1e-3f;
// Cells larger than this hold too much of the sphere to be worth indexing.
constexpr double kWidestCell = 0.7;
// Cells per reach: finer cells let a query read less beside the matches.
constexpr double kCellsPerReach = 2.0;

bool NearUnit(const Point3& d) {
    const float l2 = d % d;
    return std::isfinite(l2) && std::fabs(l2 - 1.0f) <= kUnitSlack;
}

}  // namespace

void MergeRuns(std::vector<int>& out, const std::vector<int>& runs, std::vector<int>& buffer) {
    if (out.size() < 2 || std::is_sorted(out.begin(), out.end())) return;
    if (out.size() < 512) {
        std::sort(out.begin(), out.end());
        return;
    }
    // Neighbouring runs merged pairwise until one is left.
    std::vector<size_t> bounds;
    for (int r : runs)
        if (bounds.empty() || static_cast<size_t>(r) > bounds.back()) bounds.push_back(static_cast<size_t>(r));
    if (bounds.empty() || bounds.front() != 0) bounds.insert(bounds.begin(), 0);
    bounds.push_back(out.size());
    buffer.resize(out.size());
    while (bounds.size() > 2) {
        std::vector<size_t> next;
        size_t k = 0;
        for (; k + 2 < bounds.size(); k += 2) {
            std::merge(out.begin() + bounds[k], out.begin() + bounds[k + 1], out.begin() + bounds[k + 1],
                       out.begin() + bounds[k + 2], buffer.begin() + bounds[k]);
            next.push_back(bounds[k]);
        }
        if (k + 1 < bounds.size()) {
            std::copy(out.begin() + bounds[k], out.begin() + bounds[k + 1], buffer.begin() + bounds[k]);
            next.push_back(bounds[k]);
        }
        next.push_back(out.size());
        out.swap(buffer);
        bounds.swap(next);
    }
}

bool DirectionBuckets::Answers(const Point3& d) { return NearUnit(d); }

// Two near-unit vectors a, b with tolerance > 1 - |a.b| lie within sqrt(2 tolerance + 2 slack)
// of each other (or of -b), plus rounding: the cells within that reach of a query hold its matches.
bool DirectionBuckets::Build(const std::vector<Point3>& dirs, float tolerance) {
    begin_.clear();
    end_.clear();
    frames_.clear();
    odd_.clear();
    if (!(tolerance < 1.0f)) return false;
    const double reach = std::sqrt(2.0 * std::max(0.0f, tolerance) + 2.0 * kUnitSlack + 1e-4) * 1.001;
    if (reach > kWidestCell) return false;
    reach_ = reach;
    cell_ = reach / kCellsPerReach;
    // Near-unit directions have coordinates within 1.01 of zero.
    low_ = static_cast<int>(std::floor(-1.01 / cell_)) - 1;
    dim_ = static_cast<int>(std::floor(1.01 / cell_)) + 2 - low_;
    const int n = static_cast<int>(dirs.size());
    std::vector<int> cells(static_cast<size_t>(n));
    begin_.assign(static_cast<size_t>(dim_) * dim_ * dim_ + 1, 0);
    // Each direction's cell found on threads, then the cells counted and filled in frame order.
    ParallelFor(n, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const Point3& d = dirs[i];
            cells[i] = NearUnit(d) ? Cell(static_cast<int>(std::floor(d.x / cell_)),
                                          static_cast<int>(std::floor(d.y / cell_)),
                                          static_cast<int>(std::floor(d.z / cell_)))
                                   : -1;
        }
    });
    for (int i = 0; i < n; ++i) {
        if (cells[i] < 0) odd_.push_back(i);
        else ++begin_[static_cast<size_t>(cells[i]) + 1];
    }
    for (size_t c = 1; c < begin_.size(); ++c) begin_[c] += begin_[c - 1];
    end_.assign(begin_.begin(), begin_.end() - 1);
    frames_.resize(static_cast<size_t>(begin_.back()));
    for (int i = 0; i < n; ++i)
        if (cells[i] >= 0) frames_[static_cast<size_t>(end_[cells[i]]++)] = i;
    return true;
}

DirectionBuckets::Range DirectionBuckets::CellRange(const Point3& d) const {
    Range r{};
    const double c[3] = {d.x, d.y, d.z};
    for (int a = 0; a < 3; ++a) {
        r.lo[a] = std::max(low_, static_cast<int>(std::floor((c[a] - reach_) / cell_)));
        r.hi[a] = std::min(low_ + dim_ - 1, static_cast<int>(std::floor((c[a] + reach_) / cell_)));
    }
    return r;
}

bool DirectionBuckets::Near(const Point3& d, int x, int y, int z) const {
    // The distance from d to the cell's box, against the reach.
    const double c[3] = {d.x, d.y, d.z};
    const int k[3] = {x, y, z};
    double sum = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double lo = k[a] * cell_, hi = (k[a] + 1) * cell_;
        const double gap = c[a] < lo ? lo - c[a] : c[a] > hi ? c[a] - hi : 0.0;
        sum += gap * gap;
    }
    return sum <= reach_ * reach_;
}

bool SmoothBuckets::Build(const std::vector<DWORD>& masks, int smoothType) {
    type_ = smoothType;
    lists_.clear();
    listMask_.clear();
    if (smoothType == 0) {
        lists_.resize(32);
        for (int i = 0; i < static_cast<int>(masks.size()); ++i)
            for (int b = 0; b < 32; ++b)
                if (masks[i] & (1u << b)) lists_[b].push_back(i);
        return true;
    }
    std::unordered_map<DWORD, int> listOf;
    for (int i = 0; i < static_cast<int>(masks.size()); ++i) {
        auto [it, added] = listOf.try_emplace(masks[i], static_cast<int>(lists_.size()));
        if (added) {
            if (lists_.size() >= 64) return false;
            lists_.emplace_back();
            listMask_.push_back(masks[i]);
        }
        lists_[it->second].push_back(i);
    }
    return true;
}
