/*
 * Carries out parsed session-script commands one at a time against a scene and editing runtime
 * that `load` builds. Run picks a handler by the command's name, then runs the host's loop, and
 * turns every exception into a ScriptError of kind BadLine, BadFile or ExpectFailed. The handlers
 * share scene_, rt_, doc_ and sceneFile_, and they record each file read in inputs_ so that output
 * lines can refuse to overwrite it. Every line except `load` needs a runtime first, and lines that
 * touch the modifier fail once the stack has been collapsed.
 */
#include "host/session/SessionRunner.h"

#include "host/AtomicWrite.h"
#include "host/EchoText.h"
#include "host/FailureText.h"
#include "host/HostError.h"
#include "host/ParamValues.h"
#include "host/PluginModule.h"
#include "host/SceneFile.h"
#include "host/UnmappedChannel.h"
#include "host/session/ExpectCheck.h"
#include "host/session/MeshScene.h"
#include "host/session/ScriptError.h"
#include "host/session/SessionReport.h"
#include "host/session/SvgSnapshot.h"
#include "sdk/Windows.h"
#include "shell/KelvaneInterface.h"

#include <cmath>


namespace kvhost {

// frontEnd_ falls back to the runner's own directFrontEnd_, whose base methods pass cameras, mouse
// messages and keys straight to the runtime.
SessionRunner::SessionRunner(std::string scriptName, std::string pluginPath, std::ostream& warnings,
                             SessionFrontEnd* frontEnd)
    : script_(std::move(scriptName)),
      plugin_(std::move(pluginPath)),
      warnings_(warnings),
      frontEnd_(frontEnd ? frontEnd : &directFrontEnd_) {
    // The plugin is recorded as an input so that no output line can replace it; an empty path
    // stands for PluginModule::DefaultPath().
    inputs_.AddPlugin(plugin_.empty() ? PluginModule::DefaultPath() : plugin_);
}

// The runtime was built on *scene_, so it is released before the scene it refers to.
SessionRunner::~SessionRunner() {
    rt_.reset();
    scene_.reset();
}

// Always throws, so callers such as Runtime may go on as if the check had passed; the message is
// prefixed with the command name.
void SessionRunner::Fail(const ScriptCommand& c, const std::string& what) const {
    throw ScriptError(ScriptError::BadLine, c.line, c.name + ": " + what);
}

void SessionRunner::Warn(const ScriptCommand& c, const std::string& what) const {
    // A line that is not the script's (the window's command-line mesh or File menu) is placed at
    // the file it names.
    if (c.line > 0) warnings_ << script_ << ":" << c.line;
    else warnings_ << (c.path.empty() ? script_ : c.path);
    warnings_ << ": warning: " << what << "\n";
}

EditingRuntime& SessionRunner::Runtime(const ScriptCommand& c) const {
    if (!rt_) Fail(c, "no scene yet: `load` a mesh first");
    return *rt_;
}

void SessionRunner::NeedModifier(const ScriptCommand& c) const {
    if (Runtime(c).Collapsed()) Fail(c, "the stack was collapsed: the modifier is gone");
}

// Any name not matched here falls through to MouseLine, which therefore receives every remaining
// command.
void SessionRunner::Run(const ScriptCommand& c) {
    try {
        const std::string& n = c.name;
        if (n == "load") Load(c);
        else if (n == "scene" || n == "set") SceneLine(c);
        else if (n == "level" || n.rfind("select-", 0) == 0 || n == "hide-faces" || n == "invisible-edges")
            ComponentFlags(c);
        else if (n == "node-tm") NodeTM(c);
        else if (n == "view") View(c);
        else if (n == "active") Runtime(c).SetActiveViewport(c.viewport);
        else if (n == "angle-snap") Runtime(c).SetAngleSnap(c.snapDegrees);
        else if (n == "open" || n == "close" || n == "host-mode" || n == "collapse") EditingLine(c);
        else if (n == "key") KeyLine(c);
        else if (n == "button" || n == "check" || n == "spin" || n == "edit" || n == "tool") ControlLine(c);
        else if (n == "expect") Expect(c);
        else if (n == "save" || n == "save-scene" || n == "report" || n == "snapshot") Output(c);
        else MouseLine(c);
        // The host's loop after every line (input lines have run it after each message already).
        if (rt_) rt_->RunLoop();
    } catch (const ScriptError&) {
        // A ScriptError already carries its kind and line, so it passes through unchanged.
        throw;
    } catch (const NonFiniteCoordinates& e) {
        // This handler comes before the HostError and std::exception handlers below, so the scene
        // file last read is blamed rather than the command.
        throw ScriptError(ScriptError::BadFile, c.line, e.Blaming(sceneFile_));
    } catch (const HostError& e) {
        std::string what = e.what();
        // For example, "--set x: ..." becomes "set x: ...", matching the script's spelling.
        if (what.rfind("--set ", 0) == 0) what.erase(0, 2);  // `set` checks as --set does
        // Usage errors are faults of the line; every other host error is a fault of a file.
        throw ScriptError(e.kind == HostError::Usage ? ScriptError::BadLine : ScriptError::BadFile, c.line, what);
    } catch (const nlohmann::json::exception&) {
        // The JSON library's own wording would mean nothing to a user (the report's text is kept
        // valid, so this stays a guard).
        throw ScriptError(ScriptError::BadFile, c.line, c.name + ": the report cannot be made as JSON");
    } catch (const std::exception& e) {
        // The host's own messages as they are; what a library threw, in plain words after the command.
        throw ScriptError(ScriptError::BadFile, c.line, IsHostMessage(e) ? e.what() : c.name + ": " + FailureText(e));
    }
}

void SessionRunner::Load(const ScriptCommand& c) {
    // Replacing the scene while the modifier is open would drop the open panel, so `close` is
    // required first.
    if (rt_ && rt_->IsOpen()) Fail(c, "the modifier is open: `close` first");
    ObjDocument doc;
    try {
        // The mesh handed over by TakeMesh is used only when its path matches exactly; it is
        // cleared either way, so a mismatched one is discarded.
        doc = readMesh_ && readMesh_->path == c.path ? std::move(*readMesh_) : ReadObj(c.path);
        readMesh_.reset();
    } catch (...) {
        // Recorded even when it fails to read, so a later `save` cannot overwrite a file the user
        // meant as input.
        inputs_.Add(c.path, "the mesh");  // read though refused: no output may replace it either
        throw;                            // a bad file leaves the scene as it was
    }
    inputs_.AddMesh(doc, "the mesh");
    for (const std::string& w : doc.warnings) Warn(c, w);
    // The old runtime goes before its scene. down_ is cleared so that an Escape does not abort a
    // drag from the discarded scene.
    rt_.reset();
    scene_.reset();
    down_ = false;
    doc_ = std::move(doc);
    sceneFile_.clear();
    // doc_ must already hold the new document here because the scene is built from it.
    scene_ = BuildMeshScene(doc_, plugin_);
    rt_ = std::make_unique<EditingRuntime>(*scene_);
}

void SessionRunner::SceneLine(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    NeedModifier(c);
    IParamBlock2* block = scene_->Block();
    if (!block) Fail(c, "the modifier has no parameter block");
    const TimeValue t = rt.GetTime();
    // `set` only changes one parameter at the current time, so unlike `scene` it is allowed while
    // the modifier is open.
    if (c.name == "set") {
        SetParamFromText(*block, t, c.setName, c.setValue);
        return;
    }
    if (rt.IsOpen()) Fail(c, "the modifier is open: `close` first");
    // LoadSceneFile fills opened even when it throws, which lets the failed file be recorded by
    // its identity.
    FileId opened;
    try {
        LoadSceneFile(c.path, *block, t, *scene_->Mod(), &opened);
    } catch (...) {
        // Read though refused: no output may replace it either.
        if (opened.kind != FileId::None) inputs_.Add(opened, c.path, "the scene file");
        else inputs_.Add(c.path, "the scene file");
        throw;
    }
    // Registered with WriteBack::Scene, the same kind Output passes for `save-scene`.
    inputs_.Add(opened, c.path, "the scene file", InputFiles::WriteBack::Scene);
    sceneFile_ = c.path;
}

void SessionRunner::ComponentFlags(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    // Before a collapse the flags go on the base object, after it on the node's own object.
    PolyObject* obj = rt.Collapsed() ? dynamic_cast<PolyObject*>(scene_->Node()->GetObjectRef()) : scene_->BaseObject();
    if (!obj) Fail(c, "the node holds no poly object");
    MNMesh& mesh = obj->mm;
    if (c.name == "level") {
        // Any level other than object, vertex or edge becomes face.
        mesh.selLevel = c.level == "object" ? MNM_SL_OBJECT
                        : c.level == "vertex" ? MNM_SL_VERTEX
                        : c.level == "edge"   ? MNM_SL_EDGE
                                              : MNM_SL_FACE;
    } else {
        const bool faces = c.name == "select-faces" || c.name == "hide-faces";
        const bool verts = c.name == "select-verts";
        // Indices are checked against the count of the list they address: faces for select-faces
        // and hide-faces, vertices for select-verts, and edges otherwise.
        const int count = faces ? mesh.FNum() : verts ? mesh.VNum() : mesh.ENum();
        const char* what = faces ? "face" : verts ? "vertex" : "edge";
        for (int i : c.list)
            if (i >= count) Fail(c, NotInMeshText(what, i, count));
        const DWORD flag = c.name == "hide-faces" ? MN_HIDDEN : c.name == "invisible-edges" ? MN_EDGE_INVIS : MN_SEL;
        // A selection replaces the one before; hiding and invisibility add to what is set.
        const auto apply = [&](auto& items) {
            // Only MN_SEL is cleared first, so two select lines keep only the second list, while
            // hidden and invisible flags accumulate.
            if (flag == MN_SEL)
                for (auto& item : items) item.ClearFlag(MN_SEL);
            for (int i : c.list) items[i].SetFlag(flag);
        };
        if (faces) apply(mesh.f);
        else if (verts) apply(mesh.v);
        else apply(mesh.e);
    }
    // Tells dependents that the object changed, so the next evaluation and redraw use the new
    // flags.
    obj->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void SessionRunner::NodeTM(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    const auto& n = c.numbers;
    // The twelve numbers are four rows of three, the last row being the translation.
    scene_->Node()->SetObjectTM(
        Matrix3(Point3(n[0], n[1], n[2]), Point3(n[3], n[4], n[5]), Point3(n[6], n[7], n[8]), Point3(n[9], n[10], n[11])));
    rt.RedrawViews(rt.GetTime());
}

void SessionRunner::View(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    const auto& n = c.numbers;
    ViewportCamera cam;
    cam.width = static_cast<int>(n[0]);
    cam.height = static_cast<int>(n[1]);
    cam.fovDegrees = n[2];
    cam.eye = Point3(n[3], n[4], n[5]);
    cam.target = Point3(n[6], n[7], n[8]);
    // With nine numbers the camera keeps its default up vector.
    if (n.size() == 12) cam.up = Point3(n[9], n[10], n[11]);
    const Point3 z = cam.eye - cam.target;
    if (z.Length() == 0.0f) Fail(c, "the eye equals the target");
    // The cross product of up and the view axis vanishes when they are parallel. For example, up
    // (0,0,1) with the eye at (0,0,5) looking at the origin gives z=(0,0,5) and x=(0,0,0), and the
    // line fails. The tolerance scales with the length of up.
    const Point3 x = cam.up ^ Normalize(z);
    if (!(x.Length() > 1e-6f * cam.up.Length())) Fail(c, "the up vector is parallel to the view direction");
    // A negative viewport number means viewport 0.
    frontEnd_->SetCamera(rt, c.viewport < 0 ? 0 : c.viewport, cam);
}

void SessionRunner::EditingLine(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    if (c.name == "host-mode") {
        // `host-mode` is handled before NeedModifier, so it still works after a collapse.
        rt.PushHostMode();
        return;
    }
    NeedModifier(c);
    if (c.name == "open") {
        if (rt.IsOpen()) Fail(c, "the modifier is already open");
        rt.Open();
    } else if (c.name == "close") {
        if (!rt.IsOpen()) Fail(c, "the modifier is not open");
        rt.Close();
    } else {
        // The channel must be captured before Collapse, because afterwards EvaluatedChannel
        // answers from collapsedChannel_ instead of the parameter block.
        collapsedChannel_ = EvaluatedChannel();
        rt.Collapse();
    }
}

void SessionRunner::KeyLine(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    const HeldKeys keys{c.keys.shift, c.keys.ctrl, c.keys.alt};
    // Escape while the button is held aborts the drag in the viewport where it began, at the last
    // mouse point, instead of reaching the runtime as a key.
    if (c.key == VK_ESCAPE && down_) {
        down_ = false;
        frontEnd_->Mouse(rt, downViewport_, MOUSE_ABORT, last_, keys);
        return;
    }
    frontEnd_->Key(rt, c.key, keys);
}

// Dereferences rt_ unchecked, so it must be called only after a `load`.
int SessionRunner::EvaluatedChannel() {
    if (rt_->Collapsed()) return collapsedChannel_;
    IParamBlock2* block = scene_->Block();
    const ParamDef* mapCh = block ? block->GetDesc()->FindParamByName("MapCh") : nullptr;
    // Falls back to channel 1 when there is no parameter block or no "MapCh" parameter.
    return mapCh ? block->GetInt(mapCh->id, rt_->GetTime()) : 1;
}

void SessionRunner::Output(const ScriptCommand& c) {
    EditingRuntime& rt = Runtime(c);
    const InputFiles::WriteBack back = c.name == "save"         ? InputFiles::WriteBack::Mesh
                                       : c.name == "save-scene" ? InputFiles::WriteBack::Scene
                                                                : InputFiles::WriteBack::None;
    // Checked now, and again by the writer on the file it is about to replace.
    inputs_.CheckOutput(c.name, c.path, back);
    // The guard moves into the writer, which re-checks the target file just before replacing it.
    OutputGuard guard = inputs_.Guard(c.name, c.path, back);
    if (c.name == "report") {
        // Written into the temporary file as it is made.
        const ReportSource report = SessionReport(rt);
        OutputFiles outputs;
        outputs.Add(c.path, [&](const OutputFiles::Sink& sink) { WriteReport(report, sink); }, std::move(guard));
        outputs.Commit();
        return;
    }
    if (c.name == "save-scene") {
        NeedModifier(c);
        SaveSceneFile(c.path, *scene_->Block(), rt.GetTime(), *scene_->Mod(), std::move(guard));
        return;
    }
    // `save` and `snapshot` both evaluate the node here; `report` and `save-scene` returned above
    // without evaluating.
    PolyObject* out = scene_->Evaluate();
    if (!out) throw HostError(HostError::BadInput, "the evaluation produced no poly object");
    if (c.name == "save") {
        const int mapChannel = EvaluatedChannel();
        // A channel given on the line overrides the modifier's "MapCh".
        const int channel = c.channel ? *c.channel : mapChannel;
        try {
            WriteObj(doc_, out->GetMesh(), channel, c.path, std::move(guard));
        } catch (const ChannelWithoutCoordinates&) {
            // What left the faces without coordinates, not the file named.
            ChannelWritten written{channel, c.channel.has_value(), mapChannel, sceneFile_, "", -1,
                                   ChannelCoversFaces(out->GetMesh(), 1)};
            // Only before a collapse do the base object's selection and the modifier's picks
            // describe the faces being worked on.
            if (!rt.Collapsed()) {
                const MNMesh& in = scene_->BaseObject()->GetMesh();
                written.level = SelectionLevelName(in.selLevel);
                written.workingFaces =
                    SelectedFaceCount(in) + PickedFaceCount(GetKelvaneInterface(scene_->Mod()), in.FNum());
                written.faceLeftOut = WorkingFaceWithout(out->GetMesh(), channel);
            }
            throw HostError(HostError::BadInput, NoCoordinatesMessage(written, ChannelWriter::Session));
        }
        return;
    }
    // Without a viewport on the line, the active viewport is drawn.
    const int vp = c.viewport >= 0 ? c.viewport : rt.ActiveViewport();
    SnapshotScene snap;
    snap.camera = rt.Camera(vp);
    snap.mesh = &out->GetMesh();
    snap.nodeTM = scene_->Node()->GetObjectTM(rt.GetTime());
    snap.channel = EvaluatedChannel();
    snap.display = rt.Display(vp);
    snap.overlay = rt.Overlay(vp);
    // Written into the output's temporary file as it is drawn, never whole in memory.
    OutputFiles files;
    // snap is captured by reference and the SVG is streamed during Commit, while snap is still in
    // scope.
    files.Add(c.path, [&snap](const OutputFiles::Sink& sink) { WriteSnapshotSvg(snap, sink); }, std::move(guard));
    files.Commit();
}

void SessionRunner::Expect(const ScriptCommand& c) {
    // The value is looked up in the text `report` would write, parsed keeping only that value.
    const std::optional<nlohmann::json> found =
        FindReportPathInText(ReportText(SessionReport(Runtime(c))), c.expectPath);
    // A value comes back only when the check fails; it is the actual value shown in the message,
    // as in "a.b is 3, expected == 4".
    if (const auto actual = CheckFoundValue(found, c.op, c.expectValue, c.tolerance))
        throw ScriptError(ScriptError::ExpectFailed, c.line,
                          ClipText(c.expectPath) + " is " + EchoSubject(*actual) + ", expected " + c.op + " " +
                              EchoSubject(c.valueText));
}

}  // namespace kvhost
