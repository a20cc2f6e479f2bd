// The command line.
#include "dos/dos.h"
#include "frame/frame.h"
#include "core/core.h"
#include "ui/ui.h"

namespace frame {

namespace {

void apply_option(core::State& state, const std::string& option) {
    const int length = static_cast<int>(option.size());
    const char letter = option.empty() ? '\0' : option[0];
    switch (letter) {
    case 'C': {
        // The code names note files and becomes part of the note search's
        // pattern: two letters (or "**", all categories), never a path.
        const std::string_view code =
            option.size() >= 4 && option[1] == '=' ? std::string_view(option).substr(2, 2) : std::string_view();
        if (core::is_category_code(code) || code == core::ALL_CATEGORIES)
            state.current_category = code;
        else
            ui::show_error(ui::OPTION_BOX, "/C option without category code", length);
        return;
    }
    case 'D':
        if (option.size() >= 2 && option[1] == '=' &&
            option.find(':') != std::string::npos && option.find('\\') != std::string::npos) {
            core::set_param_note_dir(std::string_view(option).substr(2, OPTION_MAX));
            core::set_param_configured(1);
        } else {
            ui::show_error(ui::OPTION_BOX, "/D option without drive and/or directory", length);
        }
        return;
    case 'E':
        if (option.compare(0, 2, "E=") == 0) {
            state.editor_path = option.substr(2, 31);
        } else if (option.compare(0, 3, "E1=") == 0) {
            state.editor_before = option.substr(3, 15);
        } else if (option.compare(0, 3, "E2=") == 0) {
            state.editor_after = option.substr(3, 15);
        }
        return;   // any other "E" option is ignored
    case 'N':
        state.only_if_due = true;
        return;
    default:
        ui::show_error(ui::OPTION_BOX, "Unknown option /" + option, 0);
        return;
    }
}

}  // namespace

std::string join_arguments(std::span<const std::string_view> arguments) {
    std::string text;
    for (const std::string_view arg : arguments) {
        if (arg.empty() || arg[0] != '/') text.push_back('/');
        text.append(arg);
    }
    return text;
}

int parse_options(core::State& state, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++pos;   // the slash
        const std::size_t end = std::min(text.find('/', pos), text.size());
        const std::string option = dos::upper_case(text.substr(pos, end - pos));
        pos = end;
        // Longer options are not supported: refused whole rather than cut,
        // so a shortened directory or editor never gets used.
        if (option.size() > OPTION_MAX) {
            ui::show_error(ui::OPTION_BOX, "Option too long /" + option.substr(0, OPTION_MAX),
                           static_cast<int>(option.size()));
            continue;
        }
        apply_option(state, option);
    }
    return 0;
}

}  // namespace frame
