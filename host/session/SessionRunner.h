// The runner of session scripts: keeps the scene, the editing runtime and the mouse button's
// state, and carries out one read command at a time with the state rules of the language.
#pragma once
#include "host/InputFiles.h"
#include "host/ObjFile.h"
#include "host/Scene.h"
#include "host/editing/EditingRuntime.h"
#include "host/session/ScriptCommand.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace kvhost {

// Where a runner's cameras, mouse messages and keys go. Sessions send them straight to the
// runtime; the window keeps its own viewport size and shows each message as it happens.
class SessionFrontEnd {
public:
    virtual ~SessionFrontEnd() = default;
    virtual void SetCamera(EditingRuntime& rt, int viewport, const ViewportCamera& camera) {
        rt.SetCamera(viewport, camera);
    }
    virtual void Mouse(EditingRuntime& rt, int viewport, int msg, IPoint2 point, HeldKeys keys) {
        rt.Mouse(viewport, msg, point, keys);
    }
    virtual void Key(EditingRuntime& rt, int vk, HeldKeys keys) { rt.Key(vk, keys); }
};

class SessionRunner {
public:
    // scriptName names the script in messages; warnings (disabled controls) go to `warnings`.
    // Cameras, mouse messages and keys go through frontEnd (straight to the runtime when null).
    SessionRunner(std::string scriptName, std::string pluginPath, std::ostream& warnings,
                  SessionFrontEnd* frontEnd = nullptr);
    ~SessionRunner();
    SessionRunner(const SessionRunner&) = delete;
    SessionRunner& operator=(const SessionRunner&) = delete;

    // Carries out one command. Throws ScriptError: BadLine for a line that cannot run here,
    // BadFile for a file that cannot be read or written, ExpectFailed for a failed `expect`.
    void Run(const ScriptCommand& c);
    // The files read so far, which no output line may replace (the caller adds the script).
    InputFiles& Inputs() { return inputs_; }
    // A mesh file read already: the next `load` of doc.path takes it instead of reading the file.
    void TakeMesh(ObjDocument doc) { readMesh_ = std::move(doc); }
    // The runtime of the scene the last `load` made (null before), for callers that look inside.
    EditingRuntime* CurrentRuntime() { return rt_.get(); }
    // The map channel the evaluated mesh carries (the modifier's "MapCh"; after a collapse, the
    // channel it had then). Needs a scene.
    int EvaluatedChannel();

private:
    [[noreturn]] void Fail(const ScriptCommand& c, const std::string& what) const;
    EditingRuntime& Runtime(const ScriptCommand& c) const;  // fails before `load`
    void NeedModifier(const ScriptCommand& c) const;         // fails after `collapse`
    void Warn(const ScriptCommand& c, const std::string& what) const;

    // Scene lines.
    void Load(const ScriptCommand& c);
    void SceneLine(const ScriptCommand& c);
    void ComponentFlags(const ScriptCommand& c);
    void NodeTM(const ScriptCommand& c);
    void View(const ScriptCommand& c);
    // Editing, keys and mouse lines.
    void EditingLine(const ScriptCommand& c);
    void KeyLine(const ScriptCommand& c);
    void MouseLine(const ScriptCommand& c);
    IPoint2 Pixel(const ScriptCommand& c, const ScriptPoint& p, int viewport) const;
    void Send(int viewport, int msg, IPoint2 p, const ScriptCommand& c);
    // Rollout lines.
    void ControlLine(const ScriptCommand& c);
    int ControlId(const ScriptCommand& c, const ControlRef& ref) const;
    // Output lines.
    void Output(const ScriptCommand& c);
    void Expect(const ScriptCommand& c);

    std::string script_;
    std::string plugin_;
    std::ostream& warnings_;
    SessionFrontEnd directFrontEnd_;
    SessionFrontEnd* frontEnd_;
    ObjDocument doc_;
    std::optional<ObjDocument> readMesh_;  // from TakeMesh
    InputFiles inputs_;
    std::unique_ptr<Scene> scene_;          // destroyed after the runtime
    std::unique_ptr<EditingRuntime> rt_;
    bool down_ = false;       // the mouse button is held
    IPoint2 last_;            // where the mouse last was
    int downViewport_ = 0;    // where the button went down
    int collapsedChannel_ = 1;  // "MapCh" when the stack was collapsed
    std::string sceneFile_;     // the scene file last read since `load` (empty: none)
};

}  // namespace kvhost
