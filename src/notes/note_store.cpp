// The note files of a note directory: found through the DOS directory
// search with whole patterns (the current directory is never changed),
// read within the bound, appended to under the directory's lock, replaced
// through a temporary file and a rename, and removed in every spelling.
#include "notes/note_store.h"
#include "notes/notes_internal.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "category/category.h"
#include "core/core.h"
#include "dos/dos.h"

namespace notes {

namespace {

// Every note file; a category's are its code followed by this.
constexpr std::string_view NOTE_PATTERN = "*.NT*";
constexpr std::size_t CHUNK = 16 * 1024;
// The directory's other files that hold its data (the phone list's part
// of the program lies above the notes, so its name is given here).
constexpr std::string_view OTHER_OWN_FILES[] = {category::CATEGORY_FILE, "PHONE.KVL"};

bool taken_by_index(const core::NoteName& n) {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(n.letter1)));
    // A priority digit outside 1 to 5 has no letter: no note of the program's.
    return first >= 'A' && first <= 'H' && std::isalpha(static_cast<unsigned char>(n.letter2)) != 0 &&
           n.priority >= 1 && n.priority <= 5;
}

bool dir_there(const NoteStore& store) { return dos::dir_exists(store.dir); }

// Calls each(name) for every file the search for the pattern finds, until it returns false.
template <typename Each>
void each_found(const NoteStore& store, std::string_view pattern, Each each) {
    dos::FindState search;
    std::string name;
    for (int r = dos::find_first(store.dir + std::string(pattern), search, name); r == 0;
         r = dos::find_next(search, name))
        if (!each(name)) return;
}

// A temporary file of the note's own, beside it: the note's name with "TM"
// for "NT", which no listing takes for a note.
std::string temporary_name(const core::NoteName& name) {
    std::string file = core::note_file_name(name);
    file.replace(file.size() - 3, 2, "TM");
    return file;
}
std::string temporary_path(const NoteStore& store, const core::NoteName& name) {
    return store.dir + temporary_name(name);
}

// A name in a host directory.
std::string in_dir(const std::string& dir, std::string_view name) {
    return dir.ends_with('/') ? dir + std::string(name) : dir + "/" + std::string(name);
}

bool holds_at_line_start(const std::string& text, std::string_view block) {
    for (std::size_t at = text.find(block); at != std::string::npos; at = text.find(block, at + 1))
        if (at == 0 || text[at - 1] == '\n') return true;
    return false;
}

// What an append needs to know of the file as it is: its last byte, and
// when a block already there is to be found, its bytes as far as a note
// may hold and its end: what imports added past the bound lies there, and
// is looked for there.
struct OldFile {
    std::string bytes;         // from its start
    std::string tail;          // far from the start: its end, from a line start
    std::optional<char> last;  // none: empty or missing (a NUL byte is a last byte too)
    bool read = true;
};

std::string read_up_to(dos::File& file, uint64_t size) {
    std::string out, chunk(CHUNK, '\0');
    for (std::size_t n;
         out.size() < size &&
         (n = dos::read_bytes(file, chunk.data(), std::min<uint64_t>(chunk.size(), size - out.size()))) > 0;)
        out.append(chunk, 0, n);
    return out;
}

// tail_size: how much of a long file's end is read.
OldFile read_old_file(const std::string& path, IfThere if_there, std::size_t tail_size = 0) {
    OldFile old;
    auto file = dos::open_file(path, dos::Mode::READ, dos::Content::BINARY);
    if (!file) return old;
    old.last = dos::last_byte(*file);
    if (if_there == IfThere::KEEP) {
        old.bytes = read_up_to(*file, NOTE_READ_MAX);
        const uint64_t size = dos::file_length(*file).value_or(0);
        const uint64_t from = size - std::min<uint64_t>(size, tail_size);
        if (from <= old.bytes.size()) {
            if (size > old.bytes.size()) old.bytes += read_up_to(*file, size - old.bytes.size());  // the end follows on
        } else if (dos::seek_to(*file, from - 1)) {
            // From the byte before, which tells whether the first one starts a line.
            old.tail = read_up_to(*file, size - from + 1);
            const std::size_t line = old.tail.find('\n');
            old.tail.erase(0, line == std::string::npos ? old.tail.size() : line + 1);
        }
    }
    old.read = dos::close_file(std::move(file));
    return old;
}

