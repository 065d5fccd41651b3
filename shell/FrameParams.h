// The parameter block "FrameParams": parameter and rollout ids, and its descriptor.
#pragma once
#include "sdk/ParamBlock.h"

// Block id of the one parameter block; Library.cpp passes it as the first argument when it builds
// the block descriptor.
enum { FRAME_PARAMS = 0 };

// Rollout map ids for the P_MULTIMAP descriptor, so each parameter can name the rollout that shows
// it.
enum RolloutMapId : MapID { MAP_GENERAL = 0, MAP_CHAINS = 1, MAP_CONTINUITY = 2, MAP_GROUP = 3, MAP_TRANSFORM = 4 };

// The values are saved ids, not positions: they run 0 to 5 and 7 to 48, 48 parameters in all, the
// count the command tests expect from `params --json` and from a report.
enum ParamId : ParamID {
    PARAM_WIDTH = 0,
    PARAM_HEIGHT = 1,
    PARAM_ANGLE = 2,
    PARAM_TYPE = 3,
    PARAM_U_OFFSET = 4,
    PARAM_V_OFFSET = 5,
    // No member here takes id 6, so an id cannot be used as an index into the definitions list.
    PARAM_FIT = 7,
    PARAM_U_TILE = 8,
    PARAM_V_TILE = 9,
    PARAM_LENGTH = 10,
    PARAM_W_TILE = 11,
    PARAM_W_OFFSET = 12,
    PARAM_U_FLIP = 13,
    PARAM_V_FLIP = 14,
    PARAM_W_FLIP = 15,
    PARAM_MAP_CH = 16,
    PARAM_GROUP_CENTER = 17,
    PARAM_PARALLEL = 18,
    PARAM_TRSH = 19,
    PARAM_PROP = 20,
    PARAM_K_PROP = 21,
    PARAM_PARALLEL_FACE = 22,
    PARAM_TRSH_FACE = 23,
    PARAM_EDGE_CENTER = 24,
    PARAM_MAP_CENTER = 25,
    PARAM_BY_SMOOTH = 26,
    PARAM_SMOOTH_TYPE = 27,
    PARAM_SHOW_MAP_CENTERS = 28,
    PARAM_TRANSFORM_TYPE = 29,
    PARAM_CONTINUED = 30,
    PARAM_CONDITION = 31,
    PARAM_LOOP = 32,
    PARAM_LOOP_ANGLE = 33,
    PARAM_WELD = 34,
    PARAM_GLOBAL = 35,
    PARAM_LEVEL = 36,
    PARAM_GET_UV = 37,
    PARAM_WELD_THRESHOLD = 38,
    PARAM_CONTINUITY_BY_GROUP = 39,
    PARAM_CONTINUITY_THRESHOLD = 40,
    PARAM_PROGRESSIVE_CONTINUITY = 41,
    PARAM_CHAIN_ON = 42,
    PARAM_GROUP_ALL = 43,
    PARAM_CHANGE_MAP = 44,
    PARAM_AUTO_WIDTH = 45,
    PARAM_CHAIN_CUT = 46,
    PARAM_CHAIN_JOIN = 47,
    PARAM_CHAIN_LEVEL = 48,
};

// The rollouts and parameters of the block, in declaration order.
std::vector<RolloutDef> FrameParamsRollouts();
// Parameter definitions in declaration order; Library.cpp hands this list and the rollouts to the
// block descriptor's constructor.
std::vector<ParamDef> FrameParamsDefs();

// The library's one block descriptor, registered with the class descriptor.
ParamBlockDesc2* GetFrameParamsDesc();
