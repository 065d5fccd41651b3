// The kelvane command: parses arguments, runs a host job, prints its results.
#include "app/CommandLine.h"
#include "host/EchoText.h"
#include "host/FailureText.h"
#include "host/HostError.h"
#include "host/LibraryInfo.h"
#include "host/MapJob.h"
#include "host/ObjFile.h"
#include "host/ParamValues.h"
#include "host/ProcessMemory.h"
#include "host/TemporaryFiles.h"
#include "host/session/SessionPlay.h"
#ifdef KELVANE_WINDOW
#include "window/EditCommand.h"
#endif

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <iostream>
#include <vector>

using kvapp::FileName;
using kvhost::HostError;

namespace {

// Exit status for a run that failed on its input, plug-in or work: a HostError of any kind other
// than Usage, a mesh file error, running out of memory, any other exception, and an edit command
// in a build without a window. Success returns 0.
constexpr int kBadInput = 1;
// Exit status for parser refusals and for HostErrors of kind Usage.
constexpr int kUsage = 2;

// Formats as "0x" followed by at least eight upper-case hex digits, zero padded. For example, 255
// gives "0x000000FF", and a wider value prints all of its digits. The 24-byte buffer holds "0x",
// the sixteen digits of a 64-bit value and the terminator.
std::string Hex(unsigned long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%08lX", v);
    return buf;
}

// Opens the plug-in, asks it for its parameter definitions and prints them as a JSON array or as a
// table. The default is taken from the field that matches the type: fdef for floats, sdef for
// strings, idef for anything else.
int PrintParams(const std::string& plugin, bool json) {
    auto module = kvhost::PluginModule::Open(plugin);
    const auto params = kvhost::DescribeParams(*module);
    if (json) {
        nlohmann::json out = nlohmann::json::array();
        for (const ParamDef& p : params) {
            nlohmann::json j = {{"id", p.id}, {"name", p.int_name}, {"type", kvhost::ParamTypeName(p)},
                                {"world", p.dim == stdWorldDim}, {"animatable", p.Animatable()}};
            if (p.type == TYPE_FLOAT) j["default"] = p.fdef;
            else if (p.type == TYPE_STRING) j["default"] = p.sdef;
            else j["default"] = p.idef;
            // A range is written only when the parameter declares one, as a two-element [min, max]
            // array taken from the float or the int limits.
            if (p.hasRange) {
                if (p.type == TYPE_FLOAT) j["range"] = {p.fmin, p.fmax};
                else j["range"] = {p.imin, p.imax};
            }
            out.push_back(j);
        }
        // The replace handler turns invalid UTF-8 in strings from the plug-in into replacement
        // characters, so dump does not throw on them.
        std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return 0;
    }
    // The widths match the row format below. They are minimum widths, so a longer value pushes the
    // later columns right instead of being cut.
    std::printf("%-3s %-24s %-7s %-10s %-22s %s\n", "id", "name", "type", "default", "range", "animatable");
    for (const ParamDef& p : params) {
        std::string type = kvhost::ParamTypeName(p);
        // The star marks parameters whose dimension is the world dimension; the footnote after the
        // table explains it.
        if (p.dim == stdWorldDim) type += "*";
        std::printf("%-3d %-24s %-7s %-10s %-22s %s\n", p.id, ("\"" + p.int_name + "\"").c_str(), type.c_str(),
                    kvhost::ParamDefaultText(p).c_str(), kvhost::ParamRangeText(p).c_str(),
                    p.Animatable() ? "yes" : "no");
    }
    std::printf("(* a distance in scene units)\n");
    return 0;
}

// Same pattern as PrintParams: the plug-in is opened, then its description is printed as one JSON
// object or as aligned lines. Ids, contexts and the version are shown as hex strings in both
// forms.
int PrintInfo(const std::string& plugin, bool json) {
    auto module = kvhost::PluginModule::Open(plugin);
    const kvhost::LibraryInfo info = kvhost::DescribeLibrary(*module);
    if (json) {
        nlohmann::json tables = nlohmann::json::array();
        for (const auto& t : info.actionTables) {
            nlohmann::json actions = nlohmann::json::array();
            for (const auto& a : t.actions)
                actions.push_back({{"id", a.id}, {"name", a.name}, {"short_name", a.shortName},
                                   {"category", a.category}, {"keys", a.keys}});
            tables.push_back({{"id", Hex(t.id)}, {"context", Hex(t.context)}, {"name", t.name}, {"actions", actions}});
        }
        const nlohmann::json out = {{"description", info.description},
                                    {"number_of_classes", info.numberClasses},
                                    {"class_name", info.className},
                                    {"class_id", {Hex(info.classIdA), Hex(info.classIdB)}},
                                    {"superclass_id", Hex(info.superClassId)},
                                    {"category", info.category},
                                    {"internal_name", info.internalName},
                                    {"public", info.isPublic != 0},
                                    {"version", Hex(info.version)},
                                    {"action_tables", tables}};
        std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return 0;
    }
    std::printf("description:     %s\n", info.description.c_str());
    std::printf("classes:         %d\n", info.numberClasses);
    std::printf("class name:      %s\n", info.className.c_str());
    std::printf("class id:        (%s, %s)\n", Hex(info.classIdA).c_str(), Hex(info.classIdB).c_str());
    std::printf("superclass id:   %s\n", Hex(info.superClassId).c_str());
    std::printf("category:        %s\n", info.category.c_str());
    std::printf("internal name:   %s\n", info.internalName.c_str());
    std::printf("version:         %s\n", Hex(info.version).c_str());
    for (const auto& t : info.actionTables) {
        std::printf("action table:    %s \"%s\" (context %s)\n", Hex(t.id).c_str(), t.name.c_str(), Hex(t.context).c_str());
        for (const auto& a : t.actions) {
            std::string keys;
            // Keys are joined with ", ", so an action with no keys prints an empty key column.
            for (const auto& k : a.keys) keys += (keys.empty() ? "" : ", ") + k;
            std::printf("  %d  %-10s key %-4s category \"%s\"\n", a.id, ("\"" + a.name + "\"").c_str(), keys.c_str(),
                        a.category.c_str());
        }
    }
    return 0;
}

// A whole number given to OPTION. Anything else is a usage error in the form of the other option
// messages; a whole number beyond what an int holds gets BEYOND, the option's own range message.
int WholeNumber(const std::string& option, const std::string& text, const std::string& beyond) {
    // digits is where the digits start: 1 after a sign, else 0. A lone "+" or "-" keeps it at 0,
    // so the sign itself fails the digit check. For example, "" and "-" are refused as not a whole
    // number, while "-5" and "+007" pass.
    const size_t digits = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        throw HostError(HostError::Usage, option + " " + kvhost::ClipText(text) + ": not a whole number");
    // errno is cleared so that ERANGE reflects only this call. Since the text is now only a sign
    // and digits, strtoll reads all of it. For example, "3000000000" fits a long long but exceeds
    // INT_MAX, and "99999999999999999999" sets ERANGE; both get the option's own range message.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        throw HostError(HostError::Usage, option + " " + kvhost::ClipText(text) + ": " + beyond);
    return static_cast<int>(v);
}

}  // namespace