// The block as text for a text append (which turns "\n" into CR LF).
std::string as_text(std::string_view block) {
    std::string text;
    text.reserve(block.size());
    for (std::size_t i = 0; i < block.size(); ++i)
        if (!block.substr(i).starts_with(LINE_END)) text.push_back(block[i]);
    return text;
}

bool write_after(dos::File& out, const OldFile& old, std::string_view block) {
    // After a ^Z only a text append is read: it drops the marker.
    if (old.last == CTRL_Z) return dos::write_text(out, as_text(block));
    if (old.last && *old.last != '\n' && !dos::write_bytes(out, LINE_END.data(), LINE_END.size())) return false;
    return dos::write_bytes(out, block.data(), block.size());
}

// How many of the text's notes are these very bytes.
int copies_of(std::string_view text, std::string_view block) {
    const std::vector<std::string_view> blocks = note_blocks(text);
    return static_cast<int>(std::count(blocks.begin(), blocks.end(), block));
}

// One file of many appends, written and not yet closed: closing makes it
// durable, and a new file takes its name only then.
struct OpenAppend {
    dos::FileHandle out;    // null when every block was there already
    std::string path, tmp;  // tmp: a new file, written under this name first
    std::vector<Appended> results;
};

// The appends of one file of the host directory `dir`, under the
// directory's lock: its name found once (every later call takes the host
// path, which no lookup changes), the file read once, and what is new
// written in one go, not yet closed. DONE when all of it is written (or
// every block was there already).
[[gnu::cold]] Appended start_appends(const std::string& dir, const std::vector<const NoteAppend*>& appends,
                                     OpenAppend& open) {
    const core::NoteName& name = appends.front()->name;
    open.results.assign(appends.size(), Appended::DONE);
    const std::string file = core::note_file_name(name);
    const std::optional<std::string> found = dos::host_entry(dir, file);
    open.path = found.value_or(in_dir(dir, file));
    std::size_t looked_for = 0;  // the blocks to find, and as much again of the file's end
    for (const NoteAppend* a : appends) looked_for += a->copies > 0 ? a->block.size() : 0;
    const bool keep = looked_for > 0;
    OldFile old = found ? read_old_file(open.path, keep ? IfThere::KEEP : IfThere::APPEND, NOTE_READ_MAX + looked_for)
                        : OldFile{};
    if (!old.read) return Appended::NOT_OPENED;
    // The file as each append finds it: the old text as a reader takes it,
    // then the blocks added before.
    std::string &text = old.bytes, &tail = old.tail;
    std::string& end = tail.empty() ? text : tail;
    if (!end.empty() && end.back() == CTRL_Z) end.pop_back();
    if (!end.empty() && end.back() != '\n') end += LINE_END;
    std::string added;
    for (std::size_t i = 0; i < appends.size(); ++i) {
        const NoteAppend& a = *appends[i];
        const bool there = a.copies == 1  ? holds_at_line_start(text, a.block) || holds_at_line_start(tail, a.block)
                           : a.copies > 1 ? copies_of(text, a.block) + copies_of(tail, a.block) >= a.copies
                                          : false;
        if (there) {
            open.results[i] = Appended::THERE_ALREADY;
            continue;
        }
        added += a.block;
        if (keep) end += a.block;
    }
    if (added.empty()) return Appended::DONE;
    bool ok;
    if (!found) {
        // Spelt as the program writes it: a leftover of a killed write is
        // cleared away.
        open.tmp = in_dir(dir, temporary_name(name));
        dos::remove_file(open.tmp);  // were it a link, writing would go through it
        open.out = dos::open_file(open.tmp, dos::Mode::WRITE, dos::Content::BINARY);
        if (!open.out) return Appended::NOT_OPENED;
        ok = dos::write_bytes(*open.out, added.data(), added.size());
    } else {
        open.out = dos::open_file(open.path, dos::Mode::APPEND,
                                  old.last != CTRL_Z ? dos::Content::BINARY : dos::Content::TEXT);
        if (!open.out) return Appended::NOT_OPENED;
        ok = write_after(*open.out, old, added);
    }
    if (ok && dos::write_out(*open.out)) return Appended::DONE;
    // A failed append is put back as it was; a new file's bytes go.
    dos::discard_file(std::move(open.out));
    if (!open.tmp.empty()) dos::remove_file(open.tmp);
    return Appended::NOT_WRITTEN;
}

