/*
 * Builds the host's keyboard action table from a fixed list of five action descriptions and the
 * module's accelerator resource. Each description names its string resources and a category. The
 * table's action context is then registered under the same id as the table.
 */
#include "shell/ActionTable.h"

#include "resources/ResourceIds.h"
#include "sdk/Interface.h"
#include "sdk/Resources.h"
#include "shell/Library.h"

#include <new>
#include <string>

namespace {

const ActionDescription kActions[] = {
    {ACTION_PICK_EDGE, IDS_PICK_EDGE, IDS_PICK_EDGE, IDS_CATEGORY_ACTIONS},
    {ACTION_PICK_FACE, IDS_PICK_FACE, IDS_PICK_FACE, IDS_CATEGORY_ACTIONS},
    {ACTION_MOVE, IDS_MOVE, IDS_MOVE, IDS_CATEGORY_ACTIONS},
    {ACTION_ROTATE, IDS_ROTATE, IDS_ROTATE, IDS_CATEGORY_ACTIONS},
    {ACTION_SCALE, IDS_SCALE, IDS_SCALE, IDS_CATEGORY_ACTIONS},
};

}  // namespace

ActionTable* CreateActionTable() {
    const char* text = GetString(IDS_CATEGORY_ACTIONS);
    const std::string name = text ? text : "";
    HACCEL accel = LoadAcceleratorsA(hInstance, MAKEINTRESOURCE(IDR_ACCELERATORS));
    // With nothrow, a failed allocation gives null; the accelerator is still destroyed and the
    // context is still registered.
    ActionTable* table = new (std::nothrow) ActionTable(ACTION_TABLE_ID, ACTION_TABLE_ID, name, accel,
                                                        static_cast<int>(sizeof kActions / sizeof kActions[0]),
                                                        kActions, hInstance);
    // The table copied the keys it needs.
    if (accel) DestroyAcceleratorTable(accel);
    GetCOREInterface()->GetActionManager()->RegisterActionContext(ACTION_TABLE_ID, name.c_str());
    return table;
}
