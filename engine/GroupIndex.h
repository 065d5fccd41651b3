// Candidate lists for grouping frames: frames bucketed by the cell of a unit direction (normal or
// orienting-edge axis) and by smoothing bits, so that a group leader looks only at frames that can
// join it. Every list is a superset of the frames that pass the exact test and holds its frames
// in frame order, in one flat array. A query tests each live frame of the lists it reads with the
// caller's `accept` (which takes the frame when it joins); taken frames are dropped from the lists
// as they are met. The accepted frames come out as runs in frame order, one run per list read.
#pragma once
#include "sdk/Point3.h"
#include "sdk/WinTypes.h"

#include <cstdint>
#include <vector>

// Drops the taken entries of list[0, end) in place (keeping order), offering each live one to
// accept; accepted ones are dropped too, as accept takes them. Returns the new end.
template <class Taken, class Accept>
int CollectLiveRange(int* list, int end, const Taken& taken, const Accept& accept, std::vector<int>& out) {
    int kept = 0;
    for (int j = 0; j < end; ++j) {
        const int i = list[j];
        if (taken(i)) continue;
        if (accept(i)) {
            out.push_back(i);
            continue;
        }
        list[kept++] = i;
    }
    return kept;
}

template <class Taken, class Accept>
void CollectLive(std::vector<int>& list, const Taken& taken, const Accept& accept, std::vector<int>& out) {
    list.resize(static_cast<size_t>(CollectLiveRange(list.data(), static_cast<int>(list.size()), taken, accept, out)));
}

// Puts out in order: it is made of runs in order, each starting at an entry of runs (ascending).
void MergeRuns(std::vector<int>& out, const std::vector<int>& runs, std::vector<int>& buffer);

// Frames by the grid cell of a direction. Directions that are not unit length (a degenerate
// face's zero normal) sit in a list of their own that every query reads.
class DirectionBuckets {
public:
    // False when the tolerance is so wide that cells would hold most of the sphere: the caller
    // then looks at every frame.
    bool Build(const std::vector<Point3>& dirs, float tolerance);
    // Whether a query on d can be answered: the cells bound the matches of unit directions only.
    static bool Answers(const Point3& d);
    // Offers the live frames that may lie within the tolerance of d (or of -d too with
    // eitherSense) to accept, appending the accepted ones (and the start of each run to runs).
    template <class Taken, class Accept>
    void Collect(const Point3& d, bool eitherSense, const Taken& taken, const Accept& accept, std::vector<int>& out,
                 std::vector<int>& runs);

private:
    struct Range {
        int lo[3], hi[3];
    };
    Range CellRange(const Point3& d) const;
    bool Near(const Point3& d, int x, int y, int z) const;
    int Cell(int x, int y, int z) const { return ((x - low_) * dim_ + (y - low_)) * dim_ + (z - low_); }
    template <class Taken, class Accept>
    void CollectCells(const Point3& d, const Point3* skip, const Taken& taken, const Accept& accept,
                      std::vector<int>& out, std::vector<int>& runs);
    double cell_ = 1.0, reach_ = 1.0;
    int low_ = 0, dim_ = 0;
    std::vector<int> begin_;  // per cell, then the end: where its frames start in frames_
    std::vector<int> end_;    // per cell: the end of its live frames
    std::vector<int> frames_;
    std::vector<int> odd_;
};

// Frames by smoothing groups: for "share a group" one list per bit, for "share none" one list
// per distinct mask.
class SmoothBuckets {
public:
    // False when a "share none" query would meet too many distinct masks to be worth it.
    bool Build(const std::vector<DWORD>& masks, int smoothType);
    template <class Taken, class Accept>
    void Collect(DWORD mask, const Taken& taken, const Accept& accept, std::vector<int>& out, std::vector<int>& runs);

private:
    int type_ = 0;
    std::vector<std::vector<int>> lists_;
    std::vector<DWORD> listMask_;  // type 1: the mask of each list
};

template <class Taken, class Accept>
void DirectionBuckets::CollectCells(const Point3& d, const Point3* skip, const Taken& taken, const Accept& accept,
                                    std::vector<int>& out, std::vector<int>& runs) {
    const Range r = CellRange(d);
    Range s{};
    if (skip) s = CellRange(*skip);
    for (int x = r.lo[0]; x <= r.hi[0]; ++x)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int z = r.lo[2]; z <= r.hi[2]; ++z) {
                const int c = Cell(x, y, z);
                if (end_[c] == begin_[c] || !Near(d, x, y, z)) continue;
                // A cell the query on the other sense read already.
                if (skip && x >= s.lo[0] && x <= s.hi[0] && y >= s.lo[1] && y <= s.hi[1] && z >= s.lo[2] &&
                    z <= s.hi[2] && Near(*skip, x, y, z))
                    continue;
                runs.push_back(static_cast<int>(out.size()));
                end_[c] = begin_[c] + CollectLiveRange(frames_.data() + begin_[c], end_[c] - begin_[c], taken, accept, out);
            }
}

template <class Taken, class Accept>
void DirectionBuckets::Collect(const Point3& d, bool eitherSense, const Taken& taken, const Accept& accept,
                               std::vector<int>& out, std::vector<int>& runs) {
    runs.push_back(static_cast<int>(out.size()));
    CollectLive(odd_, taken, accept, out);
    CollectCells(d, nullptr, taken, accept, out, runs);
    if (eitherSense) {
        const Point3 back = -d;
        CollectCells(back, &d, taken, accept, out, runs);
    }
}

template <class Taken, class Accept>
void SmoothBuckets::Collect(DWORD mask, const Taken& taken, const Accept& accept, std::vector<int>& out,
                            std::vector<int>& runs) {
    for (size_t k = 0; k < lists_.size(); ++k) {
        const bool read = type_ == 0 ? (mask & (1u << k)) != 0 : (listMask_[k] & mask) == 0;
        if (!read) continue;
        runs.push_back(static_cast<int>(out.size()));
        CollectLive(lists_[k], taken, accept, out);
    }
}