// The file made durable, and a new one put in its place.
[[gnu::cold]] Appended finish_appends(OpenAppend& open) {
    if (!open.out) return Appended::DONE;
    // Closing a failed append puts the file back as it was before.
    const bool ok = dos::close_file(std::move(open.out));
    if (open.tmp.empty()) return ok ? Appended::DONE : Appended::NOT_WRITTEN;
    if (!ok || dos::rename_file(open.tmp, open.path) != 0) {
        dos::remove_file(open.tmp);
        return Appended::NOT_WRITTEN;
    }
    return Appended::DONE;
}

void drop_appends(OpenAppend& open) {
    dos::discard_file(std::move(open.out));
    if (!open.tmp.empty()) dos::remove_file(open.tmp);
}

// How many files are written before they are closed.
constexpr std::size_t FILES_OPEN_MAX = 128;

}  // namespace

NoteStore note_store(const core::State& state) { return {state.base_dir}; }

std::string note_path(const NoteStore& store, const core::NoteName& name) {
    return store.dir + core::note_file_name(name);
}

bool indexed_note_name(std::string_view name) {
    core::NoteName n;
    return core::parse_note_name(name, n) && taken_by_index(n);
}

void sort_index(NoteIndex& index, const std::function<void(const core::NoteName&)>& compared) {
    std::stable_sort(index.begin(), index.end(), [&compared](const core::NoteName& a, const core::NoteName& b) {
        if (compared) compared(a);
        return core::note_before(a, b);
    });
}

std::optional<NoteIndex> list_notes_of(const NoteStore& store, std::string_view category, NoteCount count,
                                       const FoundFile& found, NoteOrder order) {
    if (!dir_there(store)) return std::nullopt;
    NoteIndex index;
    // The code becomes part of the pattern: anything but "**" or two letters
    // could reach outside the note directory.
    if (category != core::ALL_CATEGORIES && !core::is_category_code(category)) return index;
    each_found(store, std::string(category) + std::string(NOTE_PATTERN), [&](const std::string& name) {
        core::NoteName n;
        const bool parsed = core::parse_note_name(name, n);
        if (found) found(parsed ? &n : nullptr);
        if (parsed && taken_by_index(n)) index.push_back(n);
        return count == NoteCount::EVERY || index.size() < NOTE_INDEX_MAX;
    });
    if (order == NoteOrder::INDEX) sort_index(index);
    return index;
}

// ---------------------------------------------------------------- reading

NoteReader open_note_reader(const NoteStore& store, const core::NoteName& name, NoteRead how) {
    NoteReader reader;
    reader.file = dos::open_file(note_path(store, name), dos::Mode::READ,
                                 how == NoteRead::BYTES ? dos::Content::BINARY : dos::Content::TEXT);
    reader.how = how;
    return reader;
}

NoteReader open_note_reader(const core::State& state, const core::NoteName& name, NoteRead how) {
    return open_note_reader(note_store(state), name, how);
}

std::optional<NoteBytes> read_note_bytes(const NoteStore& store, const core::NoteName& name) {
    NoteReader note = open_note_reader(store, name, NoteRead::BYTES);
    if (!note.file) return std::nullopt;
    NoteBytes out;
    std::string piece;
    // Never a piece past the bound.
    while (note.next(piece, std::min(CHUNK, NOTE_READ_MAX - std::min(note.taken, NOTE_READ_MAX)) + 1))
        out.bytes += piece;
    out.cut = note.cut;
    if (!dos::close_file(std::move(note.file))) return std::nullopt;
    return out;
}

