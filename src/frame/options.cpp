// The command line.
#include "dos/dos.h"
#include "frame/frame.h"
#include "core/core.h"
#include "ui/ui.h"

namespace frame {

namespace {

// 0, or 1 when the option is refused (its box shown).
int apply_option(core::Settings& settings, const std::string& option) {
    const int length = static_cast<int>(option.size());
    const char letter = option.empty() ? '\0' : option[0];
    switch (letter) {
        case 'C': {
            // The code names note files and becomes part of the note search's
            // pattern: two letters (or "**", all categories), never a path.
            const std::string_view code =
                option.size() >= 4 && option[1] == '=' ? std::string_view(option).substr(2, 2) : std::string_view();
            if (core::is_category_code(code) || code == core::ALL_CATEGORIES) {
                settings.category = code;
                return 0;
            }
            ui::show_error(ui::OPTION_BOX, "/C option without category code", length);
            return 1;
        }
        case 'D':
            if (option.size() >= 2 && option[1] == '=' && option.find(':') != std::string::npos &&
                option.find('\\') != std::string::npos) {
                settings.note_dir = option.substr(2, OPTION_MAX);
                settings.configured = true;
                return 0;
            }
            ui::show_error(ui::OPTION_BOX, "/D option without drive and/or directory", length);
            return 1;
        case 'E':
            if (option.compare(0, 2, "E=") == 0) {
                settings.editor_path = option.substr(2, 31);
            } else if (option.compare(0, 3, "E1=") == 0) {
                settings.editor_before = option.substr(3, 15);
            } else if (option.compare(0, 3, "E2=") == 0) {
                settings.editor_after = option.substr(3, 15);
            }
            return 0;  // any other "E" option is ignored
        case 'N': settings.only_if_due = true; return 0;
        default: ui::show_error(ui::OPTION_BOX, "Unknown option /" + option, 0); return 1;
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

int parse_options(core::Settings& settings, std::string_view text) {
    read_options(settings, text);
    return 0;
}

int read_options(core::Settings& settings, std::string_view text) {
    int refused = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++pos;  // the slash
        const std::size_t end = std::min(text.find('/', pos), text.size());
        const std::string option = dos::upper_case(text.substr(pos, end - pos));
        pos = end;
        // Longer options are not supported: refused whole rather than cut,
        // so a shortened directory or editor never gets used.
        if (option.size() > OPTION_MAX) {
            ui::show_error(ui::OPTION_BOX, "Option too long /" + option.substr(0, OPTION_MAX),
                           static_cast<int>(option.size()));
            ++refused;
            continue;
        }
        refused += apply_option(settings, option);
    }
    return refused;
}

}  // namespace frame
