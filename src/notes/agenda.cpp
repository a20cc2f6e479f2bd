// The notes of one date as plain text, for the command line.
#include <cstdio>

#include "category/category.h"
#include "core/core.h"
#include "dos/dos.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"

namespace {

void put(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

int write_agenda(std::string_view key, std::FILE* out) {
    check_notes(note_index);
    sort_notes(note_index);
    return write_indexed_agenda(key, "", out);
}

int write_indexed_agenda(std::string_view key, std::string_view heading, std::FILE* out) {
    int written = 0;
    for (const char* entry : note_index.entries) {
        if (entry == nullptr || entry[0] == '\0') break;
        const std::string_view name(entry);
        if (!same_date(name, key)) continue;
        if (written == 0 && !heading.empty()) put(out, std::string(heading) + "\n");
        const std::string code(name.substr(0, 2));
        std::string category = category_text(code);
        if (category.empty()) category = code;
        put(out, kit::text_as_utf8(category_heading(category, name)) + "\n");
        ++written;
        // A note that cannot be read still shows its heading, as on the screen.
        NoteReader note = open_note_reader(name, true);
        if (!note.file) continue;
        std::string line;
        while (note.next(line)) {
            if (!line.empty() && line.back() == '\n') line.pop_back();   // the host's line end instead
            put(out, "  " + kit::text_as_utf8(line) + "\n");
        }
        if (note.cut) put(out, "  " + std::string(REST_NOT_SHOWN) + "\n");
        dos::close_file(std::move(note.file));
    }
    return written;
}
