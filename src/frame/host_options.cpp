// Options in the host's own style, answered on standard output before the
// screen is taken. Every other argument keeps its DOS meaning.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dos/dos.h"
#include "frame/frame.h"
#include "kit/kit.h"

namespace frame {

namespace {

// Sorts the command line into options beginning with "--" and DOS arguments, then either runs one
// option and yields an exit code or hands the DOS arguments back for the screen program.
// run_host_options leads: read_host_line fills a HostRequest, looks words up with option_named and
// picks the table row to run, and that row's function answers on the request's streams. The
// request holds views into argv, so argv must outlive it.
int print_help(const HostRequest& request);
// Both printers are declared ahead because HOST_OPTIONS takes their addresses, while print_help in
// turn walks that table through host_options().
int print_version(const HostRequest& request);

// One row per option; a later one (with a value, say) is one more row here.
constexpr HostOption HOST_OPTIONS[] = {
    {"help", "", "print this help and end", print_help},
    {"version", "", "print the version and the installed note directory, and end", print_version},
    {OPTION_TODAY, "", "print today's notes (as plain text) and end", list_notes_of_today, true},
    {OPTION_LIST, "DATE", "print the notes of DATE (3/16/94, Tu, +7, ...) and end", list_notes_of_date, true},
    {OPTION_DAYS, "N", "with --today or --list: N days (1 to 366) from that date", nullptr, true},
    {"export-ics", "", "print the notes as iCalendar (those of --today or --list)", export_notes_as_ics},
    {"import-ics", "FILE", "add the events and to-dos of an iCalendar file as notes", import_notes_from_ics},
    {"export-vcf", "", "print the phone list as vCards", export_phone_list_as_vcf},
    {"import-vcf", "FILE", "add the cards of a vCard file to the phone list", import_phone_list_from_vcf},
    {"sync-ics", "DIR", "sync the notes both ways with a vdir of iCalendar items", sync_notes_with_vdir},
    {"sync-vcf", "DIR", "sync the phone list both ways with a vdir of vCards", sync_phone_list_with_vdir},
    {"note-dir", "DIR", "note directory for this run: C:\\NOTES\\, /srv/notes, ~/notes", nullptr, false,
     &HostRequest::note_dir},
};

// The option list in the middle comes from the table, so a new row appears there by itself. The
// usage lines above it and the notes below it are fixed text and have to be kept in step by hand.
int print_help(const HostRequest& request) {
    // The program name is a view with no promise of a closing zero, so it is copied before it goes
    // to "%s".
    const std::string name(request.program);
    const char* p = name.c_str();
    std::FILE* out = request.out;
    // Eight names are needed: six usage lines and two in the sentence about "n" and "/n". Another
    // "%s" needs another p, or the call is undefined.
    std::fprintf(out,
                 "Usage: %s [/D=C:\\DIR\\] [/C=AB] [/E=EDITOR] [/E1=TEXT] [/E2=TEXT] [/N]\n"
                 "       %s --today | --list DATE [--days N] [--note-dir DIR | /D=C:\\DIR\\]\n"
                 "             [/C=AB]\n"
                 "       %s --export-ics [--today | --list DATE [--days N]] | --export-vcf\n"
                 "       %s --import-ics FILE | --import-vcf FILE\n"
                 "       %s --sync-ics DIR | --sync-vcf DIR\n"
                 "       %s --help | --version\n"
                 "\n"
                 "KIVEL, a full-screen daily reminder system for 80x25 terminals. Notes are\n"
                 "filed by date, priority (A to E) and category; today's notes are shown at\n"
                 "start, and the menu bar on the top line leads to every command (F1 gives\n"
                 "help on each item).\n"
                 "\n"
                 "Options, for this run only (\"%s n\" reads as \"%s /n\"):\n"
                 "  /D=C:\\NOTES\\   note directory: a drive and a directory\n"
                 "  /C=AB          start in category AB\n"
                 "  /E=PATH        editor program\n"
                 "  /E1=TEXT       editor parameters before the file name\n"
                 "  /E2=TEXT       editor parameters after the file name\n"
                 "  /N             start only when a note is due today, else end at once\n",
                 p, p, p, p, p, p, p, p);
    for (const HostOption& option : host_options()) {
        std::string left = "--" + std::string(option.name);
        if (!option.value_name.empty()) left += " " + std::string(option.value_name);
        // "--import-ics FILE" fills the 17 columns exactly; a longer option would push its help
        // text to the right, not be cut.
        std::fprintf(out, "  %-17s  %.*s\n", left.c_str(), static_cast<int>(option.help.size()), option.help.data());
    }
    std::fputs("\n"
               "A line \"kv --today\" in ~/.profile shows the day's notes at every login,\n"
               "\"kv --today --days 7\" the week ahead. To another organiser and back:\n"
               "\"kv --export-ics > notes.ics\" then \"calcurse -i notes.ics\"; and\n"
               "\"calcurse --export=ical > cal.ics\" then \"kv --import-ics cal.ics\".\n"
               "--import-ics and --import-vcf only add: what is there stays, and a file\n"
               "imported twice adds nothing the second time.\n"
               "\n"
               "Environment:\n"
               "  KIVEL_DRIVE_<L>  host directory of DOS drive L; without settings C: is\n"
               "                   $HOME and Z: is /, an empty value removes the drive\n"
               "  KIVEL_PRINTER    command that receives what is printed to PRN or LPT1\n"
               "                   (else lp or lpr)\n"
               "  KIVEL_COM<n>     device of the serial port COMn (else /dev/ttyS<n-1>)\n"
               "  VISUAL, EDITOR   the editor when none is installed or given with /E=\n"
               "  ESCDELAY         milliseconds a lone Esc waits (25)\n"
               "\n"
               "Exit status: 0 a normal end (also /N with nothing due), 1 a start-up error\n"
               "or no terminal on standard input and output. --today and --list: 0 when\n"
               "a note was printed, 1 when none, 2 for a refused date or an error. The\n"
               "exports: 0, 1 when a note file was cut at what a note may hold, 2 for an\n"
               "error. The imports: 0 when everything was taken, 1 when something was\n"
               "left out or changed (one line each on standard error), 2 when nothing\n"
               "could be imported. The syncs: 0, 1 when something was left out or in\n"
               "conflict, 2 when nothing could be done.\n"
               "\n"
               "The parameters of a copy (note directory, editor, colours, ...) are installed\n"
               "with kivel-setopt. The manual: man kivel.\n",
               out);
    return 0;
}

// What --version says of a copy configured without a note directory.
constexpr std::string_view NO_DIRECTORY = "(none)";

// Reads the installed block, not the settings of this run, so a --note-dir beside --version does
// not change the directory printed.
int print_version(const HostRequest& request) {
    const core::Settings installed = installed_settings();
    const std::string name(request.program);
    std::fprintf(request.out, "%s (KIVEL) %.*s\n", name.c_str(), static_cast<int>(version().size()), version().data());
    if (!installed.configured) {
        std::fputs("Not configured: give /D=C:\\DIR\\ or make a copy with kivel-setopt.\n", request.out);
    } else {
        // A copy can be configured and still have an empty directory, which is a different case
        // from the unconfigured one above.
        const std::string dir = installed.note_dir.empty() ? std::string(NO_DIRECTORY) : installed.note_dir;
        std::fprintf(request.out, "Installed note directory: %s\n", dir.c_str());
    }
    return 0;
}

std::string_view program_name(const char* argv0) {
    std::string_view name = argv0 != nullptr ? argv0 : "";
    // "/usr/bin/kv" becomes "kv"; a name without a slash is kept whole. A null, empty or
    // slash-ended argv[0] leaves nothing, and "kivel" stands in.
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.empty() ? "kivel" : name;
}

}  // namespace

std::span<const HostOption> host_options() { return HOST_OPTIONS; }

// Returns the first occurrence. An option without a value gives an empty view, so test for
// nullopt, not emptiness, to learn whether it was given. Settings such as --note-dir are not found
// here, since read_host_line stores them in their own field.
std::optional<std::string_view> given_value(const HostRequest& request, std::string_view name) {
    for (const auto& [option, value] : request.given)
        if (option == name) return value;
    return std::nullopt;
}

void apply_host_settings(core::Settings& settings, const HostRequest& request) {
    // Empty can only mean not given, because read_host_line refuses a setting with an empty value.
    if (request.note_dir.empty()) return;
    // A DOS directory without drive and root, "notes" say, is one in the
    // folder the user is in, as for any other command; a host one is kept
    // as it is, whatever its length.
    settings.note_dir = dos::in_start_folder(request.note_dir);
    // Lets a copy with no installed parameters start, as setup_note_directory ends the program on
    // an unconfigured one.
    settings.configured = true;
}

namespace {

// The line of a refused command line: on err, with code 2.
int refuse(const HostRequest& request, const std::string& message) {
    std::fprintf(request.err, "%.*s: %s (see --help)\n", static_cast<int>(request.program.size()),
                 request.program.data(), kit::escaped_value(message, std::string::npos).c_str());
    return 2;
}

std::string needs_value(const HostOption& option) {
    return "--" + std::string(option.name) + " needs a " + std::string(option.value_name);
}

// The option a "--name" or "--name=value" word names (a value only for an
// option that takes one); nullptr for none.
const HostOption* option_named(std::span<const HostOption> options, std::string_view word) {
    // Without "=" the position is npos and substr takes the whole word. "list=Tu" matches "list";
    // "help=x" matches nothing, as help takes no value, and neither does a bare "--".
    const std::size_t eq = word.find('=');
    for (const HostOption& option : options)
        if (!word.empty() && word.substr(0, eq) == option.name &&
            (eq == std::string_view::npos || !option.value_name.empty()))
            return &option;
    return nullptr;
}

// Reads the command line into the request and the option that runs
// (nullptr: none); an exit code when it is refused.
std::optional<int> read_host_line(int argc, const char* const* argv, std::span<const HostOption> options,
                                  HostRequest& request, const HostOption*& chosen) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        // "/X", "x" and the like are DOS options; "--" begins one of the host's.
        if (!arg.starts_with("--")) {
            request.dos_arguments.push_back(arg);
            continue;
        }
        const std::string_view word = arg.substr(2);
        const HostOption* match = option_named(options, word);
        if (match == nullptr) return refuse(request, "unknown option " + kit::escaped_value(arg));
        // Beside the option that runs, only dates and settings; another one
        // is DOS text.
        if (match->setting == nullptr && chosen != nullptr && !chosen->names_dates && !match->names_dates) {
            // In "--version --import-ics a.ics" the second option lands here, and its value
            // follows on the next pass as a plain argument.
            request.dos_arguments.push_back(arg);
            continue;
        }
        std::string_view value;
        // Only the first "=" divides, so a value may contain more of them. Otherwise the next
        // argument is taken whatever it begins with, and ++i keeps the loop from reading it again.
        if (!match->value_name.empty()) {
            if (const std::size_t eq = word.find('='); eq != std::string_view::npos)
                value = word.substr(eq + 1);
            else if (i + 1 < argc && argv[i + 1] != nullptr)
                value = argv[++i];
            else
                return refuse(request, needs_value(*match));
        }
        if (match->setting != nullptr) {
            if (value.empty()) return refuse(request, needs_value(*match));
            // Writes through the row's member pointer; a repeated setting replaces the earlier
            // one. The choice of option is untouched, so --note-dir alone still leads to the
            // screen.
            request.*(match->setting) = value;
            continue;
        }
        // The first option stands unless a better one follows. In "--today --export-ics" the date
        // option gives way to the export; in "--days 7 --today" the row without a function gives
        // way to the one that has it.
        if (chosen == nullptr || (chosen->names_dates && !match->names_dates) ||
            (chosen->run == nullptr && match->run != nullptr))
            chosen = match;
        // Date options that lost the choice are recorded too, which is how an export finds its
        // dates through given_value.
        request.given.emplace_back(match->name, value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> run_host_options(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                                    std::span<const HostOption> options, HostRequest* screen) {
    HostRequest request{program_name(argc > 0 ? argv[0] : nullptr), {}, {}, out, err};
    const HostOption* chosen = nullptr;
    if (const auto refused = read_host_line(argc, argv, options, request, chosen)) return refused;
    if (chosen == nullptr) {
        // The caller's request is filled only on this path; after a refusal or a run option it
        // stays as it was.
        if (screen != nullptr) *screen = request;
        return std::nullopt;
    }
    // Reached when --days had no option with a function beside it, since any such option would
    // have replaced it.
    if (chosen->run == nullptr)
        return refuse(request, "--" + std::string(chosen->name) + " goes with --today or --list");
    // Done after the whole line is read, because the chosen option may change until then. Of
    // repeated values the last one stays.
    for (const auto& [name, value] : request.given)
        if (name == chosen->name) request.value = value;

    // Output may still sit in the stream's buffer when this returns 0, so the flush that follows
    // is what brings a failed write to light.
    int code = chosen->run(request);
    // Output that never arrived is no success (a full disk, say).
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "%.*s: cannot write the output: %s\n", static_cast<int>(request.program.size()),
                     request.program.data(), std::strerror(errno));
        // Raises 0 to 1 but leaves a 2 from the option as it is.
        code = std::max(code, 1);
    }
    return code;
}

}  // namespace frame
