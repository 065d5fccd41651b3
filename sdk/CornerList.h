// The index list of a face's corners (vertices, edges or map vertices): up to four entries are
// held inside the list itself, more on the heap, so copying a mesh of triangles and quads
// allocates nothing per face. It reads and writes like a std::vector<int>.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <vector>

// Storage rule: when cap_ equals kInline the entries are in inline_, and any larger capacity means
// heap_ owns an array of cap_ ints. Capacity never shrinks, so clear or a smaller resize keeps the
// heap array.
class CornerList {
public:
    using value_type = int;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = int&;
    using const_reference = const int&;
    using pointer = int*;
    using const_pointer = const int*;
    using iterator = int*;
    using const_iterator = const int*;

    CornerList() = default;
    CornerList(std::initializer_list<int> l) { assign(l.begin(), l.end()); }
    CornerList(const std::vector<int>& v) { assign(v.begin(), v.end()); }  // NOLINT: reads as a vector
    CornerList(size_type n, int value) { assign(n, value); }
    // Copies only the entries, so a copy of a short list stays inline even when the source lives
    // on the heap.
    CornerList(const CornerList& o) { assign(o.begin(), o.end()); }
    // A move takes the heap array; the source is left empty and inline, so its destructor frees
    // nothing.
    CornerList(CornerList&& o) noexcept { Take(o); }
    ~CornerList() {
        if (OnHeap()) delete[] heap_;
    }

    CornerList& operator=(const CornerList& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    CornerList& operator=(CornerList&& o) noexcept {
        if (this != &o) {
            // The old heap array is freed first, because Take overwrites heap_ or the inline
            // entries that share its storage.
            if (OnHeap()) delete[] heap_;
            cap_ = kInline;
            Take(o);
        }
        return *this;
    }
    CornerList& operator=(const std::vector<int>& v) {
        assign(v.begin(), v.end());
        return *this;
    }
    CornerList& operator=(std::initializer_list<int> l) {
        assign(l.begin(), l.end());
        return *this;
    }
    operator std::vector<int>() const { return std::vector<int>(begin(), end()); }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_type capacity() const { return cap_; }
    int* data() { return OnHeap() ? heap_ : inline_; }
    const int* data() const { return OnHeap() ? heap_ : inline_; }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    int& operator[](size_type i) { return data()[i]; }
    const int& operator[](size_type i) const { return data()[i]; }
    int& front() { return data()[0]; }
    const int& front() const { return data()[0]; }
    int& back() { return data()[size_ - 1]; }
    const int& back() const { return data()[size_ - 1]; }

    // On leaving inline storage, the entries are copied before heap_ is written, because heap_
    // shares its bytes with inline_.
    void reserve(size_type n) {
        if (n <= cap_) return;
        int* grown = new int[n];
        if (size_) std::memcpy(grown, data(), size_ * sizeof(int));
        if (OnHeap()) delete[] heap_;
        heap_ = grown;
        cap_ = static_cast<unsigned>(n);
    }
    void clear() { size_ = 0; }
    void push_back(int v) {
        // Capacity doubles from the inline four: the fifth push reserves 8 and moves the list to
        // the heap, and the ninth reserves 16.
        if (size_ == cap_) reserve(static_cast<size_type>(cap_) * 2);
        data()[size_++] = v;
    }
    // Callers must not pop an empty list.
    void pop_back() { --size_; }
    void resize(size_type n, int value = 0) {
        reserve(n);
        // Only new slots take value; shrinking just lowers the size.
        for (size_type i = size_; i < n; ++i) data()[i] = value;
        size_ = static_cast<unsigned>(n);
    }
    void assign(size_type n, int value) {
        size_ = 0;
        resize(n, value);
    }
    // The constraint keeps assign(3, 0) from matching this template, so such a call reaches the
    // count-and-value overload.
    template <class It>
        requires(!std::is_integral_v<It>)
    void assign(It first, It last) {
        const size_type n = static_cast<size_type>(std::distance(first, last));
        // The size is zeroed first so reserve copies no stale entries when it grows the storage.
        size_ = 0;
        reserve(n);
        std::copy(first, last, data());
        size_ = static_cast<unsigned>(n);
    }

    // Lists are equal when sizes and entries match; capacity and inline or heap storage do not
    // count.
    friend bool operator==(const CornerList& a, const CornerList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const CornerList& a, const std::vector<int>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Entries live inline while the capacity is the inline one, on the heap beyond it.
    bool OnHeap() const { return cap_ > kInline; }
    void Take(CornerList& o) {
        size_ = o.size_;
        cap_ = o.cap_;
        if (o.OnHeap()) heap_ = o.heap_;
        else std::memcpy(inline_, o.inline_, sizeof inline_);
        o.size_ = 0;
        o.cap_ = kInline;
    }

    static constexpr unsigned kInline = 4;
    union {
        // inline_ is the member initialized, so a new list starts with zeroed inline slots.
        int inline_[kInline] = {};
        int* heap_;
    };
    unsigned size_ = 0;
    unsigned cap_ = kInline;
};
