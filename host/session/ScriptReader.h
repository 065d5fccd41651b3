// The reader of session scripts: one line of text becomes a checked command, or an error that
// says what is wrong with it.
#pragma once
#include "host/session/ScriptCommand.h"

#include <optional>
#include <string>

namespace kvhost {

// The command on a line (1-based lineNumber); none for a blank or comment line. Throws
// ScriptError(BadLine) with a message saying what is wrong.
std::optional<ScriptCommand> ReadScriptLine(const std::string& line, int lineNumber);

// Dialog id of a rollout name ("general", ...) or number ("103"); 0 when it names none.
int RolloutIdFromName(const std::string& name);
// The rollout's name for a dialog id ("general"), or the number as text.
std::string RolloutName(int dialogId);

}  // namespace kvhost
