/*
 * Reads what a loaded plug-in reports about itself and its first class, into plain structs.
 * DescribeLibrary copies the module's version and description and the class's identity. It also
 * copies every action table with its items, turning each accelerator into readable key text.
 * DescribeParams copies the parameter definitions of the first block of that class, sorted by id.
 */
#include "host/LibraryInfo.h"

#include "sdk/Actions.h"

#include <algorithm>
#include <cstdio>

namespace kvhost {

namespace {

// A null C string from the plug-in becomes empty text rather than being dereferenced.
std::string Text(const char* s) { return s ? s : ""; }

// Modifiers come in the fixed order Ctrl, Alt, Shift: FSHIFT with key '2' gives "Shift+2". Digits
// and uppercase letters are shown as themselves; any other key is shown as its code in two hex
// digits.
std::string KeyName(const ACCEL& a) {
    std::string k;
    if (a.fVirt & FCONTROL) k += "Ctrl+";
    if (a.fVirt & FALT) k += "Alt+";
    if (a.fVirt & FSHIFT) k += "Shift+";
    if ((a.key >= '0' && a.key <= '9') || (a.key >= 'A' && a.key <= 'Z')) return k + static_cast<char>(a.key);
    char buf[16];
    std::snprintf(buf, sizeof buf, "VK_0x%02X", a.key);
    return k + buf;
}

}  // namespace

LibraryInfo DescribeLibrary(PluginModule& module) {
    LibraryInfo info;
    info.version = module.Version();
    info.numberClasses = module.NumberClasses();
    ClassDesc* cd = module.ClassDescAt(0);
    info.description = Text(module.Description());
    // Without a class, only the version, class count and description are filled.
    if (!cd) return info;
    info.isPublic = cd->IsPublic();
    info.className = Text(cd->ClassName());
    info.superClassId = cd->SuperClassID();
    info.classIdA = cd->ClassID().PartA();
    info.classIdB = cd->ClassID().PartB();
    info.category = Text(cd->Category());
    // The internal name exists only on ClassDesc2; other descriptors leave it empty.
    if (auto* cd2 = dynamic_cast<ClassDesc2*>(cd)) info.internalName = Text(cd2->InternalName());
    // A null table is skipped and adds no entry.
    for (int i = 0; i < cd->NumActionTables(); ++i) {
        ActionTable* table = cd->GetActionTable(i);
        if (!table) continue;
        ActionTableInfo t;
        t.id = table->GetId();
        t.context = table->GetContextId();
        t.name = table->GetName();
        for (int k = 0; k < table->Count(); ++k) {
            const ActionItem* item = table->GetAction(k);
            ActionInfo a;
            a.id = item->id;
            a.name = item->description;
            a.shortName = item->shortName;
            a.category = item->category;
            for (const ACCEL& key : item->keys) a.keys.push_back(KeyName(key));
            t.actions.push_back(std::move(a));
        }
        info.actionTables.push_back(std::move(t));
        delete table;  // the host owns the tables it is handed
    }
    return info;
}

std::vector<ParamDef> DescribeParams(PluginModule& module) {
    auto* cd = dynamic_cast<ClassDesc2*>(module.ClassDescAt(0));
    ParamBlockDesc2* pbd = cd ? cd->GetParamBlockDesc(0) : nullptr;
    if (!pbd) return {};
    std::vector<ParamDef> params = pbd->Params();
    // Stable, so parameters with equal ids keep the block's own order.
    std::stable_sort(params.begin(), params.end(), [](const ParamDef& a, const ParamDef& b) { return a.id < b.id; });
    return params;
}

}  // namespace kvhost
