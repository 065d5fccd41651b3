// Candidate lists for grouping frames: frames bucketed by the cell of a unit direction (normal or
// orienting-edge axis) and by smoothing bits, so that a group leader looks only at frames that can
// join it. Every list is a superset of the frames that pass the exact test; taken frames are
// dropped from the lists as they are met, and candidates come out in frame order.
#pragma once
#include "sdk/Point3.h"
#include "sdk/WinTypes.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// Frames by the grid cell of a direction. Directions that are not unit length (a degenerate
// face's zero normal) sit in a list of their own that every query returns.
class DirectionBuckets {
public:
    // False when the tolerance is so wide that cells would hold most of the sphere: the caller
    // then looks at every frame.
    bool Build(const std::vector<Point3>& dirs, float tolerance);
    // Appends the frames that may lie within the tolerance of d (or of -d too with eitherSense).
    // False (nothing appended) for a d that is not unit length: the cells cannot bound its matches.
    bool Collect(const Point3& d, bool eitherSense, const std::function<bool(int)>& taken, std::vector<int>& out);

private:
    std::int64_t Key(int x, int y, int z) const;
    void CollectCell(const Point3& d, const std::function<bool(int)>& taken, std::vector<int>& out);
    double cell_ = 1.0;
    std::unordered_map<std::int64_t, int> bucketOf_;
    std::vector<std::vector<int>> buckets_;
    std::vector<int> odd_;
};

// Frames by smoothing groups: for "share a group" one list per bit, for "share none" one list
// per distinct mask.
class SmoothBuckets {
public:
    // False when a "share none" query would meet too many distinct masks to be worth it.
    bool Build(const std::vector<DWORD>& masks, int smoothType);
    void Collect(DWORD mask, const std::function<bool(int)>& taken, std::vector<int>& out);

private:
    int type_ = 0;
    std::vector<std::vector<int>> lists_;
    std::vector<DWORD> listMask_;  // type 1: the mask of each list
};

// Drops the taken entries of a list (keeping order) and appends the others to out.
void CollectLive(std::vector<int>& list, const std::function<bool(int)>& taken, std::vector<int>& out);
