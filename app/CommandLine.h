// The command line as kelvane reads it beside the parser: the words each option takes, the
// options as the user typed them (for messages), the operands after "--", and the refusals of the
// parser reworded in the form of the other messages.
#pragma once
#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace kvapp {

// Marks an option or argument as naming a file, where it is declared: an empty value names no file
// and is refused (CheckFileNames). Its value shows as FILE in the help.
CLI::Option* FileName(CLI::Option* option);

// The help names the command it is about ("Usage: kelvane map [OPTIONS] IN") and calls the
// commands commands; a command is required. Called once the commands are declared.
void NameTheCommands(CLI::App& app);

// The words of the command line as the parser will read them. "--" ends the options: the words
// after it are operands (file names, whatever they look like). Each option given is recorded as
// the user typed it, with its value, so that messages name it as written ("-o", not "--output").
struct CommandLine {
    struct Given {
        const CLI::Option* option = nullptr;
        std::string name;   // the parser's name for the option ("--output")
        std::string typed;  // as typed ("-o")
        std::string value;  // empty for a switch
        bool emptyAfterEquals = false;  // given as `--name=` with nothing after "="
    };
    std::vector<std::string> words;     // for the parser: the command and the options with their values
    std::vector<std::string> operands;  // after "--"
    CLI::App* command = nullptr;        // the command named, if any
    std::vector<Given> given;           // in the order given

    // The option as the user typed its n-th use (from 0), or its own name when it was not given so.
    std::string Typed(const std::string& name, std::size_t n) const;
    std::size_t Uses(const std::string& name) const;
};

// Reads the words as the parser does: an option that takes a value takes the word after it
// whatever it looks like (`-o --` names the file "--"), unless the value is joined to it
// (`--output=o.obj`, `-oo.obj`); `--output=` with nothing after "=" is an empty value (the next
// word is not its value). The first word that names a command (before "--" or right after it) starts that
// command's options. Each word the parser reads is passed to it as its own word.
CommandLine ScanCommandLine(CLI::App& app, const std::vector<CLI::App*>& commands, int argc, char** argv);

// The parser's refusal in the form of the others, without the "kelvane: " prefix: `OPTION: what is
// wrong`. An unknown option the parser set aside is named before a required option or argument
// found missing, as the missing one is most likely the one misspelt.
std::string ParserMessage(const CLI::ParseError& e, const CommandLine& line, const CLI::App& app);

// Refuses (HostError, Usage) arguments the parser did not take: an unknown option or one argument
// too many (`WORD: what (see kelvane --help)`). Operands after "--" are never options.
void RefuseExtras(const std::vector<std::string>& words, const std::string& what, bool operands = false);

// Refuses (HostError, Usage) an empty value given to an option marked by FileName, named as typed
// (`-o: the file name is empty`), in the order given; only those given as `--name=` when
// afterEqualsOnly (checked before the words left over, one of which the user meant as the value).
void CheckFileNames(const CommandLine& line, bool afterEqualsOnly = false);

}  // namespace kvapp
