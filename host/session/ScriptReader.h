// The reader of session scripts: one line of text becomes a checked command, or an error that
// says what is wrong with it.
#pragma once
#include "host/session/ScriptCommand.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kvhost {

// The command on a line (1-based lineNumber); none for a blank or comment line. Throws
// ScriptError(BadLine) with a message saying what is wrong.
std::optional<ScriptCommand> ReadScriptLine(const std::string& line, std::int64_t lineNumber);

// The longest script line, in bytes without its line end.
inline constexpr std::size_t kMaxScriptLineBytes = std::size_t(1) << 20;

// The lines of a script, read from a file descriptor as they arrive, so that each line runs before
// the next is read and an endless input ends at its first line that is no script text. Lines end
// at LF, CR LF or CR alone; a UTF-8 byte-order mark before the first line is skipped.
class ScriptLines {
public:
    // Reads fd, which stays open. Lines are numbered from linesBefore + 1 (a count kept in 64 bits:
    // an endless script never wraps it).
    explicit ScriptLines(int fd, std::int64_t linesBefore = 0) : fd_(fd), line_(linesBefore) {}
    // The descriptor the lines are read from.
    int Descriptor() const { return fd_; }
    ~ScriptLines();
    ScriptLines(const ScriptLines&) = delete;
    ScriptLines& operator=(const ScriptLines&) = delete;
    // Opens path, closed with the reader; null with *why ("cannot open the script", "cannot read
    // the script: it is a folder") when it cannot be read.
    static std::unique_ptr<ScriptLines> Open(const std::string& path, std::string* why);

    // The next line, without its end, and its 1-based number; false after the last line. Throws
    // ScriptError(BadLine) at a line holding a NUL or another control byte other than TAB, FF
    // ("not a session script: it holds the byte 0x00") or longer than kMaxScriptLineBytes, before
    // any of it is handed on; ScriptError(BadFile) when the input cannot be read.
    bool Next(std::string& line, std::int64_t& number);

private:
    bool Fill();  // false at the end of the input

    int fd_;
    bool owned_ = false;
    std::string buffer_;
    std::size_t at_ = 0;
    bool started_ = false;  // the byte-order mark was looked for
    bool skipLF_ = false;   // the last line ended at a CR: a LF right after it belongs to it
    std::int64_t line_ = 0;  // lines handed on so far
};

// Dialog id of a rollout name ("general", ...) or number ("103"); 0 when it names none.
int RolloutIdFromName(const std::string& name);
// The rollout's name for a dialog id ("general"), or the number as text.
std::string RolloutName(int dialogId);

}  // namespace kvhost
