/*
 * Builds the messages of mesh-file faults and reads lines and face corners from a file's shared
 * bytes. ObjLines finds each line from the start offsets and line ends kept in ObjText, so every
 * copy sees the same bytes. Once ReleaseBytes frees them, line text comes back empty while Span
 * still answers from the offsets.
 */
#include "host/ObjFile.h"

#include "host/EchoText.h"
#include "host/ObjTokens.h"

#include <algorithm>

namespace kvhost {

namespace {

std::string Where(const std::string& path, int line, const std::string& message) {
    const std::string file = EchoSubject(path);
    // A line of 0 means no line: "file: message" rather than "file:0: message".
    return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

// LF and CR alone take one byte, CR LF two, and a last line without an end none.
std::size_t EndBytes(ObjLineEnd e) { return e == ObjLineEnd::CRLF ? 2 : e == ObjLineEnd::None ? 0 : 1; }

std::string NonFiniteText(int face, int channel, const std::string& scenePath) {
    return "the parameters" + (scenePath.empty() ? std::string() : ", with the scene " + scenePath + ",") +
           " give face " + std::to_string(face) + " a coordinate on channel " + std::to_string(channel) +
           " that is not a finite number";
}

}  // namespace

MeshFileError::MeshFileError(std::string f, int l, std::string m)
    : std::runtime_error(Where(f, l, m)), file(std::move(f)), line(l), message(std::move(m)) {}

ChannelWithoutCoordinates::ChannelWithoutCoordinates(std::string outPath, int ch)
    : MeshFileError(std::move(outPath), 0, "channel " + std::to_string(ch) + " holds no coordinates"), channel(ch) {}

NonFiniteCoordinates::NonFiniteCoordinates(int f, int ch)
    : std::runtime_error(NonFiniteText(f, ch, "")), face(f), channel(ch) {}

std::string NonFiniteCoordinates::Blaming(const std::string& scenePath) const {
    return NonFiniteText(face, channel, scenePath);
}

std::string_view ObjLines::WithEnd(std::size_t i) const {
    const ObjText& t = *text_;
    if (t.released) return {};
    const std::size_t from = t.start[i];
    // The last line runs to the file's size, as no next start bounds it.
    const std::size_t to = i + 1 < t.start.size() ? t.start[i + 1] : t.size;
    return t.View().substr(from, to - from);
}

std::pair<std::size_t, std::size_t> ObjLines::Span(std::size_t i) const {
    const ObjText& t = *text_;
    const std::size_t from = t.start[i];
    const std::size_t to = i + 1 < t.start.size() ? t.start[i + 1] : t.size;
    return {from, to - EndBytes(t.end[i])};
}

std::string_view ObjLines::operator[](std::size_t i) const {
    const std::string_view line = WithEnd(i);
    // min keeps an empty view, such as that of released bytes, from underflowing when the end's
    // bytes are taken off.
    return line.substr(0, line.size() - std::min(line.size(), EndBytes(text_->end[i])));
}

bool ObjLines::ReleaseBytes() {
    // Without a valid stamp of the size that was read, the writer could not read the same bytes
    // again, so they are kept.
    if (!text_ || text_->released || !text_->stamp.valid || text_->stamp.size != text_->size) return false;
    std::string().swap(text_->bytes);
    text_->block.reset();
    text_->released = true;
    return true;
}

ObjFaceLine ObjFaces::operator[](std::size_t k) const {
    ObjFaceLine face;
    face.line = line_[k];
    ObjTokenReader tokens(lines_[static_cast<std::size_t>(face.line)]);
    ObjToken t;
    // The keyword is skipped, so the corners hold only vertex tokens with their offsets in the
    // line.
    tokens.Next(&t);  // the keyword
    while (tokens.Next(&t)) face.corners.push_back({std::string(t.text), t.offset});
    return face;
}

std::string ShortName(const std::string& name, std::size_t most) {
    std::string out = ClipText(name, most);
    // The length is added only when the name is longer than most: a 100-byte name with most 60
    // gets " (100 bytes)".
    if (name.size() > most) out += " (" + std::to_string(name.size()) + " bytes)";
    return out;
}

}  // namespace kvhost
