// "--today" and "--list DATE": the notes of a date on standard output,
// without the screen, for login shells, cron and status bars. Nothing on
// disk changes: no automatic deletion, no category list made.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "category/category.h"
#include "core/core.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace {

constexpr int LISTING_ERROR = 2;

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "kivel: %s\n", message.c_str());
    std::exit(LISTING_ERROR);
}

// The note directory as start-up sets it up, reporting on standard error.
void open_note_directory() {
    const volatile ParamBlock& block = param_block();
    const std::string note_dir = param_text(block.note_dir, sizeof block.note_dir);
    if (block.configured == 0 || note_dir.empty())
        fatal_error(11, 11, "Use SETOPT.EXE or /D= option to set note directory!", 0);
    startup_drive = static_cast<int16_t>(dos::get_drive());
    build_base_dir(note_dir);
    if (dos::select_drive(base_dir_drive) != 0 || dos::get_drive() != base_dir_drive)
        fatal_error(5, 10, "Installed KIVEL drive not found.", base_dir_drive);
    if (load_categories(false) != 0) fatal_error(7, 7, "Disk full or base directory error.", 4);
}

}  // namespace

bool is_note_listing(int argc, const char* const* argv) {
    return argc > 1 && argv[1] != nullptr &&
           (std::strcmp(argv[1], "--today") == 0 || std::strcmp(argv[1], "--list") == 0);
}

int run_note_listing(int argc, const char* const* argv) {
    boxes_as_lines(stderr, LISTING_ERROR);
    const bool today = std::strcmp(argv[1], "--today") == 0;
    int first_option = 2;
    std::string date_text;
    if (!today) {
        if (argc < 3 || argv[2] == nullptr || argv[2][0] == '\0') refuse("--list needs a date, as in: kv --list 3/16/94");
        date_text = argv[2];
        first_option = 3;
    }
    // The DOS options after it, as the program reads them ("/C=AB", "/D=...").
    std::vector<const char*> options{argv[0]};
    for (int i = first_option; i < argc; ++i) options.push_back(argv[i]);

    current_category = "**";
    copy_installed_parameters();
    parse_options(join_arguments(static_cast<int>(options.size()), options.data()));
    open_note_directory();
    check_system_date();

    std::string key = today_key;
    if (!today) {
        std::string text = date_text;
        NoteDate date;
        if (parse_date(0, text, date) != 1)
            refuse("\"" + date_text + "\" is not a date a note can have (forms: 3/16/94, 3/16, 16, Tu, +7, "
                   "April 17, 93; years 1987 to 2086)");
        key = note_key("AA", date.month, date.day, date.year);
    }
    const int written = write_agenda(key, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) refuse("standard output could not be written");
    return written > 0 ? 0 : 1;
}
