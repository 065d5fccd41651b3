/*
 * Loads a shared library with dlopen, resolves its six exports by name, maps its resources and
 * sends DllMain a process-attach notice, then forwards each accessor to the function it resolved.
 * Open throws HostError(BadInput) when the library cannot load, an export is missing or DllMain
 * returns false. The destructor undoes the steps in reverse: a detach notice, then resource
 * unregistration, then dlclose.
 */
#include "host/PluginModule.h"

#include "host/EchoText.h"
#include "host/HostError.h"
#include "sdk/Resources.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace kvhost {

namespace {

// Throws instead of returning null, so each pointer Open stores is non-null once Open returns.
template <class Fn>
Fn FindExport(void* lib, const char* name, const std::string& path) {
    void* sym = dlsym(lib, name);
    if (!sym) throw HostError(HostError::BadInput, path + ": not a plug-in module: it has no export " + name);
    return reinterpret_cast<Fn>(sym);
}

}  // namespace

std::unique_ptr<PluginModule> PluginModule::Open(const std::string& path) {
    // RTLD_NOW resolves every symbol at load, so an unresolved reference fails here with the
    // loader's message, not at a later call.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        // The loader's reason repeats the path: a path cut for the message is cut there too.
        const std::string shown = EchoSubject(path);
        std::string reason = why ? why : "unknown reason";
        // Each copy of the full path is replaced, and the search resumes after the inserted text
        // so it is not matched again.
        if (shown != path)
            for (auto at = reason.find(path); at != std::string::npos; at = reason.find(path, at + shown.size()))
                reason.replace(at, path.size(), shown);
        throw HostError(HostError::BadInput, shown + ": cannot load the plug-in: " + reason);
    }
    std::unique_ptr<PluginModule> m(new PluginModule());
    m->path_ = path;
    m->lib_ = lib;
    // Resources are mapped before the entry point runs, as a system loader maps them.
    auto resources = FindExport<LibResourcesFn>(lib, LIB_RESOURCES_EXPORT, path);
    m->dllMain_ = FindExport<BOOL (*)(HINSTANCE, DWORD, LPVOID)>(lib, "DllMain", path);
    m->description_ = FindExport<const char* (*)()>(lib, "LibDescription", path);
    m->numberClasses_ = FindExport<int (*)()>(lib, "LibNumberClasses", path);
    m->classDesc_ = FindExport<ClassDesc* (*)(int)>(lib, "LibClassDesc", path);
    m->version_ = FindExport<unsigned long (*)()>(lib, "LibVersion", path);
    m->module_ = RegisterModuleResources(resources());
    // When DllMain refuses, the throw destroys m, whose destructor still sends DLL_PROCESS_DETACH
    // and unregisters the resources.
    if (!m->dllMain_(m->module_, DLL_PROCESS_ATTACH, nullptr))
        throw HostError(HostError::BadInput, path + ": the plug-in refused to load");
    return m;
}

PluginModule::~PluginModule() {
    if (dllMain_ && module_) dllMain_(module_, DLL_PROCESS_DETACH, nullptr);
    if (module_) UnregisterModuleResources(module_);
    if (lib_) dlclose(lib_);
}

const char* PluginModule::Description() const { return description_(); }
int PluginModule::NumberClasses() const { return numberClasses_(); }
ClassDesc* PluginModule::ClassDescAt(int i) const { return classDesc_(i); }
unsigned long PluginModule::Version() const { return version_(); }
BOOL PluginModule::Notify(DWORD reason) const { return dllMain_(module_, reason, nullptr); }

std::string PluginModule::DefaultPath() {
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so only the first n bytes are used; on failure a bare
    // relative name is returned.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "kelvane.dlm";
    std::string exe(buf, static_cast<size_t>(n));
    const auto slash = exe.rfind('/');
    // For /opt/kv/bin/kelvane this gives /opt/kv/bin/kelvane.dlm.
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/kelvane.dlm";
}

}  // namespace kvhost
