// DOS services on Linux: drive letters mapped to host directories, DOS
// paths, directory search over 8.3 names, DOS text files, the printer and
// null devices, the environment, child programs, the serial port, calendar
// dates and the clock. Nothing here knows of reminders.
#pragma once

#include <cstddef>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// ---------------------------------------------------------------- letter case
// As DOS names compare: a to z against A to Z, every other byte as it is.
inline char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upper_case(std::string_view text);
bool same_ignoring_case(std::string_view a, std::string_view b);

// ---------------------------------------------------------------- drives
// KIVEL_DRIVE_<L>=/host/dir maps a letter; without a setting C: is $HOME and
// Z: is /; a setting with an empty value removes the letter. init() reads
// the environment and takes the drive and directory of the working
// directory as current (the drive with the longest root holding it).
void init();
void set_drive_root(int drive, std::optional<std::string> host_dir);  // tests; nullopt removes
std::optional<std::string> drive_root(int drive);
int get_drive();              // current drive, 0 = A
int select_drive(int drive);  // 0, or -1 when it does not exist (current kept)
// Current directory of a drive (-1: the current one), without drive and
// without leading backslash, components joined with "\" ("" at the root).
std::string get_dir(int drive = -1);
int change_dir(std::string_view path);  // DOS chdir: may name a drive; 0 or -1
// A relative name typed by the user ("rel.txt", "sub\rel.txt": no drive, no
// leading separator, not the host's) as the place it names in the folder
// the program was started in: a DOS path on the drive that held that
// folder, its directory then ("Z:\tmp\work\rel.txt"), or where no drive
// held it a host path in the folder itself. Any other name, and every name
// before init(), comes back unchanged.
std::string in_start_folder(std::string_view name);

// A path that begins with "/", "~/" (the home directory) or "~user/" (that
// user's home) is the host's: typed at a prompt it names that host file as
// typed, long names, blanks and capitals kept ("~name/" with a name the
// system does not know stays a DOS path). Every call below that takes a
// DOS path takes one too.
bool is_host_path(std::string_view path);
std::optional<std::string> typed_host_path(std::string_view path);  // nullopt: not one
// A host directory ("/srv/notes", "~/notes") as the DOS path of the drive
// whose root holds it, the longest root ("Z:\srv\notes"); nullopt when no
// drive holds it or a name has a backslash.
std::optional<std::string> dos_path_of(std::string_view host_dir);

// Why a host directory cannot hold the notes, as an errno (ENOENT,
// ENOTDIR, EACCES, EROFS ...); for a missing one that its parent may not
// receive, the parent's reason. 0 when nothing is wrong with it.
int host_dir_error(const std::string& host_dir);

// A DOS path resolved to a host path. Each component is looked up exactly,
// then ignoring case; a component not found is taken as given (a new
// file). ".." stops at the drive root. nullopt: unknown drive, too long, or
// a directory on the way is missing.
std::optional<std::string> host_path(std::string_view dos_path);
// A name in a host directory found as the last name of a DOS path is
// (exactly, then ignoring case), for a loop over many names of one
// directory that has found the directory once: its host path, nullopt when
// the directory holds that name in no case.
std::optional<std::string> host_entry(const std::string& host_dir, std::string_view name);
bool file_exists(std::string_view dos_path);  // a regular file
bool dir_exists(std::string_view dos_path);
bool name_exists(std::string_view dos_path);  // anything by that name: a file, a directory, ...
// One directory, its parent existing; 0 or -1. permissions as mkdir(2)
// takes them (the umask still applies).
int make_dir(std::string_view dos_path, unsigned permissions = 0777);
int remove_file(std::string_view dos_path);  // 0 or -1
// Every host file the DOS name stands for (names differing only in case are
// one DOS file) removed; the number that went.
int remove_every_spelling(std::string_view dos_path);
int rename_file(std::string_view from, std::string_view to);  // 0 or -1, replaces `to`
// The permission bits and the owner of the file `from` given to the file
// `to`, as a file written anew in another's place keeps them; 0 or -1. An
// owner this process may not give is left as it is.
int copy_mode_and_owner(std::string_view from, std::string_view to);
// The file at dos_path replaced whole: `parts` written one after the other
// to `tmp` beside it (a leftover tmp goes first: were it a link, writing
// would go through it), made durable, given the old file's mode and owner,
// then renamed into its place, `before_rename` run just before. false with
// tmp removed when any step fails: the old file stays as it was.
bool replace_file(std::string_view dos_path, std::string_view tmp, const std::vector<std::string_view>& parts,
                  const std::function<void()>& before_rename = {});

