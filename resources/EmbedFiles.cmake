# Script mode (cmake -P): writes OUTPUT, a C++ source holding every *.bmp and *.cur of IMAGE_DIR as
# a byte array and the lookup FindEmbeddedFile by file name.
file(GLOB files RELATIVE ${IMAGE_DIR} ${IMAGE_DIR}/*.bmp ${IMAGE_DIR}/*.cur)
list(SORT files)
set(arrays "")
set(table "")
set(index 0)
# Sixteen bytes a line (the regular expressions here know no repeat counts).
string(REPEAT "0x..," 16 sixteen)
foreach(name IN LISTS files)
  file(READ ${IMAGE_DIR}/${name} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(${sixteen})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const unsigned char kFile${index}[${size}] = {\n    ${bytes}\n};\n")
  string(APPEND table "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}
"// Generated from resources/images by resources/EmbedFiles.cmake; do not edit.
#include \"resources/EmbeddedFiles.h\"

namespace {

${arrays}
const EmbeddedFile kFiles[] = {
${table}};

}  // namespace

const EmbeddedFile* FindEmbeddedFile(std::string_view name) {
    for (const EmbeddedFile& f : kFiles)
        if (name == f.name) return &f;
    return nullptr;
}
")