bool NoteReader::next(std::string& piece, std::size_t max_chars) {
    if (!file || ended) return false;
    if (taken >= NOTE_READ_MAX) {
        // The part past the bound is not read; whether there is one is.
        ended = true;
        cut = !dos::at_end(*file);
        return false;
    }
    if (!dos::read_line(*file, piece, max_chars)) {
        ended = true;
        return false;
    }
    if (how == NoteRead::SHOWN) std::replace(piece.begin(), piece.end(), '\0', ' ');
    taken += piece.size();
    return true;
}

// ---------------------------------------------------------------- appending

Appended append_block(const NoteStore& store, const core::NoteName& name, std::string_view block, IfThere if_there,
                      int wait_ms) {
    Appended result = Appended::NOT_OPENED;
    append_blocks(
        store, {{name, std::string(block), if_there == IfThere::KEEP ? 1 : 0}},
        [&result](const NoteAppend&, Appended r) { result = r; }, wait_ms);
    return result;
}

[[gnu::cold]] bool append_blocks(const NoteStore& store, const std::vector<NoteAppend>& appends, const AppendTold& told,
                                 int wait_ms) {
    if (appends.empty()) return true;
    // The files in the order first named, each with its appends in order.
    std::vector<std::vector<const NoteAppend*>> files;
    std::map<std::string, std::size_t> file_of;
    for (const NoteAppend& a : appends) {
        const auto [at, added] = file_of.try_emplace(core::note_file_name(a.name), files.size());
        if (added) files.emplace_back();
        files[at->second].push_back(&a);
    }
    // The look at each file and the append it decides happen under one
    // lock: another program's import sees all of this one's or none. The
    // files are written first and closed after, so that the disk takes
    // them in one go.
    const auto lock = dos::lock_directory(store.dir, wait_ms);
    const std::optional<std::string> dir = lock ? dos::host_path(store.dir) : std::nullopt;  // found once for all
    const auto tell = [&told](const std::vector<const NoteAppend*>& file, Appended done,
                              const std::vector<Appended>& results, int error) {
        for (std::size_t i = 0; i < file.size(); ++i) {
            errno = error;
            told(*file[i], done != Appended::DONE || results.empty() ? done : results[i]);
        }
    };
    for (std::size_t first = 0; first < files.size(); first += FILES_OPEN_MAX) {
        const std::size_t end = std::min(files.size(), first + FILES_OPEN_MAX);
        std::vector<OpenAppend> open(end - first);
        std::size_t started = first;
        Appended failed = Appended::DONE;
        int error = 0;
        for (; started < end; ++started) {
            failed = dir ? start_appends(*dir, files[started], open[started - first]) : Appended::NOT_OPENED;
            error = errno;
            if (failed != Appended::DONE) break;
        }
        // On the disk together, then closed and named in order.
        std::vector<dos::File*> written;
        for (std::size_t f = first; f < started; ++f)
            if (open[f - first].out) written.push_back(open[f - first].out.get());
        const std::vector<int> errors = dos::sync_files(written);
        for (std::size_t f = first, w = 0; f < started; ++f) {
            OpenAppend& o = open[f - first];
            const int sync_error = o.out ? errors[w++] : 0;
            Appended done = finish_appends(o);
            if (done != Appended::DONE && sync_error != 0) errno = sync_error;
            tell(files[f], done, o.results, errno);
            if (done != Appended::DONE) {
                for (std::size_t later = f + 1; later < started; ++later) drop_appends(open[later - first]);
                return false;
            }
        }
        if (failed != Appended::DONE) {
            tell(files[started], failed, {}, error);
            return false;
        }
    }
    return true;
}

Appended append_note(const NoteStore& store, const core::NoteName& name, const std::vector<std::string>& lines,
                     int wait_ms) {
    return append_block(store, name, note_block(lines), IfThere::APPEND, wait_ms);
}

// ---------------------------------------------------------------- replacing