// Whether the directories read are watched (inotify), so that the names
// they hold are known again without a read: on at first. The screen
// program reads its directories again and again and keeps it on; a command
// that reads once and ends turns it off, as a watch holds up the end of
// its process for some milliseconds (the kernel's grace period).
void watch_directories(bool on);

// ---------------------------------------------------------------- host folders
// Folders named as the host names them (relative to the working folder),
// for what other programs share with this one: long names, any case.
struct HostEntry {
    std::string name;
    uint64_t size = 0;
    int64_t mtime_ns = 0;  // the last change, in nanoseconds since 1970
    bool regular = false;
};
// Every entry but "." and "..", links followed, in name order; nullopt
// (errno) when it is no folder that can be read.
std::optional<std::vector<HostEntry>> list_host_dir(std::string_view host_dir);
bool host_dir_readable(std::string_view host_dir);              // false (errno set): no folder to be read
std::optional<HostEntry> file_stat(std::string_view dos_path);  // a DOS path's file; nullopt: none
// A regular file's bytes, at most max_bytes (too_big past them); nullopt (errno) otherwise.
std::optional<std::string> read_host_file(std::string_view host_path, std::size_t max_bytes, bool& too_big);
// The file `name` of the folder written as `name`.tmp, flushed to the disk
// and renamed over it (its mode kept), so that it is the old or the new one
// whole; 0 or -1.
int write_host_file(std::string_view host_dir, std::string_view name, std::string_view bytes);
int remove_host_file(std::string_view host_path);                            // 0 (also when it was not there) or -1
std::optional<std::string> real_host_path(std::string_view host_path);       // links and ".." resolved
int make_host_dirs(std::string_view host_dir, unsigned permissions = 0700);  // with its parents; 0 or -1

// ---------------------------------------------------------------- directory search
// DOS wildcards over 8.3 names: "*" fills the rest of the name or extension,
// "?" matches one character (or none at the end). Only regular files with
// valid 8.3 names are seen; names come back in capitals, in name order.
struct FindState {
    std::vector<std::string> names;
    std::size_t next = 0;
};
// 0 with the first name in `name`, -1 when nothing matches (or the directory is missing).
int find_first(std::string_view dos_pattern, FindState& state, std::string& name);
int find_next(FindState& state, std::string& name);

