// A scene with the plug-in loaded from its module, a strip of quads under the modifier, and the
// editing runtime on it; small fake command modes that log what the host does to them.
#pragma once
#include "host/Scene.h"
#include "host/editing/EditingRuntime.h"
#include "support/PluginSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class EditingFixture : public ::testing::Test {
protected:
    EditingFixture() : scene(KELVANE_PLUGIN_PATH) {
        scene.SetMesh(QuadStrip(3));
        runtime = std::make_unique<kvhost::EditingRuntime>(scene);
    }
    ~EditingFixture() override { runtime.reset(); }
    int Evaluations() { return scene.Node()->EvaluationCount(); }

    kvhost::Scene scene;
    std::unique_ptr<kvhost::EditingRuntime> runtime;
};

// A command mode that writes "enter NAME", "exit NAME" and "mouse NAME MSG" into a log, and runs
// a hook from inside its mouse procedure.
class FakeMode : public CommandMode {
public:
    FakeMode(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log), proc_(this) {}
    int Class() override { return MODIFY_COMMAND; }
    int ID() override { return 0x5EED; }
    MouseCallBack* MouseProc(int* numPoints) override {
        *numPoints = 1;
        return &proc_;
    }
    ChangeForegroundCallback* ChangeFGProc() override { return nullptr; }
    BOOL ChangeFG(CommandMode*) override { return FALSE; }
    void EnterMode() override { log_.push_back("enter " + name_); }
    void ExitMode() override { log_.push_back("exit " + name_); }

    std::function<void(int msg)> onMouse;

private:
    struct Proc : MouseCallBack {
        explicit Proc(FakeMode* m) : mode(m) {}
        int proc(HWND, int msg, int, int, IPoint2) override {
            mode->log_.push_back("mouse " + mode->name_ + " " + std::to_string(msg));
            if (mode->onMouse) mode->onMouse(msg);
            mode->log_.push_back("back in " + mode->name_);
            return TRUE;
        }
        FakeMode* mode;
    };
    std::string name_;
    std::vector<std::string>& log_;
    Proc proc_;
};

}  // namespace kvtest
