// Loads a plug-in module as a system loader would: opens it, registers its resources, calls its
// DllMain, and finds its exports.
#pragma once
#include "sdk/ClassDesc.h"
#include "sdk/WinTypes.h"

#include <memory>
#include <string>

namespace kvhost {

class PluginModule {
public:
    // Throws HostError when the file cannot be opened or lacks an export.
    static std::unique_ptr<PluginModule> Open(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::string& Path() const { return path_; }
    HINSTANCE Handle() const { return module_; }
    const char* Description() const;
    int NumberClasses() const;
    ClassDesc* ClassDescAt(int i) const;
    unsigned long Version() const;
    // Calls DllMain again, as the system loader does for thread and process notifications.
    BOOL Notify(DWORD reason) const;

    // The path of the plug-in that sits beside the running executable.
    static std::string DefaultPath();

private:
    PluginModule() = default;
    std::string path_;
    void* lib_ = nullptr;
    HINSTANCE module_ = nullptr;
    BOOL (*dllMain_)(HINSTANCE, DWORD, LPVOID) = nullptr;
    const char* (*description_)() = nullptr;
    int (*numberClasses_)() = nullptr;
    ClassDesc* (*classDesc_)(int) = nullptr;
    unsigned long (*version_)() = nullptr;
};

}  // namespace kvhost
