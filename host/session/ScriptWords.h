// Splitting a script line into words: blanks separate; a word that starts with a double quote runs
// to the next one; `#` at the start of an unquoted word begins a comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvhost {

struct ScriptWord {
    std::string text;     // without the quotes
    bool quoted = false;  // written in double quotes
};

// The words of one line; empty for a blank or comment line. Throws ScriptError(BadLine) for an
// unterminated quote
// or a closing quote followed by more than a blank.
std::vector<ScriptWord> SplitScriptLine(const std::string& line, std::int64_t lineNumber);

}  // namespace kvhost
