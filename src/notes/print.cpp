// Printing the notes of one date to a DOS text file or to the printer
// (PRN), in pages of 61 lines counted across every print of the run.
#include <string>

#include "category/category.h"
#include "core/core.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace notes {

namespace {

constexpr int PAGE_LINES = 61;
constexpr std::size_t PRINT_LINE_READ = 129;  // lines of at most 128 characters
constexpr int SEPARATOR_LENGTH = 47;

void start_page(core::Session& s, dos::File& out) {
    dos::write_text(out, "\f\n\n");
    s.notes.printed_lines = 2;
}

// The note's lines, each indented four blanks and cut after 128
// characters; false when the note file
// cannot be opened or read.
bool print_note_lines(core::Session& s, dos::File& out, const core::NoteName& name) {
    NoteReader note = open_note_reader(s.core, name, NoteRead::TEXT);
    if (!note.file) return false;
    std::string line;
    bool cut = false;
    while (note.next(line, PRINT_LINE_READ)) {
        // A line of exactly 128 characters was cut before its line end,
        // which is all that remains of it: nothing more to print.
        if (cut && line == "\n") {
            cut = false;
            continue;
        }
        // The rest of a longer line follows on a printed line of its own.
        cut = line.back() != '\n' && !dos::at_end(*note.file);
        if (cut) line += '\n';
        dos::write_text(out, "    " + line);
        count_print_lines(s, 1, out);
    }
    if (note.cut) {
        // Only as far as what a note may hold; the rest is not printed.
        if (line.back() != '\n') dos::write_text(out, "\n");
        dos::write_text(out, "    " + std::string(REST_NOT_SHOWN) + "\n");
        count_print_lines(s, 1, out);
    }
    return dos::close_file(std::move(note.file));
}

// The notes of the date, as far as they go; false once the destination
// took a write that failed.
bool print_date(core::Session& s, dos::File& out, const dos::Date& date) {
    // A year no note name can carry would match notes a century away.
    if (!core::note_can_carry(date.year)) return true;
    const bool day_first = s.settings.day_before_month;
    const NoteIndex& index = s.notes.note_index;
    for (std::size_t i = 0; i < index.size(); ++i) {
        const core::NoteName& name = index[i];
        if (name.date != date) {
            if (name.date > date) break;
            continue;
        }
        const std::string code{name.letter1, name.letter2};
        std::string header = "\nNotes for ";
        header += day_first ? std::to_string(date.day) + "/" + std::to_string(date.month)
                            : std::to_string(date.month) + "/" + std::to_string(date.day);
        header += "/" + std::to_string(date.year) + "\n";
        header += category_heading(code, name) + "\n";
        header += "Category name = " + category::category_description(s.category, code) + "\n\n";
        if (!dos::write_text(out, header)) return false;
        count_print_lines(s, 5, out);

        if (!print_note_lines(s, out, name)) {
            ui::show_error(ui::PRINT_BOX, "Can not open note file " + note_path(note_store(s.core), name) + ".",
                           static_cast<int>(i));
            return true;
        }
        if (!dos::write_text(out, "\n\n" + std::string(SEPARATOR_LENGTH, '=') + "\n\n")) return false;
        count_print_lines(s, 4, out);
    }
    return true;
}

// While a slow printer is waited for, the screen stays current and Esc
// gives the print up.
bool printer_wait_answers() {
    kit::flush();
    while (kit::key_waiting() != 0)
        if (kit::read_key() == kit::KEY_ESC) return false;
    return true;
}

}  // namespace

int count_print_lines(core::Session& s, int n, dos::File& out) {
    int& printed_lines = s.notes.printed_lines;
    if (n > 0) {
        printed_lines += n;
        if (printed_lines > PAGE_LINES) start_page(s, out);
    } else if (n == 0 && printed_lines > 2) {
        start_page(s, out);
    }
    return printed_lines;
}

int print_notes(core::Session& s, const dos::Date& date, std::string_view destination) {
    if (is_own_file(note_store(s.core), destination)) {
        ui::show_error(ui::PRINT_BOX, "Can not print onto KIVEL's own file.", 0);
        return 0;
    }
    auto out = dos::open_file(destination, dos::Mode::WRITE);
    if (!out) {
        ui::show_error(ui::PRINT_BOX, "Can not open print file.", 0);
        return 0;
    }
    dos::set_wait_hook(*out, printer_wait_answers);
    check_notes(s);
    sort_notes(s);
    category::load_categories(s.category, s.core.base_dir);

    count_print_lines(s, 0, *out);
    dos::write_text(*out, "\n\n");
    count_print_lines(s, 2, *out);
    if (print_date(s, *out, date)) count_print_lines(s, 0, *out);
    // Every write is checked here: a print that did not all arrive is not done.
    if (!dos::close_file(std::move(out))) ui::show_error(ui::PRINT_BOX, "Can not write print file.", 0);
    return 0;
}

void print_notes_command(core::Session& s) {
    const std::optional<dos::Date> date = dates::ask_date(s, dates::DateRange::ANY, "Note Date for printing");
    if (!date) return;
    std::string file;
    ui::ask_line(s.ui, 7, 13, "Enter output file name (default is printer)", file, 32);
    if (s.ui.input_cancelled) return;
    if (file.empty()) file = "PRN";
    print_notes(s, *date, ui::typed_file_name(file));
}

}  // namespace notes
