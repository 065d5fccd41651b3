// The module's resources as data, handed to the loader through the LibResources export.
#include "resources/DialogTemplates.h"
#include "resources/PictureResources.h"
#include "resources/ResourceIds.h"

#include "shell/ActionTable.h"

#include "sdk/Resources.h"

namespace {

ModuleResources BuildResources() {
    ModuleResources r;
    r.strings = {
        {IDS_LIB_DESCRIPTION, "Mapping poligons"},
        {IDS_CLASS_NAME, "Kelvane"},
        {IDS_PARAMS, "Parameters"},
        {IDS_CATEGORY_ACTIONS, "Kelvane"},
        {IDS_PICK_EDGE, "Pick edge"},
        {IDS_PICK_FACE, "Pick face"},
        {IDS_MOVE, "Move"},
        {IDS_ROTATE, "Rotate"},
        {IDS_SCALE, "Scale"},
        {IDS_CHAINS, "Chains"},
        {IDS_CONTINUITY, "Continuity"},
        {IDS_GROUP, "Group"},
        {IDS_TRANSFORM, "Transform"},
    };
    // Main-keyboard digits 1 to 5, no Shift, Ctrl or Alt; the last entry carries the end mark.
    const BYTE plain = FVIRTKEY | FNOINVERT;
    r.accelerators[IDR_ACCELERATORS] = {
        {plain, 0x31, ACTION_PICK_EDGE},
        {plain, 0x32, ACTION_PICK_FACE},
        {plain, 0x33, ACTION_MOVE},
        {plain, 0x34, ACTION_ROTATE},
        {static_cast<BYTE>(plain | ACCEL_END), 0x35, ACTION_SCALE},
    };
    r.dialogs = BuildDialogTemplates();
    // A picture that cannot be read is left out: its Load call then answers null, which every
    // caller survives (the tests read every one).
    PictureResources pictures = BuildPictureResources();
    r.cursors = std::move(pictures.cursors);
    r.bitmaps = std::move(pictures.bitmaps);
    return r;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const ModuleResources* LibResources() {
    static const ModuleResources resources = BuildResources();
    return &resources;
}