// The order matters: every command and option is declared, the raw arguments are scanned, the
// scanned words are parsed, leftovers and empty file names are refused, and only then is one
// command run.
int main(int argc, char** argv) {
    // A reader that goes away (`kelvane map ... -o /dev/stdout | head`) is a write error, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C, a hang-up or a kill ends the run by that signal, with no temporary file left.
    kvhost::RemoveTemporaryFilesOnSignal();
    CLI::App app{"kelvane: planar texture coordinates for polygon meshes, face group by face group", "kelvane"};
    // At most one command; none, and arguments nobody takes, are refused after parsing in the form
    // of the other messages.
    app.require_subcommand(0, 1);
    // Words nobody takes are kept in remaining() instead of failing the parse, so RefuseExtras can
    // word them like every other message.
    app.allow_extras();
    std::string plugin;
    // The same plugin string is bound here and on every command, so --plugin lands in it whether
    // it comes before or after the command name.
    FileName(app.add_option("--plugin", plugin, "Plug-in module to load (default: kelvane.dlm beside this program)"));

    kvhost::MapOptions map;
    std::vector<std::string> sets;
    std::string pickEdges, pickFaces, selFaces, selEdges, selVerts;
    std::string channel;
    CLI::App* mapCmd = app.add_subcommand("map", "Map a mesh and write it with the new texture coordinates");
    mapCmd->allow_extras();
    // IN stops being required when operands follow "--", because the first operand can supply it.
    FileName(mapCmd->add_option("IN", map.input, "Input mesh (OBJ)"))->required();
    FileName(mapCmd->add_option("-o,--output", map.output, "Output mesh (OBJ); may equal the input"))->required();
    // A repeatable option takes one value at each use (--set A=1 --set B=2), so IN may follow it.
    mapCmd->add_option("--set", sets, "NAME=VALUE: set a parameter by its internal name (repeatable)")
        ->allow_extra_args(false)
        ->option_text("NAME=VALUE");
    mapCmd->add_option("--pick-edge", pickEdges, "Picked edges, e.g. 3,7")->option_text("LIST");
    mapCmd->add_option("--pick-face", pickFaces, "Picked faces, e.g. 0,2")->option_text("LIST");
    mapCmd->add_option("--level", map.level, "Sub-object level: object, vertex, edge or face")
        ->option_text("object|vertex|edge|face");
    mapCmd->add_option("--select-faces", selFaces, "Incoming face selection")->option_text("LIST");
    mapCmd->add_option("--select-edges", selEdges, "Incoming edge selection")->option_text("LIST");
    mapCmd->add_option("--select-verts", selVerts, "Incoming vertex selection")->option_text("LIST");
    // Kept as text, like --get-uv-from-face and --forced-edge. WholeNumber converts it after
    // parsing, so bad values get messages in the program's own form.
    mapCmd->add_option("--channel", channel, "Map channel written as the file's vt (default: the evaluated MapCh)")
        ->option_text("N");
    mapCmd->add_option("--request", map.requests,
                       "One-shot request, as its rollout button: image-aspect, fit-width, fit-height, size-from-fit "
                       "(repeatable)")
        ->allow_extra_args(false)
        ->option_text("NAME");
    std::string getUVFace;
    mapCmd->add_option("--get-uv-from-face", getUVFace,
                       "Read face F's coordinates back into the parameters after a first evaluation, then evaluate "
                       "again")
        ->option_text("F");
    std::string forcedEdge;
    mapCmd->add_option("--forced-edge", forcedEdge,
                       "Mesh edge index (as --report lists edges) of that face to orient it by (with "
                       "--get-uv-from-face)")
        ->option_text("E");
    std::vector<std::string> chainDraws, chainOps;
    // The Option pointers are kept so that parse_order can tell chain draws from chain operations.
    CLI::Option* chainOpt = mapCmd->add_option(
        "--chain", chainDraws, "F1,F2,...: draw a chain through these faces after the first evaluation (repeatable)");
    chainOpt->allow_extra_args(false)->option_text("F1,F2,...");
    CLI::Option* chainOpOpt = mapCmd->add_option(
        "--chain-op", chainOps,
        "OP: a chain operation after the first evaluation, e.g. \"extend 3\", grow, ring, reverse, reset, "
        "\"activate K\", cycle, move-front, move-back, delete-active, delete-all, \"cut F,G\", \"join F,G\", "
        "propagate (repeatable)");
    chainOpOpt->allow_extra_args(false)->option_text("OP");
    FileName(mapCmd->add_option("--report", map.reportPath,
                                "Write what the evaluation left (parameters, frames, edges) as JSON"));
    FileName(mapCmd->add_option("--scene", map.scenePath,
                                "Scene file to start from (parameter values, picks, chains), loaded before --set"));
    FileName(mapCmd->add_option("--save-scene", map.saveScenePath,
                                "Write the scene (parameter values, picks, chains) after the run"));
    FileName(mapCmd->add_option("--plugin", plugin, "Plug-in module to load"));

    bool paramsJson = false, infoJson = false;
    CLI::App* paramsCmd = app.add_subcommand("params", "List the modifier's parameters");
    paramsCmd->allow_extras();
    paramsCmd->add_flag("--json", paramsJson, "Machine-readable output");
    FileName(paramsCmd->add_option("--plugin", plugin, "Plug-in module to load"));
    CLI::App* infoCmd = app.add_subcommand("info", "Show what the host learns from the plug-in");
    infoCmd->allow_extras();
    infoCmd->add_flag("--json", infoJson, "Machine-readable output");
    FileName(infoCmd->add_option("--plugin", plugin, "Plug-in module to load"));

    std::string sessionScript;
    CLI::App* sessionCmd = app.add_subcommand("session", "Play a session script: a user at the host, line by line");
    sessionCmd->allow_extras();
    FileName(sessionCmd->add_option("SCRIPT", sessionScript, "The script (docs/sessions.md), or - for standard input"))
        ->required();
    FileName(sessionCmd->add_option("--plugin", plugin, "Plug-in module to load"));

    std::string editMesh, editScript, editShot, editSize;
    CLI::App* editCmd = app.add_subcommand("edit", "Open the interactive window: viewport and modify panel");
    editCmd->allow_extras();
    FileName(editCmd->add_option("MESH", editMesh, "Mesh to open (OBJ)"));
    FileName(editCmd->add_option("--script", editScript, "Session script played as window events once the window is up"));
    FileName(editCmd->add_option("--screenshot", editShot, "Write the window as a PNG after the script, then close it"));
    editCmd->add_option("--size", editSize, "Window size WxH in pixels (default 1100x720)")->option_text("WxH");
    FileName(editCmd->add_option("--plugin", plugin, "Plug-in module to load"));

    // ScanCommandLine uses this list to spot the word that starts a command, and the checks after
    // parsing use it to find which command ran.
    const std::vector<CLI::App*> commands = {mapCmd, paramsCmd, infoCmd, sessionCmd, editCmd};
    // Must come after every add_subcommand, since it labels and groups only the commands that
    // exist at that point.
    kvapp::NameTheCommands(app);
    // The scan happens before parsing: words are what the parser will see, and operands after "--"
    // never reach the parser.
    kvapp::CommandLine line = kvapp::ScanCommandLine(app, commands, argc, argv);
    // The argument of a command may come as the first operand after "--".
    CLI::Option* const argument = line.command == mapCmd       ? mapCmd->get_option("IN")
                                  : line.command == sessionCmd ? sessionCmd->get_option("SCRIPT")
                                  : line.command == editCmd    ? editCmd->get_option("MESH")
                                                               : nullptr;
    // Without this, `kelvane map -o o.obj -- -in.obj` would be refused for a missing IN, because
    // the parser never sees the operand. "-in.obj" becomes the input once parsing is done.
    if (argument && !line.operands.empty()) argument->required(false);
    try {
        // The parser takes the words last first.
        std::vector<std::string> words(line.words.rbegin(), line.words.rend());
        // Help requests are CLI11 ParseErrors as well, so they must be caught before the general
        // ParseError handler. Otherwise, --help would print as an error.
        app.parse(words);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the help and returns the parser's status for it.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line with the command's prefix, as every other error.
        std::fprintf(stderr, "kelvane: %s (see kelvane --help)\n", kvapp::ParserMessage(e, line, app).c_str());
        // A parser refusal is a usage error.
        return kUsage;
    }
    // The arguments of the commands, as the parser or the first operand gave them.
    std::string* const argumentValue = line.command == mapCmd       ? &map.input
                                       : line.command == sessionCmd ? &sessionScript
                                       : line.command == editCmd    ? &editMesh
                                                                    : nullptr;
    // If the parser already filled the argument, every operand is an extra and is refused below.
    bool argumentGiven = argument && argument->count() > 0;
    if (argument && !argumentGiven && !line.operands.empty()) {
        *argumentValue = line.operands.front();
        line.operands.erase(line.operands.begin());
        argumentGiven = true;
    }

    // A CLI::App tests true when it was the command parsed. Session and edit use the Editing
    // memory mode; every other command uses OneRun.
    kvhost::SetUpProcessMemory(*sessionCmd || *editCmd ? kvhost::MemoryUse::Editing : kvhost::MemoryUse::OneRun);
    // An empty plugin here means --plugin was not given. An explicit empty value is refused by
    // CheckFileNames before the path is used.
    const std::string pluginPath = plugin.empty() ? kvhost::PluginModule::DefaultPath() : plugin;
    // The file a message about the whole run names.
    const auto Subject = [&]() -> std::string {
        if (*sessionCmd) return sessionScript;
        if (*editCmd && !editMesh.empty()) return editMesh;
        if (*mapCmd) return map.input;
        return pluginPath;
    };
    try {
        // `--report= x.json`: the empty file name is named, not the word left over.
        kvapp::CheckFileNames(line, true);
        const std::string noCommand = "unknown command: expected map, params, info, session or edit";
        // These are words the top level took neither as an option nor as a command, so they are
        // reported as an unknown command.
        kvapp::RefuseExtras(app.remaining(), noCommand);
        // No command was parsed, so an operand such as the one in `kelvane -- foo` is refused as
        // an unknown command before the general "a command is required" message.
        if (app.get_subcommands().empty()) {
            kvapp::RefuseExtras(line.operands, noCommand, true);
            throw HostError(HostError::Usage,
                            "a command is required: map, params, info, session or edit (see kelvane --help)");
        }
        for (const CLI::App* cmd : commands)
            if (*cmd) {
                // The wording follows the command: params and info take no arguments, session
                // takes one script, and map and edit take one mesh.
                const std::string what = "unexpected argument (" + cmd->get_name() + " takes " +
                                         (cmd == paramsCmd || cmd == infoCmd ? "no arguments"
                                          : cmd == sessionCmd                ? "one script"
                                                                             : "one mesh") + ")";
                kvapp::RefuseExtras(cmd->remaining(), what);
                kvapp::RefuseExtras(line.operands, what, true);
            }
        // An empty file name names no file: a usage error, whichever option or argument it is.
        kvapp::CheckFileNames(line);
        // Positional arguments are not recorded in line.given, so CheckFileNames cannot see them.
        // An empty IN, SCRIPT or MESH, parsed or taken from an operand, is refused here.
        if (argumentGiven && argumentValue->empty())
            throw HostError(HostError::Usage,
                            line.command->get_name() + " " + argument->get_name() + ": the file name is empty");
        // The window cannot read its script from standard input, though session accepts "-" as its
        // script.
        if (*editCmd && editScript == "-")
            throw HostError(HostError::Usage,
                            "--script -: the window reads its script from a file, not from standard input");
        // Each command returns here; map alone falls through to the code below.
        if (*paramsCmd) return PrintParams(pluginPath, paramsJson);
        if (*infoCmd) return PrintInfo(pluginPath, infoJson);
        if (*sessionCmd) return kvhost::PlaySessionFile(sessionScript, pluginPath, std::cerr);
        if (*editCmd) {
#ifdef KELVANE_WINDOW
            // The 1100x720 default stays unless --size was given, in which case ParseWindowSize
            // must accept it.
            kvwindow::EditOptions edit{editMesh, editScript, editShot, 1100, 720, pluginPath};
            if (editCmd->count("--size") && !kvwindow::ParseWindowSize(editSize, edit.width, edit.height))
                throw HostError(HostError::Usage,
                                "--size " + kvhost::ClipText(editSize) + ": expected WxH, 200 to 8192 pixels each");
            return kvwindow::RunEditWindow(edit, std::cerr);
#else
            std::fprintf(stderr, "kelvane edit: this build has no window (GLFW, OpenGL or Dear ImGui were not found)\n");
            return kBadInput;
#endif
        }

        // Splits at the first "=", so the value may contain "=" and may be empty. "scale=a=b" sets
        // scale to "a=b", while "=1" or a missing "=" is refused.
        for (const std::string& s : sets) {
            const auto eq = s.find('=');
            if (eq == std::string::npos || eq == 0)
                throw HostError(HostError::Usage, "--set " + kvhost::ClipText(s) + ": expected NAME=VALUE");
            map.sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
        }
        // A list given empty is refused as a list that holds an empty index.
        if (mapCmd->count("--pick-edge")) map.pickEdges = kvhost::ParseIndexList("--pick-edge", pickEdges);
        if (mapCmd->count("--pick-face")) map.pickFaces = kvhost::ParseIndexList("--pick-face", pickFaces);
        if (mapCmd->count("--select-faces")) map.selectFaces = kvhost::ParseIndexList("--select-faces", selFaces);
        if (mapCmd->count("--select-edges")) map.selectEdges = kvhost::ParseIndexList("--select-edges", selEdges);
        if (mapCmd->count("--select-verts")) map.selectVerts = kvhost::ParseIndexList("--select-verts", selVerts);
        // WholeNumber checks only that the text is an int. The "1 to 99" text is just the message
        // used when the number is beyond an int.
        if (mapCmd->count("--channel")) map.channel = WholeNumber("--channel", channel, "expected 1 to 99");
        if (mapCmd->count("--get-uv-from-face"))
            map.getUVFace = WholeNumber("--get-uv-from-face", getUVFace, "not a face index");
        if (mapCmd->count("--forced-edge")) map.forcedEdge = WholeNumber("--forced-edge", forcedEdge, "not an edge index");
        // --chain and --chain-op run in the order they were given.
        size_t nextDraw = 0, nextOp = 0;
        // parse_order lists an option once for each use, in command-line order. Each use takes
        // that option's next value, so `--chain 1,2 --chain-op grow --chain 3` yields a draw, an
        // operation, then a draw.
        for (CLI::Option* opt : mapCmd->parse_order()) {
            if (opt == chainOpt && nextDraw < chainDraws.size()) map.chainSteps.push_back({true, chainDraws[nextDraw++]});
            if (opt == chainOpOpt && nextOp < chainOps.size()) map.chainSteps.push_back({false, chainOps[nextOp++]});
        }
        map.pluginPath = pluginPath;
        const kvhost::MapResult r = kvhost::RunMap(map);
        // Warnings go to standard error, and the one-line summary goes to standard output.
        for (const std::string& w : r.warnings) std::fprintf(stderr, "kelvane: warning: %s\n", w.c_str());
        std::printf("wrote %s: %d %s, texture coordinates from channel %d\n", map.output.c_str(), r.faces,
                    r.faces == 1 ? "face" : "faces", r.channel);
        return 0;
    } catch (const HostError& e) {
        std::fprintf(stderr, "kelvane: %s\n", e.what());
        // A usage HostError returns the usage status; every other kind returns the bad-input
        // status.
        return e.kind == HostError::Usage ? kUsage : kBadInput;
    } catch (const kvhost::MeshFileError& e) {
        std::fprintf(stderr, "kelvane: %s\n", e.what());
        return kBadInput;
    } catch (const std::bad_alloc&) {
        // map.input is empty unless a map command set it, so the message names a mesh only when
        // there is one.
        if (map.input.empty()) std::fprintf(stderr, "kelvane: out of memory\n");
        else
            std::fprintf(stderr, "kelvane: %s: out of memory (the mesh is too large for this machine)\n",
                         map.input.c_str());
        return kBadInput;
    } catch (const std::exception& e) {
        // The host's own messages as they are; what a library threw, in plain words, after the file
        // the run is about unless it names its own.
        const bool namesFile = kvhost::IsHostMessage(e) || dynamic_cast<const std::filesystem::filesystem_error*>(&e);
        std::fprintf(stderr, "kelvane: %s%s\n", namesFile ? "" : (Subject() + ": ").c_str(),
                     kvhost::FailureText(e).c_str());
        return kBadInput;
    }
}