int replace_note_file(const NoteStore& store, const core::NoteName& name, std::string_view bytes,
                      const std::function<void()>& before_rename) {
    const auto lock = dos::lock_directory(store.dir);
    if (!lock) return -1;
    if (bytes.empty()) return remove_note(store, name) ? 0 : -1;
    // Written beside the note and renamed into its place: a program killed
    // half-way leaves the old file or the new one whole, never an empty or
    // half note, only a temporary file that no listing takes and the next
    // write clears away.
    return dos::replace_file(note_path(store, name), temporary_path(store, name), {bytes}, before_rename) ? 0 : -1;
}

Changed change_note_file(const NoteStore& store, const core::NoteName& name, const NoteChange& change, int wait_ms) {
    const auto lock = dos::lock_directory(store.dir, wait_ms);
    if (!lock) return Changed::NOT_READ;
    const std::string path = note_path(store, name);
    std::optional<std::string> old;
    if (dos::name_exists(path)) {
        std::optional<NoteBytes> read = read_note_bytes(store, name);
        if (!read || read->cut) return Changed::NOT_READ;
        old = std::move(read->bytes);
    }
    const std::optional<std::string> bytes = change(old);
    if (!bytes || bytes == old) return Changed::LEFT_AS_IT_IS;
    if (bytes->empty()) return remove_note(store, name) ? Changed::DONE : Changed::NOT_WRITTEN;
    return dos::replace_file(path, temporary_path(store, name), {*bytes}) ? Changed::DONE : Changed::NOT_WRITTEN;
}

// ---------------------------------------------------------------- removing

bool remove_note(const NoteStore& store, const core::NoteName& name) {
    const std::string path = note_path(store, name);
    dos::remove_every_spelling(path);
    return !dos::name_exists(path);
}

std::optional<int> remove_category_notes(const NoteStore& store, std::string_view code) {
    if (!dir_there(store)) return std::nullopt;
    int removed = 0;
    if (!core::is_category_code(code)) return removed;
    each_found(store, std::string(code) + std::string(NOTE_PATTERN), [&](const std::string& name) {
        // Only names that are plainly notes of this code go.
        core::NoteName n;
        if (core::parse_note_name(name, n) && n.date.month <= 12 && n.date.day <= 31 && n.priority <= 5 &&
            dos::remove_every_spelling(store.dir + name) > 0)
            ++removed;
        return true;
    });
    return removed;
}

namespace {

// The last name of a host path as DOS would take it: trailing dots and
// blanks dropped, in capitals.
std::string dos_spelling(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return dos::upper_case(name);
}

// Whether the path names, in the note directory itself, a name the
// program keeps (or would keep) its data under, whether or not it exists.
bool has_own_name(const NoteStore& store, std::string_view dos_path) {
    const auto host = dos::host_path(dos_path);
    if (!host) return false;
    const std::size_t slash = host->rfind('/');
    if (slash == std::string::npos) return false;
    const std::string parent = slash == 0 ? "/" : host->substr(0, slash);
    const auto dir_id = dos::file_id(store.dir);
    if (!dir_id || dos::file_id(parent) != dir_id) return false;
    const std::string name = dos_spelling(std::string_view(*host).substr(slash + 1));
    // Every name the note listings look at: an extension that begins with NT.
    const std::size_t dot = name.rfind('.');
    return (dot != std::string::npos && name.compare(dot + 1, 2, "NT") == 0) ||
           std::any_of(std::begin(OTHER_OWN_FILES), std::end(OTHER_OWN_FILES),
                       [&](std::string_view own) { return dos_spelling(own) == name; });
}

}  // namespace

bool is_own_file(const NoteStore& store, std::string_view dos_path) {
    if (has_own_name(store, dos_path)) return true;
    const auto id = dos::file_id(dos_path);
    if (!id) return false;
    const auto among = [&](std::string_view pattern) {
        const std::vector<dos::FileId> own = dos::file_ids(store.dir + std::string(pattern));
        return std::find(own.begin(), own.end(), *id) != own.end();
    };
    return among(NOTE_PATTERN) || std::any_of(std::begin(OTHER_OWN_FILES), std::end(OTHER_OWN_FILES), among);
}

}  // namespace notes
