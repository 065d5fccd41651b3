// The material libraries (MTL files) an OBJ file names: the diffuse image of each material the
// file uses, and the size of that image.
#pragma once
#include "host/ObjFile.h"

#include <string>
#include <vector>

namespace kvhost {

// Reads the libraries (in order; the first that defines a name wins) and fills in the images of
// doc's materials. Every missing or unreadable file, and every material no library defines when
// all were read, becomes a warning in doc.warnings.
void LoadMaterials(ObjDocument& doc, const std::vector<std::string>& libs);

}  // namespace kvhost
