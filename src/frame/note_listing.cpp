// "--today" and "--list DATE": the notes of a date on standard output,
// without the screen, for login shells, cron and status bars. Nothing on
// disk changes: no automatic deletion, no category list made.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace {

constexpr int NO_NOTES = 1;
constexpr int LISTING_ERROR = 2;

[[noreturn]] void refuse(const HostRequest& request, const std::string& message) {
    std::fprintf(request.err, "%.*s: %s\n", static_cast<int>(request.program.size()),
                 request.program.data(), message.c_str());
    std::exit(LISTING_ERROR);
}

// The DOS options of the command line read as the program reads them
// ("/C=AB", "/D=..."), then the note directory opened; false when it is
// the default one, not made yet by a first start.
bool start_without_screen(const HostRequest& request) {
    dos::init();
    boxes_as_lines(request.err, request.program, LISTING_ERROR);
    current_category = "**";
    copy_installed_parameters();
    parse_options(join_arguments(request.dos_arguments));
    apply_host_settings(request);
    // An unconfigured copy has no notice to show here, only the way out.
    if (param_block().configured == 0)
        fatal_error(11, 11, "Use SETOPT.EXE or /D= option to set note directory!", 0);
    check_system_date();
    return open_note_directory(false);
}

int print_notes_of(const HostRequest& request, const std::string& key) {
    const int written = write_agenda(key, request.out);
    if (std::fflush(request.out) != 0 || std::ferror(request.out))
        refuse(request, "standard output could not be written");
    return written > 0 ? 0 : NO_NOTES;
}

}  // namespace

int list_notes_of_today(const HostRequest& request) {
    if (!start_without_screen(request)) return NO_NOTES;
    return print_notes_of(request, today_key);
}

int list_notes_of_date(const HostRequest& request) {
    const bool opened = start_without_screen(request);
    std::string text(request.value);
    NoteDate date;
    if (text.empty() || parse_date(0, text, date) != 1)
        refuse(request, "\"" + std::string(request.value) +
                            "\" is not a date a note can have (forms: 3/16/94, 3/16, 16, Tu, +7, "
                            "April 17, 93; years 1987 to 2086)");
    if (!opened) return NO_NOTES;
    return print_notes_of(request, note_key("AA", date.month, date.day, date.year));
}
