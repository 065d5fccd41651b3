/*
 * Plays a session script. The script's own descriptor, or standard input, is registered as an
 * input of the runner. Lines are then read one at a time, and each parsed command runs before the
 * next line is read. The first ScriptError stops play, is printed as script:line: message, and its
 * exit status is returned; a script that cannot be opened gives 1.
 */
#include "host/session/SessionPlay.h"

#include "host/session/ScriptError.h"
#include "host/session/ScriptReader.h"
#include "host/session/SessionRunner.h"

#include <unistd.h>

namespace kvhost {

int PlaySession(ScriptLines& lines, const std::string& scriptName, const std::string& pluginPath, std::ostream& err) {
    SessionRunner runner(scriptName, pluginPath, err);
    // The script is read as it runs: no output line may replace it.
    if (scriptName == "<stdin>") runner.Inputs().AddStandardInput();
    else runner.Inputs().AddOpen(lines.Descriptor(), scriptName, "the script");
    std::string line;
    std::int64_t number = 0;
    try {
        while (lines.Next(line, number))
            if (const auto command = ReadScriptLine(line, number)) runner.Run(*command);
    } catch (const ScriptError& e) {
        // An error with no line (0 or less) is printed as "script: message".
        err << scriptName << ":" << (e.line > 0 ? std::to_string(e.line) + ":" : std::string()) << " " << e.what()
            << "\n";
        return e.ExitStatus();
    }
    return 0;
}

int PlaySessionFile(const std::string& path, const std::string& pluginPath, std::ostream& err) {
    if (path == "-") {
        ScriptLines in(STDIN_FILENO);
        return PlaySession(in, "<stdin>", pluginPath, err);
    }
    std::string why;
    const std::unique_ptr<ScriptLines> in = ScriptLines::Open(path, &why);
    if (!in) {
        err << path << ": " << why << "\n";
        return 1;
    }
    return PlaySession(*in, path, pluginPath, err);
}

}  // namespace kvhost
