// The DOS shell: the command interpreter as a child program, with its
// prompt prefixed by a reminder of how to come back.
#include <new>
#include <string>
#include <vector>

#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace ui {

namespace {

constexpr std::size_t ENVIRONMENT_COPIES = 399;

// A DOS prompt text as a POSIX shell shows it: "$_" is a line break.
std::string shell_prompt(std::string_view prompt_text) {
    std::string out;
    for (std::size_t i = 0; i < prompt_text.size(); ++i) {
        if (prompt_text[i] == '$' && i + 1 < prompt_text.size() && prompt_text[i + 1] == '_') {
            out += '\n';
            ++i;
        } else {
            out += prompt_text[i];
        }
    }
    return out;
}

std::string file_name(const std::string& path) {
    const auto sep = path.find_last_of("/\\:");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

}  // namespace

int run_dos_shell(std::string_view prompt_text) {
    std::string interpreter;
    std::vector<std::string> environment;
    std::string argv0;
    bool posix = false;
    std::string reminder;
    try {
        const std::string old_prompt = dos::get_env("PROMPT").value_or("$n>");
        environment.push_back("PROMPT=" + std::string(prompt_text) + old_prompt);
        interpreter = dos::command_interpreter();
        posix = !dos::dos_style_interpreter(interpreter);
        std::size_t copies = 0;
        for (auto& entry : dos::environment()) {
            if (entry.find("prompt") != std::string::npos) continue;
            if (copies++ == ENVIRONMENT_COPIES) break;
            environment.push_back(std::move(entry));
        }
        // Printed once before the first prompt: a POSIX shell's start-up
        // files set a prompt of their own, and every prompt would repeat it.
        reminder = shell_prompt(prompt_text);
        if (!reminder.empty() && reminder.back() != '\n') reminder += '\n';
        argv0 = posix ? file_name(interpreter) : "COMMAND";
    } catch (const std::bad_alloc&) {
        return -1;
    }

    kit::suspend_screen();
    kit::print_suspended(reminder);
    if (posix)
        dos::run_shell(interpreter, argv0, std::move(environment));
    else
        dos::run_program(interpreter, {argv0}, &environment);
    kit::resume_screen();
    return 0;
}

void system_access_command() { run_dos_shell("Type EXIT to return to KIVEL.$_"); }

}  // namespace ui
