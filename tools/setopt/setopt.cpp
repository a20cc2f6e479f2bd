// setopt: installs parameters into a copy of the KIVEL program by patching
// its parameter block, and shows the parameters of a copy.
//
//   setopt IN OUT [options]   copy IN to OUT with the fields changed
//   setopt --show FILE        print every field of FILE's block
//   setopt --help, --version
//
// It is installed as kivel-setopt; the program's own messages call it SETOPT.
// Its own messages name it as it was started, like any Unix tool.
//
// IN is never changed. OUT is written through a temporary file and a rename
// and keeps IN's permission bits. Both are streamed: a file is never held
// in memory whole, and the holes of a sparse IN stay holes in OUT.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/param_block.h"
#include "setopt/block_finder.h"

namespace {

using core::ParamBlock;

// The layout of ParamBlock is taken as the layout in the file: the scan, the edits and the
// printout all work from its size and offsetof. Any change to its members, their order or their
// padding moves what is read and patched.
constexpr std::size_t BLOCK_SIZE = sizeof(ParamBlock);
constexpr std::size_t END_MARKER_AT = offsetof(ParamBlock, end_marker);

// The markers are made at run time from shifted letters, so that this
// program's own file never holds them and is never taken for a block.
std::string marker(std::string_view shifted) {
    // Being volatile, the value must be read at run time, so the compiler cannot fold the addition
    // and store the finished marker in this program's own file.
    static volatile int one = 1;
    std::string text(shifted);
    for (char& c : text) c = static_cast<char>(c + one);
    return text;
}
// The marker is built on the first call and kept in a static, so the returned reference stays
// valid until the program ends.
const std::string& start_marker() {
    static const std::string m = marker("PP))))PP");
    return m;
}
const std::string& end_marker() {
    static const std::string m = marker("))PPPP))");
    return m;
}

#ifndef KIVEL_VERSION
// A build that does not define KIVEL_VERSION still compiles, and --version then prints this word.
#define KIVEL_VERSION "unknown"
#endif

// The limits in this text are typed by hand. The ones enforced come from WORD_FIELDS, TEXT_FIELDS
// and colour_edit, so a change there has to be repeated here.
const char* const OPTIONS_HELP =
    "\n"
    "Options (each takes a value, as --name VALUE or --name=VALUE):\n"
    "  --note-dir DIR          note directory, e.g. 'C:\\KIVEL\\' (at most 31 characters);\n"
    "                          also marks the copy as configured\n"
    "  --configured 0|1        the configured word by itself\n"
    "  --editor PATH           editor program (at most 31 characters)\n"
    "  --editor-before TEXT    editor parameters before the file name (at most 31)\n"
    "  --editor-after TEXT     editor parameters after the file name (at most 31)\n"
    "  --auto-delete 0|1       delete notes dated before today at exit\n"
    "  --exit-confirm 0|1      ask before leaving\n"
    "  --day-before-month 0|1  show and read dates day first\n"
    "  --categories 0|1        offer the Categories menu\n"
    "  --dialling 0|1          dialling installed\n"
    "  --com-port N            serial port for dialling, COM1 = 1 (1 to 99)\n"
    "  --pulse 0|1             pulse dialling instead of tone\n"
    "  --dial-prefix TEXT      text between the dial command and the number (at most 15)\n"
    "  --mouse 0|1             use the mouse\n"
    "  --background N          video attribute of the screen background (0 to 255)\n"
    "  --colour I=NUMBER:VALUE colour pair I (1 to 11): attribute NUMBER (-32768 to\n"
    "                          32767; the program accepts 1 to 64) gets VALUE (0 to 255)\n";

// The usage lines name the tool as it was started (kivel-setopt when installed).
void print_usage(std::FILE* out, const char* name) {
    std::fprintf(out,
                 "usage: %s IN OUT [options]\n"
                 "           copy the program file IN to OUT with parameters changed\n"
                 "       %s --show FILE\n"
                 "           print the parameters of FILE\n"
                 "       %s --help | --version\n",
                 name, name, name);
    std::fputs(OPTIONS_HELP, out);
}

// The code becomes the exit status: 2 for a wrong command line, 1 for trouble with a file.
// Functions that return optional<Failure> return it empty on success.
struct Failure {
    int code;
    std::string message;
};

// Stores the low byte first whatever the byte order of the host: 300 is 0x012C and becomes 2C 01,
// and -2 becomes FE FF. The offset is not checked, so both bytes must lie inside the block.
void put_word(std::vector<char>& block, std::size_t offset, int value) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
    block[offset] = static_cast<char>(v & 0xff);
    block[offset + 1] = static_cast<char>(v >> 8);
}

