#include "host/session/SessionPlay.h"

#include "host/session/ScriptError.h"
#include "host/session/ScriptReader.h"
#include "host/session/SessionRunner.h"

#include <fstream>
#include <iostream>

namespace kvhost {

int PlaySession(std::istream& in, const std::string& scriptName, const std::string& pluginPath, std::ostream& err) {
    SessionRunner runner(scriptName, pluginPath, err);
    // The script is read as it runs: no output line may replace it.
    if (scriptName == "<stdin>") runner.Inputs().AddStandardInput();
    else runner.Inputs().Add(scriptName, "the script");
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            if (const auto command = ReadScriptLine(line, number)) runner.Run(*command);
        }
        if (in.bad()) throw ScriptError(ScriptError::BadFile, 0, "cannot read the script");
    } catch (const ScriptError& e) {
        err << scriptName << ":" << (e.line > 0 ? std::to_string(e.line) + ":" : std::string()) << " " << e.what()
            << "\n";
        return e.ExitStatus();
    }
    return 0;
}

int PlaySessionFile(const std::string& path, const std::string& pluginPath, std::ostream& err) {
    if (path == "-") return PlaySession(std::cin, "<stdin>", pluginPath, err);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ": cannot open the script\n";
        return 1;
    }
    return PlaySession(in, path, pluginPath, err);
}

}  // namespace kvhost