// The host file behind a name (links followed): one file however it is
// spelt or linked.
struct FileId {
    uint64_t device = 0, inode = 0;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> file_id(std::string_view dos_path);  // nullopt: nothing there
// The files a directory search for the pattern finds, every spelling of a name.
std::vector<FileId> file_ids(std::string_view dos_pattern);

// ---------------------------------------------------------------- files
// Text mode writes "\n" as CR LF and reads CR LF or LF as "\n", stopping at
// ^Z. Binary mode passes bytes unchanged. "PRN" and "LPT1" (any directory or
// extension, any case) are a pipe into the printer command, KIVEL_PRINTER if
// set, else lp or lpr on PATH; "NUL" is the null device.
enum class Mode { READ, WRITE, APPEND };
enum class Content { TEXT, BINARY };
struct File;
struct FileCloser {
    void operator()(File* f) const;
};
using FileHandle = std::unique_ptr<File, FileCloser>;

// nullptr when the file cannot be opened (errno says why); a directory is
// never opened. WRITE creates or empties, APPEND creates when missing. An
// APPEND whose writes fail leaves the file exactly as it was (one it
// created is removed); text APPEND onto a file ending in ^Z drops that
// marker so the new text is readable.
// A handle dropped without close_file is closed without a result.
FileHandle open_file(std::string_view dos_path, Mode mode, Content content = Content::TEXT);
// The same for a path of the host, as a Linux command line gives it
// (relative to the working directory); no drive, no device names.
FileHandle open_host_file(std::string_view host_path, Mode mode, Content content = Content::TEXT);
// A host path that can be read more than once: a regular file's as it is;
// a stream's (a pipe, /dev/stdin) copied whole, at most max_bytes, into an
// unnamed temporary file kept open for the run. nullopt with errno's reason
// in error when it cannot be (EFBIG past the bound).
std::optional<std::string> readable_again(std::string_view host_path, std::size_t max_bytes, int& error);
// Reads like fgets: up to max_chars - 1 characters, or through the next
// "\n" (kept). false at the end of the file (nothing read).
bool read_line(File& file, std::string& line, std::size_t max_chars);
// The next line as read_line would read it, when it lies wholly among the
// bytes read ahead and ends in "\n" (text mode: or CR LF) with no ^Z before
// it: its text without the line end, valid until the file is read again.
// nullopt, with nothing read, otherwise: read_line reads it then. Every
// line of a long list is read through here.
std::optional<std::string_view> read_line_in_place(File& file, std::size_t max_chars);
std::size_t read_bytes(File& file, void* data, std::size_t size);
bool write_text(File& file, std::string_view text);  // false on a write error
bool write_bytes(File& file, const void* data, std::size_t size);
// Flushes and closes; false when anything written failed to reach the file
// (or a printer command failed).
bool close_file(FileHandle file);
// What was written so far handed to the system now, as close_file would
// hand it, without waiting for the disk: files written one after another
// and closed after reach the disk together, not one wait each. false on a
// write error.
bool write_out(File& file);
// Files written and not yet closed made durable together: their fsyncs at
// once, which the disk takes in one go where one after another would each
// wait for it. For each, 0 when it is on the disk, else the errno of why
// not; one that is not stays failed, so that closing it reports it and
// puts an append back.
std::vector<int> sync_files(const std::vector<File*>& files);
// A file whose writes are not to stand closed: an append is put back as
// it was (a file it created goes), as after a failed one.
void discard_file(FileHandle file);
bool at_end(File& file);
// The last byte of a regular file, wherever it is read; nullopt for an
// empty file or one that cannot tell.
std::optional<char> last_byte(const File& file);
// The size of a regular file as it is now; nullopt for anything else.
std::optional<uint64_t> file_length(const File& file);
// A printer command is waited for (for room in its pipe, or for its end
// once the file is closed) at most PRINTER_WAIT_MS without progress; then
// the print fails and the command is ended with whatever it started. The
// hook is called about ten times a second meanwhile; false gives up at once.
constexpr int PRINTER_WAIT_MS = 5000;
using WaitHook = std::function<bool()>;
void set_wait_hook(File& file, WaitHook hook);

// ---------------------------------------------------------------- locks
// Programs sharing a note directory take turns through locks the host keeps
// (flock; released when the handle goes, or the program ends). A lock on a
// directory guards the read-modify-write of a file in it that is replaced
// as a whole; an APPEND file is locked by open_file itself until it is
// closed, so appends from two programs never mix. Waits are bounded: after
// LOCK_WAIT_MS the lock is not had (errno EWOULDBLOCK). On a file system
// without locks nothing is guarded.
constexpr int LOCK_WAIT_MS = 5000;
struct Lock;
struct LockReleaser {
    void operator()(Lock* lock) const;
};
using LockHandle = std::unique_ptr<Lock, LockReleaser>;
LockHandle lock_directory(std::string_view dos_dir, int wait_ms = LOCK_WAIT_MS);  // nullptr: not had
// The same for a folder of the host named as the host names it.
LockHandle lock_host_dir(std::string_view host_dir, int wait_ms = LOCK_WAIT_MS);
// The process that holds a directory's lock, as far as the system tells
// (/proc/locks): its id, and its name when that can be read.
struct LockHolder {
    int pid = 0;
    std::string name;
};
std::optional<LockHolder> lock_holder(std::string_view dos_dir);
// Where the next byte read comes from in a file opened for reading, and a
// return there (false when the file cannot seek): a long list read once
// can be read again where it is needed without being kept.
uint64_t read_position(const File& file);
bool seek_to(File& file, uint64_t position);
bool can_seek(const File& file);
// A long text file searched for a few lines: moves the read position on to
// the start of the first line (the one it is in, or a later one) where
// find reports a place, false (at the end) when none does. find is given
// the unread bytes of a stretch of the file and returns the offset of the
// first place wholly inside them, or npos; a place is at most span bytes
// and holds no "\n". Text mode stops at ^Z. The lines passed over are never
// copied out; a file that cannot seek is not skipped in (true at once).
using PlaceFinder = std::function<std::size_t(std::string_view)>;
bool skip_to_line_with(File& file, const PlaceFinder& find, std::size_t span);

// ---------------------------------------------------------------- environment and programs
std::optional<std::string> get_env(std::string_view name);
std::vector<std::string> environment();  // "NAME=value" strings, in order
// A program name without a directory is looked up on PATH, exactly, then
// ignoring case; a DOS path is translated through the drives; a host path
// is taken as it is (or else ignoring case). nullopt when not found.
std::optional<std::string> find_program(std::string_view program);
// The command interpreter: COMSPEC when set, else SHELL, else /bin/sh.
std::string command_interpreter();
// True for an interpreter that takes DOS switches ("/C"): its file name,
// case ignored, is COMMAND or CMD or ends in .COM, .EXE or .BAT. Any other
// is taken as a POSIX shell, which runs a script given as its first argument.
bool dos_style_interpreter(std::string_view interpreter);
// A script for an interpreter: found as find_program finds a program, but a
// readable regular file will do (a script need not be executable).
std::optional<std::string> find_script(std::string_view script);
// Runs a program with an argument vector (argv[0] included) and waits. No
// shell is involved. env, when given, is the child's whole environment.
// Result: the exit status, 128 + signal when killed, -1 when it could not
// be started (errno says why). A program without "/" is looked up as
// find_program does.
int run_program(const std::string& program, const std::vector<std::string>& argv,
                const std::vector<std::string>* env = nullptr);

// The command interpreter for the user to type at, with the argument
// vector argv0 and that environment. bash, zsh and an sh that reads $ENV
// (dash and its kind) run the user's own start-up files and then take
// "EXIT" as "exit", as a DOS prompt does; any other runs as it is. Result
// as run_program's.
int run_shell(const std::string& interpreter, const std::string& argv0, std::vector<std::string> environment);

// ---------------------------------------------------------------- serial port
// Port index 0 is COM1: the device KIVEL_COM1, default /dev/ttyS0. Opening
// never blocks; each byte waits at most a bounded time.
// 0 when the byte was sent, else non-zero: 1 the port could not be opened,
// 2 it stayed busy for about 2 s, 3 the device failed.
int serial_send(int port_index, uint8_t byte);
void serial_close_all();

// ---------------------------------------------------------------- ending by a signal
// A signal handler that is to end the program calls request_stop; from then
// on a call of this layer that a signal interrupts gives up instead of
// retrying (it fails as a failed read or write does), so the program gets
// back to where it can end cleanly. Safe to call from a signal handler.
void request_stop(int sig);

// ---------------------------------------------------------------- dates and the clock
// A day of the Gregorian calendar, the year with its century. Dates order
// by year, then month, then day.
struct Date {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    friend auto operator<=>(const Date&, const Date&) = default;
};
int month_length(int year, int month);  // 0 for a month outside 1..12
// 0 = Sunday, for any year; -1 when the month is outside 1..12 or the day
// outside 1..31.
int weekday(const Date& date);
std::string_view weekday_name(int weekday);  // "Sunday" .. "Saturday", "" outside 0..6
// n days on (a negative n counts as 0). A date that is not a real one is
// first brought into range, so the result always is one; the years end at
// 9999.
Date add_days(Date date, int n);

struct DateTime {
    Date date;  // the year as the clock gives it
    int hour, minute, second;
};
DateTime get_date_time();                          // local time, or the date set by a test
void set_test_date(int year, int month, int day);  // tests only
void clear_test_date();

}  // namespace dos
