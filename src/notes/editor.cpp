// The user's own text editor: asked for the first time it is needed and run
// on one file, the program waiting until it ends. The editor gets an
// argument vector, never a command line for a shell to parse.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "dos/dos.h"
#include "kit/kit.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace notes {

namespace {

constexpr int EDITOR_PATH_MAX = 40;
constexpr int EDITOR_PARAMETERS_MAX = 50;

// The parameter text split at blanks, as the command tail reaches a program.
void add_words(std::vector<std::string>& argv, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) break;
        auto end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = text.size();
        argv.emplace_back(text.substr(start, end - start));
        pos = end;
    }
}

std::string file_name(const std::string& path) {
    const auto sep = path.find_last_of("/\\:");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

// A parameter prompt: Esc leaves the parameter empty, as an empty line does.
std::string ask_parameters(ui::State& ui, std::string_view prompt) {
    std::string text;
    ui::ask_line(ui, 7, 12, prompt, text, EDITOR_PARAMETERS_MAX);
    return ui.input_cancelled ? std::string() : text;
}

void report_failure(const std::string& editor_path, int result, int error) {
    const std::string reason = result < 0 ? std::strerror(error) : "Exited with status";
    ui::show_error(ui::ERROR_BOX, "Edit Note: " + reason, result);
    ui::show_error(ui::ERROR_BOX, "Trying to call editor = " + editor_path, result);
}

// The editor a Linux user names for every program: $VISUAL, else $EDITOR,
// a command with optional words (the words go before the file name); else
// sensible-editor or editor found on PATH.
bool take_environment_editor(core::State& state) {
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const std::string command = dos::get_env(name).value_or("");
        std::vector<std::string> words;
        add_words(words, command);
        if (words.empty()) continue;
        state.editor_path = words.front();
        std::string before;
        for (std::size_t i = 1; i < words.size(); ++i) before += (before.empty() ? "" : " ") + words[i];
        if (!state.editor_before.empty()) before += (before.empty() ? "" : " ") + state.editor_before;
        state.editor_before = before;
        return true;
    }
    // The system's choice, as Debian makes it for every program.
    for (const char* name : {"sensible-editor", "editor"}) {
        if (const auto found = dos::find_program(name)) {
            state.editor_path = *found;
            return true;
        }
    }
    return false;
}

}  // namespace

int ask_editor(core::Session& s) {
    core::State& c = s.core;
    if (!c.editor_path.empty()) return 0;
    if (take_environment_editor(c)) return 0;
    std::string path;
    ui::ask_line(s.ui, 7, 12, "Enter the path to your editor.", path, EDITOR_PATH_MAX);
    if (s.ui.input_cancelled || path.empty()) return -1;
    c.editor_path = ui::typed_path(path);
    c.editor_before = ask_parameters(s.ui, "Enter editor parameters that preceed file name.");
    c.editor_after = ask_parameters(s.ui, "Enter editor parameters that follow file name.");
    return ui::show_warning(ui::EDITOR_HINT_BOX, "Use SETOPT.EXE to set parameter permanently, press any key", 0);
}

int call_editor(core::Session& s, std::string_view file) {
    std::string& editor_path = s.core.editor_path;
    if (editor_path.empty()) return -1;
    // A host path names its file as typed; a DOS one is upper-cased in place.
    if (!dos::is_host_path(editor_path)) editor_path = dos::upper_case(editor_path);

    std::string program;
    std::vector<std::string> argv;
    bool found = true;
    if (dos::upper_case(editor_path).find(".BAT") != std::string::npos) {
        program = dos::command_interpreter();
        argv.push_back(file_name(program));
        if (dos::dos_style_interpreter(program)) {
            argv.push_back("/C" + editor_path);
        } else {
            // A POSIX shell runs the script with the same words, none re-split.
            const auto script = dos::find_script(editor_path);
            found = script.has_value();
            if (found) argv.push_back(*script);
        }
    } else {
        const auto host = dos::find_program(editor_path);
        program = host.value_or(editor_path);
        argv.push_back(file_name(program));
    }
    add_words(argv, s.core.editor_before);
    if (!file.empty()) {
        // The editor opens the host file; a new one gets the path it would have.
        const auto host = dos::host_path(file);
        if (host) argv.push_back(*host);
        found = found && host.has_value();
    }
    add_words(argv, s.core.editor_after);

    int result = -1;
    int error = ENOENT;
    if (found) {
        kit::suspend_screen();
        errno = 0;
        result = dos::run_program(program, argv);
        error = errno;
        kit::resume_screen();
    }
    if (result != 0) report_failure(editor_path, result, error);
    return 0;
}

void text_editor_command(core::Session& s) {
    if (ask_editor(s) < 0) return;
    std::string file;
    ui::ask_line(s.ui, 7, 12, "What file do you want to edit", file, EDITOR_PATH_MAX);
    if (s.ui.input_cancelled) return;
    call_editor(s, ui::typed_file_name(file));
}

}  // namespace notes
