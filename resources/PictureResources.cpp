// Which embedded picture file each cursor and bitmap id comes from, and reading them all.
#include "resources/PictureResources.h"

#include "resources/EmbeddedFiles.h"
#include "resources/PictureFiles.h"
#include "resources/ResourceIds.h"

namespace {

struct Source {
    int id;
    const char* file;
};

constexpr Source kCursors[] = {
    {CUR_ROTATE, "cursor_rotate.cur"},
    {CUR_PICK, "cursor_pick.cur"},
    {CUR_SCALE, "cursor_scale.cur"},
    {CUR_MOVE, "cursor_move.cur"},
};

constexpr Source kBitmaps[] = {
    {IDB_GENERAL_TOOLS, "general_tools.bmp"},     {IDB_GENERAL_TOOLS_MASK, "general_tools_mask.bmp"},
    {IDB_CHAIN_TOOLS, "chain_tools.bmp"},         {IDB_CHAIN_TOOLS_MASK, "chain_tools_mask.bmp"},
    {IDB_CHAIN_TRANSFORM, "chain_transform.bmp"}, {IDB_CHAIN_TRANSFORM_MASK, "chain_transform_mask.bmp"},
};

// Reads one file with reader into out; a failure leaves the resource out and says why.
template <class Resource, class Reader>
void Read(const Source& src, Reader reader, std::map<int, Resource>& out, std::vector<std::string>& errors) {
    const EmbeddedFile* file = FindEmbeddedFile(src.file);
    if (!file) {
        errors.push_back(std::string(src.file) + ": not embedded in the module");
        return;
    }
    Resource res;
    std::string why;
    if (!reader(file->data, file->size, res, why)) {
        errors.push_back(std::string(src.file) + ": " + why);
        return;
    }
    out[src.id] = std::move(res);
}

}  // namespace

PictureResources BuildPictureResources() {
    PictureResources p;
    for (const Source& s : kCursors) Read(s, ReadCurFile, p.cursors, p.errors);
    for (const Source& s : kBitmaps) Read(s, ReadBmpFile, p.bitmaps, p.errors);
    return p;
}
