#include "app/CommandLine.h"

#include "host/EchoText.h"
#include "host/HostError.h"

#include <algorithm>
#include <memory>

namespace kvapp {

using kvhost::ClipText;
using kvhost::HostError;

namespace {

// The type name that marks a file option; the help shows it as the option's value.
constexpr const char* kFileMark = "FILE";

bool IsFileName(const CLI::Option* option) { return option && option->get_type_name() == kFileMark; }

bool LooksLikeOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// The parser's help with "COMMAND" for "[SUBCOMMAND]": commands are checked after parsing, so the
// parser takes them as optional, yet one is required.
class CommandFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(app, std::move(name));
        const std::string optional = " [COMMAND]";
        const std::size_t at = usage.find(optional);
        if (at != std::string::npos) usage.replace(at, optional.size(), " COMMAND");
        return usage;
    }
};

}  // namespace

CLI::Option* FileName(CLI::Option* option) { return option->type_name(kFileMark); }

void NameTheCommands(CLI::App& app) {
    auto formatter = std::make_shared<CommandFormatter>();
    formatter->label("SUBCOMMAND", "COMMAND");
    app.formatter(formatter);
    for (CLI::App* command : app.get_subcommands({})) command->group("Commands");
}

std::string CommandLine::Typed(const std::string& name, std::size_t n) const {
    for (const Given& g : given)
        if (g.name == name && n-- == 0) return g.typed;
    return name;
}

std::size_t CommandLine::Uses(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(given.begin(), given.end(), [&](const Given& g) { return g.name == name; }));
}

CommandLine ScanCommandLine(CLI::App& app, const std::vector<CLI::App*>& commands, int argc, char** argv) {
    CommandLine line;
    CLI::App* in = &app;
    const auto commandNamed = [&](const std::string& word) -> CLI::App* {
        for (CLI::App* c : commands)
            if (c->get_name() == word) return c;
        return nullptr;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            int first = i + 1;
            if (in == &app && first < argc)
                if (CLI::App* c = commandNamed(argv[first])) {
                    line.words.push_back(argv[first++]);
                    line.command = c;
                }
            line.operands.assign(argv + first, argv + argc);
            break;
        }
        line.words.push_back(word);
        if (in == &app)
            if (CLI::App* c = commandNamed(word)) {
                in = line.command = c;
                continue;
            }
        std::string name, joined;
        bool equals = false;  // `--name=`: the value is what follows "=", empty or not
        if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
            const size_t eq = word.find('=');
            name = word.substr(0, eq);
            equals = eq != std::string::npos;
            if (equals) joined = word.substr(eq + 1);
        } else if (word.size() >= 2 && word[0] == '-') {
            name = word.substr(0, 2);
            joined = word.substr(2);
        }
        const CLI::Option* opt = name.empty() ? nullptr : in->get_option_no_throw(name);
        if (!opt) continue;
        CommandLine::Given g{opt, opt->get_name(), name, joined, false};
        const bool takesValue = std::min(opt->get_type_size_min(), opt->get_items_expected_min()) > 0 &&
                                opt->get_items_expected_max() > 0;
        if (takesValue && joined.empty()) {
            // The parser gets the option without "=" and its value as a word of its own: after
            // `--report=` an empty one (the next word is not taken), after the option alone the
            // next word, an empty one included.
            line.words.back() = name;
            if (equals) {
                g.emptyAfterEquals = true;
                line.words.emplace_back();
            } else if (i + 1 < argc) {
                g.value = argv[++i];
                line.words.push_back(g.value);
            }
        }
        line.given.push_back(std::move(g));
    }
    return line;
}

std::string ParserMessage(const CLI::ParseError& e, const CommandLine& line, const CLI::App& app) {
    const std::string text = e.what();
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        std::vector<const CLI::App*> apps = {&app};
        if (line.command) apps.push_back(line.command);
        for (const CLI::App* a : apps)
            for (const std::string& word : a->remaining())
                if (LooksLikeOption(word)) return ClipText(word) + ": unknown option";
    }
    // The parser names the option before a colon; what follows is its own wording, not shown.
    const std::string name = text.substr(0, text.find(':'));
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // Named as typed: the use that lacks its value is the last, the one too many the second.
        if (text.find("missing") != std::string::npos)
            return line.Typed(name, std::max<std::size_t>(line.Uses(name), 1) - 1) + ": a value is missing";
        if (text.find("received") != std::string::npos)
            return line.Typed(name, 1) + ": given more than once; it takes one value";
    }
    // Every value is taken as text and converted afterwards, so only a switch given a value
    // (`--json=x`) fails to convert: "Could not convert: NAME = VALUE".
    const std::string convert = "Could not convert: ";
    if (dynamic_cast<const CLI::ConversionError*>(&e) && text.rfind(convert, 0) == 0) {
        const size_t eq = text.find(" = ", convert.size());
        if (eq != std::string::npos) {
            const std::string option = text.substr(convert.size(), eq - convert.size());
            return option + " " + ClipText(text.substr(eq + 3)) + ": " + option + " is a switch and takes no value";
        }
    }
    // Required options and arguments: the parser's "NAME is required" already reads so.
    std::string message = text;
    for (char& c : message)
        if (c == '\n') c = ' ';
    while (!message.empty() && message.back() == ' ') message.pop_back();
    return message;
}

void RefuseExtras(const std::vector<std::string>& words, const std::string& what, bool operands) {
    for (const std::string& a : words) {
        if (!operands && LooksLikeOption(a))
            throw HostError(HostError::Usage, ClipText(a) + ": unknown option (see kelvane --help)");
        throw HostError(HostError::Usage, ClipText(a) + ": " + what + " (see kelvane --help)");
    }
}

void CheckFileNames(const CommandLine& line, bool afterEqualsOnly) {
    for (const CommandLine::Given& g : line.given)
        if (g.value.empty() && IsFileName(g.option) && (g.emptyAfterEquals || !afterEqualsOnly))
            throw HostError(HostError::Usage, g.typed + ": the file name is empty");
}

}  // namespace kvapp
