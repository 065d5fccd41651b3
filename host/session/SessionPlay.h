// Playing a whole session script: each line read, run, and any error printed as
// SCRIPT:LINE: what is wrong, with the exit status of the language (0, 1 or 2).
#pragma once
#include "host/session/ScriptReader.h"

#include <ostream>
#include <string>

namespace kvhost {

// Plays the script read line by line from `lines` (named scriptName in messages) with the plug-in
// at pluginPath (empty: beside the executable). Warnings and the error that stops it go to `err`. The
// file that scriptName names (standard input for <stdin>) is one of the run's inputs, which no output
// replaces.
int PlaySession(ScriptLines& lines, const std::string& scriptName, const std::string& pluginPath, std::ostream& err);

// Plays the script file at path, or standard input (named <stdin>) when path is "-". A script that
// cannot be opened, or is a folder, gives exit status 1.
int PlaySessionFile(const std::string& path, const std::string& pluginPath, std::ostream& err);

}  // namespace kvhost
