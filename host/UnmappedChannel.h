// Why a channel about to be written leaves faces without texture coordinates, said as what caused
// it (the parameters, the selection, the channel asked for), never as a fault of the output file.
// `kelvane map` and a session's `save` word it alike.
#pragma once
#include "sdk/MNMesh.h"
#include "shell/KelvaneInterface.h"

#include <string>

namespace kvhost {

// The last map channel: "MapCh" and --channel run from 1 to it.
inline constexpr int kLastChannel = 99;

struct ChannelWritten {
    int channel = 1;          // the channel written
    bool asked = false;       // asked for (--channel, `save FILE channel N`) rather than the evaluated "MapCh"
    int mapChannel = 1;       // the evaluated "MapCh": the channel the modifier maps
    std::string scenePath;    // the scene file the parameters were read from; empty: none
    std::string level;        // the sub-object level: object, vertex, edge or face
    int workingFaces = -1;    // the faces the evaluation works on (selected and picked); -1: not known
    bool ownCoordinates = false;  // the evaluated mesh gives every face coordinates on channel 1
    int faceLeftOut = -1;     // a face the evaluation works on that the channel leaves without
                              // coordinates (WorkingFaceWithout); -1: none, or not known
};

enum class ChannelWriter { MapCommand, Session };

// The message for a written channel that does not give every face coordinates: "nothing was
// mapped: ..." when the parameters or the selection left the faces unmapped.
std::string NoCoordinatesMessage(const ChannelWritten& written, ChannelWriter writer);

// Whether channel gives every live face of mesh coordinates: a map face with a map vertex at each
// of the face's corners.
bool ChannelCoversFaces(const MNMesh& mesh, int channel);

// The first face of an evaluated mesh that the evaluation worked on (live and selected: the
// modifier selects the faces it works on) and that channel leaves without coordinates; -1 when
// there is none. The modifier maps every such face unless the projection the parameters give it
// is not finite.
int WorkingFaceWithout(const MNMesh& evaluated, int channel);

// The live faces the evaluation works on by selection at the mesh's level: every one at object
// level, else the selected ones (picked faces come on top of these).
int SelectedFaceCount(const MNMesh& mesh);

// The picked faces of kv that name a face of a mesh with faceCount faces (the evaluation skips the
// others); 0 without kv.
int PickedFaceCount(const IKelvane* kv, int faceCount);

// "object", "vertex", "edge" or "face" for a selection level.
const char* SelectionLevelName(int selLevel);

}  // namespace kvhost
