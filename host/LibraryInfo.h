// What the host learns from a loaded plug-in: its description, class, version, action tables and
// the parameters of its block.
#pragma once
#include "host/PluginModule.h"

#include <string>
#include <vector>

namespace kvhost {

struct ActionInfo {
    int id = 0;
    std::string name, shortName, category;
    std::vector<std::string> keys;  // e.g. "1", "Shift+2"
};

struct ActionTableInfo {
    unsigned long id = 0;
    unsigned long context = 0;
    std::string name;
    std::vector<ActionInfo> actions;
};

struct LibraryInfo {
    std::string description;
    int numberClasses = 0;
    std::string className, category, internalName;
    unsigned long classIdA = 0, classIdB = 0, superClassId = 0, version = 0;
    int isPublic = 0;
    std::vector<ActionTableInfo> actionTables;
};

LibraryInfo DescribeLibrary(PluginModule& module);
// The parameters of the class's first block, in id order; empty when it has none.
std::vector<ParamDef> DescribeParams(PluginModule& module);

}  // namespace kvhost
