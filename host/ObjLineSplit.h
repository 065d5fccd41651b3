// Splitting an OBJ file's bytes into lines while the bytes are still arriving: lines end at LF,
// CR LF or CR alone, and a last line may have no end.
#pragma once
#include "host/ObjFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kvhost {

// Hands each line of the bytes at data, from byte `start` on, to line(from, to, end): the line is
// bytes [from, to), followed by its end. more(have) waits for more than `have` bytes and answers
// how many there are (at most `have` once there are no more); the bytes already there stay put.
template <class More, class Line>
void SplitObjLines(const char* data, std::size_t start, More more, Line line) {
    std::size_t size = more(0);
    // The next LF and the next CR at or after start, or where the search for one stopped without
    // finding it: each search runs once over its stretch.
    struct Next {
        std::size_t at = 0;
        bool found = false;
    };
    Next lf, cr;
    auto next = [&](char c, Next& n) {
        if (n.found && n.at >= start) return n.at;
        const std::size_t from = n.found ? start : std::max(start, n.at);
        const void* at = from < size ? std::memchr(data + from, c, size - from) : nullptr;
        n.found = at != nullptr;
        n.at = at ? static_cast<std::size_t>(static_cast<const char*>(at) - data) : size;
        return n.at;
    };
    for (;;) {
        if (start >= size && (size = more(size)) <= start) return;
        std::size_t end = std::min(next('\n', lf), next('\r', cr));
        while (end == size) {
            const std::size_t had = size;
            if ((size = more(size)) == had) break;  // the last line, without a line end
            end = std::min(next('\n', lf), next('\r', cr));
        }
        // Whether a CR is followed by an LF is known once the byte after it is there.
        if (end + 1 == size && data[end] == '\r') size = more(size);
        ObjLineEnd lineEnd = ObjLineEnd::LF;
        std::size_t after = end + 1;
        if (end == size) {
            lineEnd = ObjLineEnd::None;
            after = size;
        } else if (data[end] == '\r') {
            const bool crlf = end + 1 < size && data[end + 1] == '\n';
            lineEnd = crlf ? ObjLineEnd::CRLF : ObjLineEnd::CR;
            after = end + (crlf ? 2 : 1);
        }
        line(start, end, lineEnd);
        start = after;
    }
}

}  // namespace kvhost
