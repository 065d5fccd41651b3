#include "host/session/ScriptWords.h"

#include "host/session/ScriptError.h"

namespace kvhost {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::vector<ScriptWord> SplitScriptLine(const std::string& line, std::int64_t lineNumber) {
    std::vector<ScriptWord> words;
    size_t i = 0;
    while (i < line.size()) {
        if (Blank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        ScriptWord w;
        if (line[i] == '"') {
            // A quoted word runs to the next quote, which must end the word.
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) throw ScriptError(ScriptError::BadLine, lineNumber, "a quote is not closed");
            if (close + 1 < line.size() && !Blank(line[close + 1]))
                throw ScriptError(ScriptError::BadLine, lineNumber, "a blank must follow a closing quote");
            w.text = line.substr(i + 1, close - i - 1);
            w.quoted = true;
            i = close + 1;
        } else {
            // Quotes inside an unquoted word are plain characters (["a","b"] is one word).
            while (i < line.size() && !Blank(line[i])) w.text += line[i++];
        }
        words.push_back(std::move(w));
    }
    return words;
}

}  // namespace kvhost
