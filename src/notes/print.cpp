// Printing the notes of one date to a DOS text file or to the printer
// (PRN), in pages of 61 lines counted across every print of the run.
#include <string>

#include "category/category.h"
#include "core/core.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

int16_t printed_lines = 0;

namespace {

constexpr int PAGE_LINES = 61;
constexpr std::size_t PRINT_LINE_READ = 129;   // lines of at most 128 characters
constexpr int SEPARATOR_LENGTH = 47;

void start_page(dos::File& out) {
    dos::write_text(out, "\f\n\n");
    printed_lines = 2;
}

// The note's lines, each indented four blanks and cut after 128
// characters; false when the note file
// cannot be opened or read.
bool print_note_lines(dos::File& out, std::string_view name) {
    auto note = open_note(name);
    if (!note) return false;
    std::string line;
    bool cut = false;
    while (dos::read_line(*note, line, PRINT_LINE_READ)) {
        // A line of exactly 128 characters was cut before its line end,
        // which is all that remains of it: nothing more to print.
        if (cut && line == "\n") {
            cut = false;
            continue;
        }
        // The rest of a longer line follows on a printed line of its own.
        cut = line.back() != '\n' && !dos::at_end(*note);
        if (cut) line += '\n';
        dos::write_text(out, "    " + line);
        count_print_lines(1, out);
    }
    return dos::close_file(std::move(note));
}

// The notes of the date, as far as they go; false once the destination
// took a write that failed.
bool print_date(dos::File& out, const NoteDate& date) {
    // A year no note name can carry would match notes a century away.
    const bool any = note_can_carry(date.year);
    const std::string key = format_note_name("AA", date.month, date.day, date.year, 7);
    const bool day_first = param_day_before_month() != 0;
    for (int i = 0; any && i < NOTE_INDEX_MAX; ++i) {
        const std::string_view name = note_index.entries[i] != nullptr ? note_index.entries[i] : "";
        if (name.empty()) break;
        if (!same_date(name, key)) {
            if (compare_note_names(name, key) > 0) break;
            continue;
        }
        NoteName n;
        parse_note_name(name, n);
        const std::string code{n.letter1, n.letter2};
        std::string header = "\nNotes for ";
        header += day_first ? std::to_string(date.day) + "/" + std::to_string(date.month)
                            : std::to_string(date.month) + "/" + std::to_string(date.day);
        header += "/" + std::to_string(date.year) + "\n";
        header += category_heading(code, name) + "\n";
        header += "Category name = " + category_description(code) + "\n\n";
        if (!dos::write_text(out, header)) return false;
        count_print_lines(5, out);

        if (!print_note_lines(out, name)) {
            show_error(11, 11, "Can not open note file " + base_dir + std::string(name) + ".", i);
            return true;
        }
        if (!dos::write_text(out, "\n\n" + std::string(SEPARATOR_LENGTH, '=') + "\n\n")) return false;
        count_print_lines(4, out);
    }
    return true;
}

}  // namespace

int count_print_lines(int n, dos::File& out) {
    if (n > 0) {
        printed_lines = static_cast<int16_t>(printed_lines + n);
        if (printed_lines > PAGE_LINES) start_page(out);
    } else if (n == 0 && printed_lines > 2) {
        start_page(out);
    }
    return printed_lines;
}

int print_notes(const NoteDate& date, std::string_view destination) {
    auto out = dos::open_file(destination, dos::Mode::WRITE);
    if (!out) {
        show_error(11, 11, "Can not open print file.", 0);
        return 0;
    }
    check_notes(note_index);
    sort_notes(note_index);
    load_categories();

    count_print_lines(0, *out);
    dos::write_text(*out, "\n\n");
    count_print_lines(2, *out);
    if (print_date(*out, date)) count_print_lines(0, *out);
    // Every write is checked here: a print that did not all arrive is not done.
    if (!dos::close_file(std::move(out))) show_error(11, 11, "Can not write print file.", 0);
    return 0;
}

void print_notes_command() {
    NoteDate date;
    if (ask_date(0, "Note Date for printing", date) != 1) return;
    std::string file;
    read_line(7, 13, "Enter output file name (default is printer)", file, 32);
    if (input_cancelled != 0) return;
    if (file.empty()) file = "PRN";
    print_notes(date, typed_path(file));
}