int get_word(const std::vector<char>& block, std::size_t offset) {
    // The unsigned casts matter where char is signed: a byte such as 0x80 would otherwise widen to
    // a negative int and spoil the other half of the word. The last cast brings the sign back, so
    // FE FF reads as -2.
    const auto lo = static_cast<uint8_t>(block[offset]);
    const auto hi = static_cast<uint8_t>(block[offset + 1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// Accepts a decimal number only if it fills the whole text and lies from low to high, both
// included. from_chars skips no spaces and takes no plus sign, so " 5" and "+5" are refused.
std::optional<long> parse_number(std::string_view text, long low, long high) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // For "12x" the parse succeeds but stops before end, so the ptr test is what refuses it. A
    // number too large for long is reported through ec.
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// One change to the block, checked before anything is written.
using Edit = std::function<void(std::vector<char>&)>;

// Both limits are inclusive and are checked only when an option sets the field. Showing a file
// prints whatever word it holds, even one out of range.
struct WordField {
    const char* name;
    std::size_t offset;
    long low, high;
};
// The width counts the terminating zero, so the longest text that fits is width - 1 characters.
struct TextField {
    const char* name;
    std::size_t offset;
    std::size_t width;
};

// This table drives both make_edit and show: a new row becomes an option and a line of the
// printout at once, and the row order is the printing order. The name serves as option name,
// without its dashes, and as label.
const WordField WORD_FIELDS[] = {
    {"configured", offsetof(ParamBlock, configured), 0, 1},
    {"auto-delete", offsetof(ParamBlock, auto_delete), 0, 1},
    {"exit-confirm", offsetof(ParamBlock, exit_confirm), 0, 1},
    {"day-before-month", offsetof(ParamBlock, day_before_month), 0, 1},
    {"categories", offsetof(ParamBlock, categories), 0, 1},
    {"dialling", offsetof(ParamBlock, dialling), 0, 1},
    {"com-port", offsetof(ParamBlock, com_port), 1, 99},
    {"pulse", offsetof(ParamBlock, pulse), 0, 1},
    {"mouse", offsetof(ParamBlock, mouse), 0, 1},
    {"background", offsetof(ParamBlock, background_attr), 0, 255},
};

// Widths are taken from the members themselves, so the length check and the clearing of the field
// follow the struct if an array changes size.
const TextField TEXT_FIELDS[] = {
    {"dial-prefix", offsetof(ParamBlock, dial_prefix), sizeof(ParamBlock::dial_prefix)},
    {"editor", offsetof(ParamBlock, editor_path), sizeof(ParamBlock::editor_path)},
    {"editor-before", offsetof(ParamBlock, editor_before), sizeof(ParamBlock::editor_before)},
    {"editor-after", offsetof(ParamBlock, editor_after), sizeof(ParamBlock::editor_after)},
    {"note-dir", offsetof(ParamBlock, note_dir), sizeof(ParamBlock::note_dir)},
};

// Checks the value now but only queues the change. The edit runs in install, once every option has
// been accepted and the block has been loaded.
std::optional<Failure> word_edit(const WordField& f, std::string_view value, std::vector<Edit>& edits) {
    const auto n = parse_number(value, f.low, f.high);
    if (!n) {
        return Failure{2, "--" + std::string(f.name) + ": '" + std::string(value) + "' is not a number from " +
                              std::to_string(f.low) + " to " + std::to_string(f.high)};
    }
    // The edit captures plain copies, so it depends on neither f nor value when it runs later.
    const std::size_t offset = f.offset;
    const int v = static_cast<int>(*n);
    edits.push_back([offset, v](std::vector<char>& b) { put_word(b, offset, v); });
    return std::nullopt;
}

// A text that is too long is refused, not cut. An empty value is allowed and clears the field.
std::optional<Failure> text_edit(const TextField& f, std::string_view value, std::vector<Edit>& edits) {
    if (value.size() > f.width - 1) {
        return Failure{2, "--" + std::string(f.name) + ": '" + std::string(value) + "' is " +
                              std::to_string(value.size()) + " characters long; at most " +
                              std::to_string(f.width - 1) + " fit"};
    }
    const std::size_t offset = f.offset;
    const std::size_t width = f.width;
    const std::string text(value);
    edits.push_back([offset, width, text](std::vector<char>& b) {
        // The whole field is zeroed first. This ends the new text with a zero byte and leaves no
        // tail of a longer old text behind it.
        std::fill(b.begin() + static_cast<long>(offset), b.begin() + static_cast<long>(offset + width), '\0');
        std::copy(text.begin(), text.end(), b.begin() + static_cast<long>(offset));
    });
    // Setting the note directory also sets the configured word, as a second edit queued right
    // after the first. Edits run in command line order, so a --configured 0 given later still
    // wins, while one given earlier is overwritten.
    if (std::string_view(f.name) == "note-dir")
        edits.push_back([](std::vector<char>& b) { put_word(b, offsetof(ParamBlock, configured), 1); });
    return std::nullopt;
}

// --colour I=NUMBER:VALUE
std::optional<Failure> colour_edit(std::string_view value, std::vector<Edit>& edits) {
    const std::size_t eq = value.find('=');
    // The colon is looked for only after the equals sign. In "3=20:7" eq is 1 and colon is 4, so
    // the parts are "3", the two characters "20" from position 2, and "7". If either sign is
    // missing, the three numbers stay empty and the value is refused below.
    const std::size_t colon = value.find(':', eq == std::string_view::npos ? 0 : eq);
    std::optional<long> index, number, colour;
    if (eq != std::string_view::npos && colon != std::string_view::npos) {
        index = parse_number(value.substr(0, eq), 1, 11);
        number = parse_number(value.substr(eq + 1, colon - eq - 1), -32768, 32767);
        colour = parse_number(value.substr(colon + 1), 0, 255);
    }
    if (!index || !number || !colour) {
        return Failure{2, "--colour: '" + std::string(value) +
                              "' is not I=NUMBER:VALUE with I 1 to 11, NUMBER -32768 to "
                              "32767 and VALUE 0 to 255"};
    }
    // Pairs are numbered from 1 and each entry is a two-byte word, so pair 3 lies 4 bytes into
    // both arrays. The range check on the index keeps this between 0 and 20.
    const std::size_t i = static_cast<std::size_t>(*index - 1) * 2;
    const std::size_t num_at = offsetof(ParamBlock, colour_numbers) + i;
    const std::size_t val_at = offsetof(ParamBlock, colour_values) + i;
    const int n = static_cast<int>(*number);
    const int v = static_cast<int>(*colour);
    edits.push_back([num_at, val_at, n, v](std::vector<char>& b) {
        put_word(b, num_at, n);
        put_word(b, val_at, v);
    });
    return std::nullopt;
}

// Takes the option name without its dashes and queues the matching edit. A repeated option queues
// one edit each time, and the last one decides because the edits run in order.
std::optional<Failure> make_edit(std::string_view name, std::string_view value, std::vector<Edit>& edits) {
    for (const WordField& f : WORD_FIELDS)
        if (name == f.name) return word_edit(f, value, edits);
    for (const TextField& f : TEXT_FIELDS)
        if (name == f.name) return text_edit(f, value, edits);
    if (name == "colour") return colour_edit(value, edits);
    return Failure{2, "unknown option --" + std::string(name)};
}

// No program comes near this size; a larger IN is refused before any of
// it is read.
constexpr std::uint64_t PROGRAM_MAX = std::uint64_t{4} << 30;
// This is the most that one read asks for, and so bounds the memory used for file contents
// whatever the size of IN.
constexpr std::size_t CHUNK = 64 * 1024;

// IN opened for reading: a regular file, checked before the open could
// block (a FIFO waits for a writer) and again on what was opened.
struct Input {
    // A value of -1 means nothing is open, and the destructor then closes nothing. Copying is
    // deleted because two copies would close the same descriptor twice.
    int fd = -1;
    // Filled by fstat from the open descriptor, not from the path. The size, permission bits and
    // file identity used later all come from here.
    struct stat info {};
    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input() {
        if (fd >= 0) ::close(fd);
    }
};

// On failure the descriptor may already be open; it stays in the Input, whose destructor closes
// it.
std::optional<Failure> open_input(const std::string& path, Input& in) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return Failure{1, path + ": " + std::strerror(errno)};
    if (!S_ISREG(before.st_mode)) return Failure{1, path + ": not a regular file"};
    // The path may have come to name something else since the stat. O_NONBLOCK keeps the open of a
    // FIFO from waiting, and O_NOCTTY keeps a terminal from becoming the controlling one.
    // Non-blocking mode is switched off again once the file is known to be regular.
    in.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in.fd < 0) return Failure{1, path + ": " + std::strerror(errno)};
    if (::fstat(in.fd, &in.info) != 0 || !S_ISREG(in.info.st_mode)) return Failure{1, path + ": not a regular file"};
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
    const auto size = static_cast<std::uint64_t>(in.info.st_size);
    if (size > PROGRAM_MAX)
        return Failure{1, path + ": " + std::to_string(size) + " bytes, far larger than any KIVEL program"};
    return std::nullopt;
}

// Calls data(offset, length) for each stretch of the file that may hold
// bytes, in order, and holes(offset, length) for the holes between them (a
// sparse file's holes are never read). A file system that cannot tell
// holes gives the whole file as data.
template <typename Data, typename Holes>
std::optional<Failure> for_each_stretch(const std::string& path, const Input& in, Data data, Holes holes) {
    // The size is the one seen at opening, so bytes added to the file later are not visited. An
    // empty file makes no call to either function.
    const off_t size = in.info.st_size;
    off_t pos = 0;
    while (pos < size) {
        // Take a file of 12288 bytes with data in its first and last 4096. The first pass gives
        // data(0, 4096); the second finds start 8192 and stop 12288, and gives holes(4096, 4096)
        // and then data(8192, 4096). Moving the file position here does no harm, since the
        // contents are read with pread.
        off_t start = ::lseek(in.fd, pos, SEEK_DATA);
        if (start < 0 && errno == ENXIO)
            start = size;  // only a hole is left
        else if (start < 0)
            start = pos;  // holes unknown: all data
        off_t stop = start < size ? ::lseek(in.fd, start, SEEK_HOLE) : size;
        // A failed search for the next hole, or one that ends past the known size, makes the rest
        // of the file a single data stretch.
        if (stop < 0 || stop > size) stop = size;
        if (start > pos) holes(static_cast<std::uint64_t>(pos), static_cast<std::uint64_t>(start - pos));
        if (stop > start) {
            if (auto f = data(static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(stop - start))) return f;
        }
        // Without this check a pass that gained no ground would repeat for ever.
        if (stop <= pos) return Failure{1, path + ": cannot be read"};
        pos = stop;
    }
    return std::nullopt;
}

// Reads length bytes at offset in pieces of at most CHUNK bytes.
template <typename Piece>
std::optional<Failure> read_stretch(const std::string& path, int fd, std::uint64_t offset, std::uint64_t length,
                                    std::vector<char>& buffer, Piece piece) {
    // The buffer belongs to the caller, so one allocation serves all the stretches of a file.
    buffer.resize(CHUNK);
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, CHUNK));
        const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failure{1, path + ": " + std::strerror(errno)};
        // End of file while bytes are still due means that the file became shorter after its size
        // was taken.
        if (n == 0) return Failure{1, path + ": changed while it was read"};
        // A read may return fewer bytes than asked. The piece gets exactly what arrived, and the
        // next read goes on from there. The view points into the buffer and holds only until the
        // next read.
        if (auto f = piece(offset, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return f;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    return std::nullopt;
}

// The offset of the only block in IN, or a failure naming how many there are.
std::variant<std::uint64_t, Failure> find_block(const std::string& path, const Input& in) {
    // The finder works out file offsets by counting what it is given, so data and holes must reach
    // it in file order and without gaps, which is how for_each_stretch calls back.
    setopt::BlockFinder finder(start_marker(), end_marker(), END_MARKER_AT, BLOCK_SIZE);
    std::vector<char> buffer;
    auto failed = for_each_stretch(
        path, in,
        [&](std::uint64_t offset, std::uint64_t length) {
            return read_stretch(path, in.fd, offset, length, buffer, [&](std::uint64_t, std::string_view bytes) {
                finder.feed(bytes);
                // Feeding cannot report a failure, so the empty result just tells read_stretch to
                // go on.
                return std::optional<Failure>();
            });
        },
        [&](std::uint64_t, std::uint64_t length) { finder.skip_zeros(length); });
    if (failed) return *failed;
    if (finder.count() == 1) return finder.first();
    if (finder.count() == 0) return Failure{1, path + ": no KIVEL parameter block found"};
    return Failure{1, path + ": " + std::to_string(finder.count()) + " parameter blocks found; exactly one is needed"};
}

// The finder gives only an offset and keeps no copy of the block, so its bytes are read here a
// second time.
std::optional<Failure> read_block(const std::string& path, const Input& in, std::uint64_t at,
                                  std::vector<char>& block) {
    block.assign(BLOCK_SIZE, '\0');
    std::size_t done = 0;
    while (done < BLOCK_SIZE) {
        const ssize_t n = ::pread(in.fd, block.data() + done, BLOCK_SIZE - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        // An error and an early end of file get the same message, because these bytes were read
        // moments before by the search.
        if (n <= 0) return Failure{1, path + ": changed while it was read"};
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// The only block of IN: where it is and its bytes.
std::optional<Failure> load_block(const std::string& path, const Input& in, std::uint64_t& at,
                                  std::vector<char>& block) {
    auto found = find_block(path, in);
    if (auto* f = std::get_if<Failure>(&found)) return *f;
    at = std::get<std::uint64_t>(found);
    return read_block(path, in, at, block);
}

// Prints a failure under the tool's name; its code is the exit status. A
// wrong command line also points to the help.
int report(const std::string& tool, const Failure& f) {
    std::fprintf(stderr, "%s: %s\n", tool.c_str(), f.message.c_str());
    if (f.code == 2) std::fprintf(stderr, "Try '%s --help' for more information.\n", tool.c_str());
    return f.code;
}

// Goes on after a short write until all is written. A return of 0 counts as failure, since trying
// again might never end. On false the caller reads errno for the reason, so nothing may come
// between.
bool write_all_at(int fd, const char* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// OUT as a copy of IN with the block at `at` replaced, written piece by
// piece through a temporary file and a rename; IN's holes stay holes.
std::optional<Failure> write_copy(const std::string& in_path, const Input& in, const std::string& path,
                                  std::uint64_t at, const std::vector<char>& block) {
    // The temporary file is put in OUT's own directory because rename works only within one file
    // system.
    std::string temp = path + ".setopt-XXXXXX";
    // mkstemp replaces the X letters in place, so it needs a writable array that ends in a zero
    // byte.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        // OUT is written next to itself, so its directory is what failed.
        const std::size_t slash = path.rfind('/');
        // "out" gives ".", "/out" gives "/" and "a/b/out" gives "a/b".
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        return Failure{1, path + ": cannot be written in " + dir + ": " + std::strerror(errno)};
    }
    temp = name.data();
    // For failures while the descriptor is still open. The reason is saved first because close and
    // unlink may change errno.
    auto fail = [&](const std::string& what) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return Failure{1, path + ": " + what + ": " + why};
    };
    std::vector<char> buffer;
    auto failed = for_each_stretch(
        in_path, in,
        [&](std::uint64_t offset, std::uint64_t length) {
            return read_stretch(in_path, in.fd, offset, length, buffer,
                                [&](std::uint64_t piece_at, std::string_view bytes) -> std::optional<Failure> {
                                    // The bytes arrive as a read-only view of the read buffer, so
                                    // the piece is copied before it is patched.
                                    std::string piece(bytes);
                                    // The part of the new block that falls in this piece.
                                    const std::uint64_t from = std::max(piece_at, at);
                                    // The block may straddle two pieces. With at 65500 and a block
                                    // of, say, 200 bytes, the piece from 0 to 65535 takes the
                                    // first 36 bytes and the next piece the other 164. Where piece
                                    // and block do not meet, from is not below to and the loop
                                    // does nothing.
                                    const std::uint64_t to = std::min(piece_at + piece.size(), at + BLOCK_SIZE);
                                    for (std::uint64_t p = from; p < to; ++p)
                                        piece[static_cast<std::size_t>(p - piece_at)] =
                                            block[static_cast<std::size_t>(p - at)];
                                    if (!write_all_at(fd, piece.data(), piece.size(), piece_at))
                                        return Failure{1, path + ": write failed: " + std::strerror(errno)};
                                    return std::nullopt;
                                });
        },
        [](std::uint64_t, std::uint64_t) {});
    // The failure already carries its message, so closing and unlinking can no longer disturb the
    // reason.
    if (failed) {
        ::close(fd);
        ::unlink(temp.c_str());
        return failed;
    }
    // Holes are never written, only passed over, so a file that ends in one would come out short.
    // Setting the length restores it.
    if (::ftruncate(fd, in.info.st_size) != 0) return fail("write failed");  // a trailing hole
    // mkstemp creates the file for its owner alone, so IN's bits must be set explicitly. The mask
    // keeps the set-ID and sticky bits along with the usual nine.
    if (::fchmod(fd, in.info.st_mode & 07777) != 0) return fail("cannot set permissions");
    // The data is forced to disk before the rename, so that a crash cannot leave OUT's name on a
    // file whose contents were never stored.
    if (::fsync(fd) != 0) return fail("write failed");
    // Some file systems report a write error only at close. The fail helper is not used from here
    // on because it would close the descriptor again.
    if (::close(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return Failure{1, path + ": write failed: " + why};
    }
    // Until this call an existing OUT keeps its old contents. The rename swaps the new file in as
    // one step, so no reader of the path finds a half-written copy.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return Failure{1, path + ": cannot replace: " + why};
    }
    return std::nullopt;
}

// Gives the field in quotes up to its first zero byte, reading no further than width.
std::string shown_text(const std::vector<char>& block, std::size_t offset, std::size_t width) {
    std::string text;
    std::size_t i = 0;
    for (; i < width && block[offset + i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(block[offset + i]);
        // Control characters are written as hex, so a tab shows as \x09 and cannot upset the
        // terminal or the one-line format. Bytes from 0x80 up go out unchanged.
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        } else {
            text.push_back(static_cast<char>(c));
        }
    }
    text = "\"" + text + "\"";
    // The loop reaches width only when the field holds no zero byte at all. The setopt edits
    // always leave one, so such a field was not written by text_edit.
    if (i == width) text += " (no terminator)";
    return text;
}

// Reads only, and insists on exactly one block just as install does. The returned value is the
// exit status.
int show(const std::string& tool, const std::string& path) {
    Input in;
    if (auto f = open_input(path, in)) return report(tool, *f);
    std::uint64_t at = 0;
    std::vector<char> block;
    if (auto f = load_block(path, in, at, block)) return report(tool, *f);
    std::printf("block at offset %llu\n", static_cast<unsigned long long>(at));
    for (const WordField& f : WORD_FIELDS) {
        std::printf("%s = %d\n", f.name, get_word(block, f.offset));
    }
    for (int i = 0; i < 11; ++i) {
        const auto k = static_cast<std::size_t>(i) * 2;
        std::printf("colour %d = %d:%d\n", i + 1, get_word(block, offsetof(ParamBlock, colour_numbers) + k),
                    get_word(block, offsetof(ParamBlock, colour_values) + k));
    }
    // These two words have no option that sets them; they are only shown, and install copies them
    // as they are.
    std::printf("reserved-56 = %d\n", get_word(block, offsetof(ParamBlock, reserved1)));
    std::printf("reserved-74 = %d\n", get_word(block, offsetof(ParamBlock, reserved2)));
    for (const TextField& f : TEXT_FIELDS) {
        std::printf("%s = %s\n", f.name, shown_text(block, f.offset, f.width).c_str());
    }
    return 0;
}

// Works in a fixed order: all options are checked before a file is opened, and the block is found
// and edited in memory before the temporary file is made. An error in any of these steps therefore
// leaves OUT untouched.
int install(const std::string& tool, const std::string& in, const std::string& out, int argc, char** argv, int first) {
    std::vector<Edit> edits;
    for (int i = first; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.substr(0, 2) != "--" || arg.size() == 2) {
            return report(tool, Failure{2, "'" + std::string(arg) + "' is not an option"});
        }
        arg.remove_prefix(2);
        std::string_view name = arg;
        std::string_view value;
        // Only the first equals sign splits, so --colour=3=20:7 gives the name "colour" and the
        // value "3=20:7".
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with dashes, so an editor parameter such as --x can be given.
            value = argv[++i];
        } else {
            return report(tool, Failure{2, "--" + std::string(name) + " needs a value"});
        }
        if (auto f = make_edit(name, value, edits)) return report(tool, *f);
    }

    Input input;
    if (auto f = open_input(in, input)) return report(tool, *f);
    struct stat out_info {};
    // Device and inode are compared, not the paths, so another spelling, a symbolic link or a hard
    // link to IN is also caught. If OUT does not exist, stat fails and the check passes.
    if (::stat(out.c_str(), &out_info) == 0 && out_info.st_dev == input.info.st_dev &&
        out_info.st_ino == input.info.st_ino) {
        return report(tool, Failure{1, in + " and " + out + " are the same file; IN is never changed"});
    }
    // OUT is replaced by a rename: that would put a file in place of a
    // device or a pipe, which is never what was meant.
    if (::stat(out.c_str(), &out_info) == 0 && !S_ISREG(out_info.st_mode)) {
        return report(tool, Failure{1, out + " exists and is not a regular file"});
    }
    std::uint64_t at = 0;
    std::vector<char> block;
    if (auto f = load_block(in, input, at, block)) return report(tool, *f);
    // The edits run in command line order on the copy in memory. With no options the block stays
    // as it was and OUT becomes a plain copy.
    for (const Edit& edit : edits) edit(block);
    if (auto f = write_copy(in, input, out, at, block)) return report(tool, *f);
    std::printf("%s: %s written from %s\n", tool.c_str(), out.c_str(), in.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] may be absent or null, because the caller of exec chooses it. The installed name
    // then stands in.
    std::string tool = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    tool.erase(0, tool.rfind('/') + 1);  // no slash: npos + 1 is 0
    if (tool.empty()) tool = "kivel-setopt";
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_usage(stdout, tool.c_str());
        // Output is buffered, so a full disk or closed pipe may show up only at the flush.
        // Checking it here turns lost output into exit status 1.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (KIVEL) %s\n", tool.c_str(), KIVEL_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--show") == 0) {
        if (argc != 3) {
            print_usage(stderr, tool.c_str());
            return 2;
        }
        return show(tool, argv[2]);
    }
    // IN and OUT must come first, so an option in either place gets the usage text. A file whose
    // name really starts with two dashes can be given as ./--name.
    if (argc < 3 || std::string_view(argv[1]).substr(0, 2) == "--" || std::string_view(argv[2]).substr(0, 2) == "--") {
        print_usage(stderr, tool.c_str());
        return 2;
    }
    return install(tool, argv[1], argv[2], argc, argv, 3);
}
