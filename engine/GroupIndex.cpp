#include "engine/GroupIndex.h"

#include <cmath>

namespace {

// Directions whose squared length is off 1 by more than this are kept apart.
constexpr float kUnitSlack = 1e-3f;
// Cells larger than this hold too much of the sphere to be worth indexing.
constexpr double kWidestCell = 0.7;

bool NearUnit(const Point3& d) {
    const float l2 = d % d;
    return std::isfinite(l2) && std::fabs(l2 - 1.0f) <= kUnitSlack;
}

}  // namespace

void CollectLive(std::vector<int>& list, const std::function<bool(int)>& taken, std::vector<int>& out) {
    size_t kept = 0;
    for (int i : list) {
        if (taken(i)) continue;
        list[kept++] = i;
        out.push_back(i);
    }
    list.resize(kept);
}

// Two near-unit vectors a, b with tolerance > 1 - |a.b| lie within sqrt(2 tolerance + 2 slack)
// of each other (or of -b), plus rounding: a cell that wide keeps every match within one cell.
bool DirectionBuckets::Build(const std::vector<Point3>& dirs, float tolerance) {
    bucketOf_.clear();
    buckets_.clear();
    odd_.clear();
    if (!(tolerance < 1.0f)) return false;
    const double reach = std::sqrt(2.0 * std::max(0.0f, tolerance) + 2.0 * kUnitSlack + 1e-4) * 1.001;
    if (reach > kWidestCell) return false;
    cell_ = reach;
    for (int i = 0; i < static_cast<int>(dirs.size()); ++i) {
        const Point3& d = dirs[i];
        if (!NearUnit(d)) {
            odd_.push_back(i);
            continue;
        }
        const std::int64_t key = Key(static_cast<int>(std::floor(d.x / cell_)), static_cast<int>(std::floor(d.y / cell_)),
                                     static_cast<int>(std::floor(d.z / cell_)));
        auto [it, added] = bucketOf_.try_emplace(key, static_cast<int>(buckets_.size()));
        if (added) buckets_.emplace_back();
        buckets_[it->second].push_back(i);
    }
    return true;
}

std::int64_t DirectionBuckets::Key(int x, int y, int z) const {
    const std::int64_t span = 1 << 20;
    return ((static_cast<std::int64_t>(x) + 512) * span + (y + 512)) * span + (z + 512);
}

void DirectionBuckets::CollectCell(const Point3& d, const std::function<bool(int)>& taken, std::vector<int>& out) {
    const int cx = static_cast<int>(std::floor(d.x / cell_)), cy = static_cast<int>(std::floor(d.y / cell_)),
              cz = static_cast<int>(std::floor(d.z / cell_));
    for (int x = cx - 1; x <= cx + 1; ++x)
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int z = cz - 1; z <= cz + 1; ++z) {
                const auto it = bucketOf_.find(Key(x, y, z));
                if (it != bucketOf_.end()) CollectLive(buckets_[it->second], taken, out);
            }
}

bool DirectionBuckets::Collect(const Point3& d, bool eitherSense, const std::function<bool(int)>& taken,
                               std::vector<int>& out) {
    if (!NearUnit(d)) return false;
    CollectLive(odd_, taken, out);
    CollectCell(d, taken, out);
    if (eitherSense) CollectCell(-d, taken, out);
    return true;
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

void SmoothBuckets::Collect(DWORD mask, const std::function<bool(int)>& taken, std::vector<int>& out) {
    if (type_ == 0) {
        for (int b = 0; b < 32; ++b)
            if (mask & (1u << b)) CollectLive(lists_[b], taken, out);
        return;
    }
    for (size_t k = 0; k < lists_.size(); ++k)
        if ((listMask_[k] & mask) == 0) CollectLive(lists_[k], taken, out);
}
