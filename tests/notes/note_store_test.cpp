// The note store: listing, reading within the bound, appending with the
// old file's ending in mind, replacing through a temporary file (also when
// the replace is killed half-way), and removing.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <optional>
#include <set>

#include "common/file_size_limit.h"
#include "notes_fixture.h"

namespace {

// Works on the note store directly, mostly without screen or keys, and reads files back through
// the host's own file system so that the store is not checked by its own reading code.
class StoreTest : public NotesTest {
protected:
    NoteStore store() const { return note_store(s.core); }
    std::string read(const std::string& name) { return test_files::read_file(dir / name); }
    // These are the host's names with their case kept, so a leftover temporary file or a second
    // spelling of a note shows up.
    std::set<std::string> names() {
        std::set<std::string> out;
        for (const auto& f : fs::directory_iterator(dir)) out.insert(f.path().filename().string());
        return out;
    }
    // Every piece the reader gives, joined.
    std::string read_all(const std::string& name, NoteRead how, bool* cut = nullptr) {
        NoteReader reader = open_note_reader(store(), note(name), how);
        std::string all, piece;
        while (reader.next(piece)) all += piece;
        // The flag is taken after the loop because the reader learns that it was cut short while
        // reading.
        if (cut != nullptr) *cut = reader.cut;
        return all;
    }
};

// ---------------------------------------------------------------- listing

TEST_F(StoreTest, ListsInIndexOrderAndEveryOneWhenAsked) {
    for (int m = 4; m >= 1; --m)
        for (int d = 1; d <= 30; ++d) {
            char name[16];
            // Odd days get priority 2 and even days 1. AA010195 is thus an NT2 and comes after
            // AB010195.NT1, which has the same date but the higher priority.
            std::snprintf(name, sizeof name, "AA%02d%02d95.NT%d", m, d, d % 2 + 1);
            write(name, "x\r\n");
        }
    write("AB010195.NT1", "x\r\n");
    const auto every = list_notes_of(store(), "**", NoteCount::EVERY);
    ASSERT_TRUE(every);
    ASSERT_EQ(every->size(), 121u);
    EXPECT_TRUE(std::is_sorted(every->begin(), every->end(), core::note_before));
    EXPECT_EQ(note_file_name(every->front()), "AB010195.NT1");  // by date and priority, not by name
    EXPECT_EQ(note_file_name((*every)[1]), "AA010195.NT2");
    // There are 120 notes in AA, more than the index holds; without NoteCount::EVERY the list
    // stops at NOTE_INDEX_MAX.
    EXPECT_EQ(list_notes_of(store(), "AA")->size(), NOTE_INDEX_MAX);
    EXPECT_EQ(list_notes_of(store(), "AB", NoteCount::EVERY)->size(), 1u);
    EXPECT_TRUE(list_notes_of(store(), "A*")->empty());  // no code: nothing, not everything
    EXPECT_EQ(dos::get_dir(), "");                       // the walk stays where it is
}

// ---------------------------------------------------------------- reading

TEST_F(StoreTest, ReadingEachWay) {
    // The length 15 is given because the text holds a NUL, at which a plain C string would end.
    // "after" is a literal of its own, since its first letters would otherwise be read as part of
    // the hex escape.
    const std::string bytes = std::string("one\r\nt\0o\r\nbare\n", 15) + "...\r\n\x1a" + "after";
    write("AA031694.NT1", bytes);
    struct Case {
        NoteRead how;
        std::string expected;
    };
    // TEXT and SHOWN both turn line ends into LF and stop at the ^Z; they differ in the NUL, which
    // TEXT keeps and SHOWN replaces with a blank.
    const Case cases[] = {
        {NoteRead::TEXT, std::string("one\nt\0o\nbare\n...\n", 17)},
        {NoteRead::SHOWN, "one\nt o\nbare\n...\n"},
        {NoteRead::BYTES, bytes},  // line ends, the marker and what follows it as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        EXPECT_EQ(read_all("AA031694.NT1", c.how), c.expected);
    }
    // A note without a file gives a reader whose file is empty, which callers can test before
    // reading.
    EXPECT_FALSE(open_note_reader(store(), note("AA031794.NT1"), NoteRead::TEXT).file);
}

TEST_F(StoreTest, ReadingStopsAtTheBoundInBytesToo) {
    // A line is 101 bytes. Reading may pass the bound by less than one such line, and what it
    // returns must be an exact beginning of the file.
    const std::string line = std::string(99, 'x') + "\r\n";
    std::string big;
    while (big.size() < NOTE_READ_MAX + 500) big += line;
    write("AA031694.NT1", big);
    bool cut = false;
    const std::string got = read_all("AA031694.NT1", NoteRead::BYTES, &cut);
    EXPECT_TRUE(cut);
    EXPECT_GE(got.size(), NOTE_READ_MAX);
    EXPECT_LT(got.size(), NOTE_READ_MAX + line.size());
    EXPECT_EQ(got, big.substr(0, got.size()));

    // Thirty lines make 3030 bytes, which stays within the bound, so the flag must come back false
    // although the call before set it to true.
    write("AA031794.NT1", big.substr(0, 30 * line.size()));
    EXPECT_EQ(read_all("AA031794.NT1", NoteRead::BYTES, &cut).size(), 30 * line.size());
    EXPECT_FALSE(cut);
}

TEST(NoteBlock, LinesAndBytes) {
    // note_block ends each line with CR LF and adds the closing line of three dots by itself; with
    // AS_GIVEN the caller's lines must already hold it. No lines at all still give a block, just
    // the dots.
    EXPECT_EQ(note_block({"a", "", "b"}), "a\r\n\r\nb\r\n...\r\n");
    EXPECT_EQ(note_block({"a", "..."}, BlockEnd::AS_GIVEN), "a\r\n...\r\n");
    EXPECT_EQ(note_block({}), "...\r\n");
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n...\r\n", {"a", "b"}},
        {"a\nb\n...", {"a", "b"}},                        // LF alone, no break after the dots
        {"a\r\n...\r\nb\r\n...\r\n", {"a", "...", "b"}},  // only the closing line goes
        {"a\r\n\x1aignored\r\n", {"a"}},
        {"", {}},
    };
    // block_lines undoes note_block: it drops the closing dots, accepts LF alone and stops at a
    // ^Z. text_lines, below, keeps the dots as a line like the others.
    for (const Case& c : cases) EXPECT_EQ(block_lines(c.bytes), c.lines) << c.bytes;
    EXPECT_EQ(text_lines("a\r\n...\r\n"), (std::vector<std::string>{"a", "..."}));
}

TEST(NoteBlock, AFileCutIntoItsNotes) {
    using Blocks = std::vector<std::string_view>;
    struct Case {
        std::string bytes;
        Blocks notes;
    };
    // In each case the pieces joined give back the bytes of the file, so cutting a file and
    // writing its pieces again loses nothing. A last note without its dots is still a piece of its
    // own.
    const Case cases[] = {
        {"a\r\n...\r\nb\r\nc\r\n...\r\n", {"a\r\n...\r\n", "b\r\nc\r\n...\r\n"}},
        {"a\n...\nno end", {"a\n...\n", "no end"}},
        {"a\r\n...\r\n\x1a", {"a\r\n...\r\n\x1a"}},  // the marker stays with its note
        // Past a ^Z no reader shows a note: it all stays with the one before.
        {"a\r\n...\r\n\x1a"
         "b\r\n...\r\n",
         {"a\r\n...\r\n\x1a"
          "b\r\n...\r\n"}},
        {"a\r\n...\r\nb\x1a\r\n...\r\nc\r\n...\r\n", {"a\r\n...\r\n", "b\x1a\r\n...\r\nc\r\n...\r\n"}},
        {"a\r\n...\r\n\r\n", {"a\r\n...\r\n\r\n"}},    // so does a blank line
        {"a ...\r\n....\r\n", {"a ...\r\n....\r\n"}},  // only a line of three dots ends a note
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(note_blocks(c.bytes), c.notes) << c.bytes;
}

// ---------------------------------------------------------------- appending

TEST_F(StoreTest, AppendingAfterWhatTheFileEndsIn) {
    struct Case {
        const char* label;
        std::optional<std::string> before;  // nullopt: no file yet
        std::string after;
    };
    // The added block has CR LF line ends whatever the old file uses, and the old bytes keep
    // theirs.
    const std::string added = "new\r\n...\r\n";
    const Case cases[] = {
        {"no file", std::nullopt, added},
        {"a whole note", "old\r\n...\r\n", "old\r\n...\r\n" + added},
        {"no line break at the end", "old\r\n...", "old\r\n...\r\n" + added},
        {"LF line ends", "old\n...\n", "old\n...\n" + added},
        {"a ^Z marker", "old\r\n...\r\n\x1a", "old\r\n...\r\n" + added},
        // Its end looked at where it is, far past what a note may hold.
        {"a long file without a line break", std::string(3 * NOTE_READ_MAX, 'x'),
         std::string(3 * NOTE_READ_MAX, 'x') + "\r\n" + added},
        // As a file with a hole at its end reads.
        {"NUL bytes at the end", std::string("old\r\n\0\0", 7), std::string("old\r\n\0\0\r\n", 9) + added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A file left by the case before would spoil the one that starts without a file.
        fs::remove(dir / "AA031694.NT2");
        if (c.before) write("AA031694.NT2", *c.before);
        EXPECT_EQ(append_note(store(), note("AA031694.NT2"), {"new"}), Appended::DONE);
        EXPECT_EQ(read("AA031694.NT2"), c.after);
        // Read back as lines, the new text must stand on a line of its own; without the line break
        // put in before it, it would run on from the old last line.
        EXPECT_EQ(block_lines(read("AA031694.NT2")).back(), "new");
    }
}

TEST_F(StoreTest, KeepingABlockThatIsThereAlready) {
    const std::string block = note_block({"dentist"});
    struct Case {
        const char* label;
        std::string before;
        Appended result;
    };
    // A block counts as there when it begins at the start of a line. "my dentist" holds the same
    // bytes further in and "dentistry" merely begins alike, so in both cases the block is added.
    const Case cases[] = {
        {"at the start", block + "other\r\n...\r\n", Appended::THERE_ALREADY},
        {"after another note", "other\r\n...\r\n" + block, Appended::THERE_ALREADY},
        {"inside a line", "my " + block, Appended::DONE},
        {"not there", "dentistry\r\n...\r\n", Appended::DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write("AA031694.NT1", c.before);
        EXPECT_EQ(append_block(store(), note("AA031694.NT1"), block, IfThere::KEEP), c.result);
        EXPECT_EQ(read("AA031694.NT1"), c.result == Appended::DONE ? c.before + block : c.before);
    }
    // Without KEEP the same block goes in again.
    write("AA031694.NT1", block);
    EXPECT_EQ(append_block(store(), note("AA031694.NT1"), block), Appended::DONE);
    EXPECT_EQ(read("AA031694.NT1"), block + block);
}

// A file longer than a note may hold is read as far as that, and at its
// end, where what was added past the bound lies: the same appends again
// find their blocks there.
TEST_F(StoreTest, BlocksAddedPastTheBoundAreFoundAgain) {
    // The block "dentist" is 14 bytes long: seven letters, a line break, and the dots with theirs.
    const std::string block = note_block({"dentist"}), other = note_block({"other"});
    const std::string small = note_block({std::string(73, 'x')});  // 80 bytes
    const auto filler = [&](std::size_t size) {                    // notes, about that long
        // Whole notes of 80 bytes are added while they fit, so the result is a multiple of 80 and
        // at most 79 bytes short of the size asked for.
        std::string bytes;
        while (bytes.size() + small.size() <= size) bytes += small;
        return bytes;
    };
    const struct {
        const char* what;
        std::string before;
        std::vector<std::pair<std::string, int>> appends;  // block, copies
    } cases[] = {
        {"crossing the bound", filler(NOTE_READ_MAX - 10), {{block, 1}, {other, 1}}},
        {"far past it", filler(3 * NOTE_READ_MAX), {{block, 1}, {other, 1}}},
        {"its last line unended", filler(3 * NOTE_READ_MAX) + "end", {{block, 1}}},
        {"a twin of a note past it", filler(3 * NOTE_READ_MAX) + block, {{block, 2}}},
        {"a ^Z at its end", filler(3 * NOTE_READ_MAX) + "\x1a", {{block, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("AA031694.NT1", c.before);
        std::vector<NoteAppend> appends;
        // The number of copies is how many the file should hold in the end, not how many to add.
        // For the twin, one is already there and two are wanted, so one more is written.
        for (const auto& [b, copies] : c.appends) appends.push_back({note("AA031694.NT1"), b, copies});
        std::vector<Appended> told;
        const AppendTold tell = [&](const NoteAppend&, Appended r) { told.push_back(r); };
        EXPECT_TRUE(append_blocks(store(), appends, tell));
        EXPECT_EQ(told, std::vector<Appended>(appends.size(), Appended::DONE));
        const std::string after = read("AA031694.NT1");
        told.clear();
        // Running the same appends again must find each block and leave the file byte for byte as
        // it was; otherwise a repeated run would double the notes.
        EXPECT_TRUE(append_blocks(store(), appends, tell));
        EXPECT_EQ(told, std::vector<Appended>(appends.size(), Appended::THERE_ALREADY));
        EXPECT_EQ(read("AA031694.NT1"), after);
    }
}

// Appends written together: each judged against the file as the ones
// before it leave it, the old ending mended once, a file that fails stops
// the files after it.
TEST_F(StoreTest, AppendsWrittenTogether) {
    const std::string a = note_block({"a"}), b = note_block({"b"});
    write("AA031594.NT1", "end");
    write("AA031694.NT1", "old\r\n...\r\n");
    write("AA031794.NT1", "x\r\n...\r\n\x1a");
    // Four of the appends are for one file and are mixed with the others, so the result depends on
    // counting the blocks that earlier entries of the same call have added.
    const std::vector<NoteAppend> appends = {
        {note("AA031694.NT1"), a, 1},  // new
        {note("AA031794.NT1"), a, 0},  // after the marker
        {note("AA031694.NT1"), a, 1},  // there now
        {note("AA031694.NT1"), a, 2},  // once there, wanted twice
        {note("AA031694.NT1"), a, 2},  // twice there now
        {note("AA031894.NT1"), b, 1},  // a new file
        {note("AA031794.NT1"), b, 1},  // after the first block
        {note("AA031594.NT1"), b, 0},  // after a line without its end
    };
    std::vector<std::pair<std::string, Appended>> told;
    EXPECT_TRUE(append_blocks(store(), appends, [&](const NoteAppend& n, Appended r) {
        told.emplace_back(core::note_file_name(n.name), r);
    }));
    // Results come grouped by file, the files in the order in which they are first named and the
    // appends of one file in their given order. Here that is the 16th, 17th, 18th and then the
    // 15th.
    const std::vector<std::pair<std::string, Appended>> expected = {
        {"AA031694.NT1", Appended::DONE}, {"AA031694.NT1", Appended::THERE_ALREADY},
        {"AA031694.NT1", Appended::DONE}, {"AA031694.NT1", Appended::THERE_ALREADY},
        {"AA031794.NT1", Appended::DONE}, {"AA031794.NT1", Appended::DONE},
        {"AA031894.NT1", Appended::DONE}, {"AA031594.NT1", Appended::DONE},
    };
    EXPECT_EQ(told, expected);
    EXPECT_EQ(read("AA031594.NT1"), "end\r\n" + b);
    // Four requests add two blocks: the first puts in one copy and the third raises it to two,
    // while the second and fourth find enough there.
    EXPECT_EQ(read("AA031694.NT1"), "old\r\n...\r\n" + a + a);
    EXPECT_EQ(read("AA031794.NT1"), "x\r\n...\r\n" + a + b);  // the marker goes, once
    EXPECT_EQ(read("AA031894.NT1"), b);

    // The second file cannot be written: the first is, the third is not
    // touched, and nothing after the failure is told.
    fs::create_directory(dir / "AA032094.NT1");
    told.clear();
    EXPECT_FALSE(
        append_blocks(store(), {{note("AA031994.NT1"), a}, {note("AA032094.NT1"), a}, {note("AA032194.NT1"), a}},
                      [&](const NoteAppend& n, Appended r) { told.emplace_back(core::note_file_name(n.name), r); }));
    const std::vector<std::pair<std::string, Appended>> stopped = {{"AA031994.NT1", Appended::DONE},
                                                                   {"AA032094.NT1", Appended::NOT_OPENED}};
    EXPECT_EQ(told, stopped);
    EXPECT_EQ(read("AA031994.NT1"), a);
    EXPECT_FALSE(fs::exists(dir / "AA032194.NT1"));
}

TEST_F(StoreTest, AppendFailuresSayWhichAndChangeNothing) {
    fs::create_directory(dir / "AA031794.NT1");
    EXPECT_EQ(append_note(store(), note("AA031794.NT1"), {"x"}), Appended::NOT_OPENED);
    EXPECT_EQ(append_note(NoteStore{"C:\\NOPE\\"}, note("AA031694.NT1"), {"x"}), Appended::NOT_OPENED);
    write("AA031694.NT1", "old\r\n...\r\n\x1a");
    {
        // The old file has 11 bytes and the new block 47, so a limit of 16 stops the write
        // part-way. What was written must then be cut off again and the ^Z, which the append had
        // overwritten or removed, put back.
        test_files::FileSizeLimit limit(16);
        EXPECT_EQ(append_note(store(), note("AA031694.NT1"), {std::string(40, 'y')}), Appended::NOT_WRITTEN);
        EXPECT_EQ(append_note(store(), note("AA031894.NT1"), {std::string(40, 'y')}), Appended::NOT_WRITTEN);
    }
    EXPECT_EQ(read("AA031694.NT1"), "old\r\n...\r\n\x1a");  // the marker is back too
    // The note that did not exist before must not stay behind as an empty or partial file.
    EXPECT_FALSE(exists("AA031894.NT1"));
}

// ---------------------------------------------------------------- replacing

TEST_F(StoreTest, ReplacingKeepsTheModeAndLeavesNoTemporaryFile) {
    write("AA031694.NT1", "old\r\n...\r\n");
    // The new text arrives in a fresh file that takes the old one's name, so the mode has to be
    // carried over. Reading for the group but not for others makes a default mode likely to show.
    fs::permissions(dir / "AA031694.NT1", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(replace_note_file(store(), note("AA031694.NT1"), "new\r\n...\r\n"), 0);
    EXPECT_EQ(read("AA031694.NT1"), "new\r\n...\r\n");
    EXPECT_EQ(fs::status(dir / "AA031694.NT1").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names(), std::set<std::string>{"AA031694.NT1"});

    // A name in another case is the same file, replaced where it is.
    write("ab031794.nt2", "old\r\n");
    EXPECT_EQ(replace_note_file(store(), note("AB031794.NT2"), "new\r\n"), 0);
    EXPECT_EQ(read("ab031794.nt2"), "new\r\n");
    EXPECT_FALSE(exists("AB031794.NT2"));

    // Nothing left to hold: the file goes rather than stay empty.
    EXPECT_EQ(replace_note_file(store(), note("AA031694.NT1"), ""), 0);
    EXPECT_FALSE(exists("AA031694.NT1"));
    // Replacing a note that has no file yet creates it.
    EXPECT_EQ(replace_note_file(store(), note("AA031894.NT1"), "made\r\n"), 0);
    EXPECT_EQ(read("AA031894.NT1"), "made\r\n");
}

TEST_F(StoreTest, ReplaceNeverWritesThroughALeftoverTemporaryLink) {
    write("AA031694.NT1", "old\r\n");
    test_files::write_file(root / "other.txt", "keep me");
    // The temporary file has the note's name with TM in place of NT. Opened through this link, it
    // would put the new text into other.txt.
    fs::create_symlink(root / "other.txt", dir / "AA031694.TM1");
    EXPECT_EQ(replace_note_file(store(), note("AA031694.NT1"), "new\r\n"), 0);
    EXPECT_EQ(test_files::read_file(root / "other.txt"), "keep me");
    EXPECT_EQ(read("AA031694.NT1"), "new\r\n");
    EXPECT_FALSE(fs::is_symlink(dir / "AA031694.NT1"));
    // symlink_status looks at the link itself; a plain exists would follow it and call a dangling
    // link absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "AA031694.TM1")));
}

TEST_F(StoreTest, AReplaceKilledBeforeItsRenameLeavesTheOldText) {
    write("AA031694.NT1", "old\r\n...\r\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The last argument is called once the temporary file is written and before it is renamed. The
    // child ends with _exit in either case, so that it does not go on to run the rest of the test
    // program.
    if (child == 0) {
        // Ends the way a kill would: at once, nothing cleaned up.
        replace_note_file(store(), note("AA031694.NT1"), "new\r\n...\r\n", [] { _exit(7); });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);  // it did stop between the write and the rename
    EXPECT_EQ(read("AA031694.NT1"), "old\r\n...\r\n");
    // The whole new text is in the temporary file before the old note is touched, so at each
    // moment one complete version exists on disk.
    EXPECT_EQ(read("AA031694.TM1"), "new\r\n...\r\n");
    // The temporary file is no note, and the next replace clears it away.
    index_all();
    EXPECT_EQ(entries(), std::vector<std::string>{"AA031694.NT1"});
    EXPECT_EQ(replace_note_file(store(), note("AA031694.NT1"), "newer\r\n...\r\n"), 0);
    EXPECT_EQ(read("AA031694.NT1"), "newer\r\n...\r\n");
    EXPECT_EQ(names(), std::set<std::string>{"AA031694.NT1"});
}

// A program killed while it writes a new note file (here by the file size
// signal, half-way through its bytes) leaves no note behind, empty or cut.
TEST_F(StoreTest, ANewNoteKilledHalfWayLeavesNoNote) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The signal's default action ends the process. Were it ignored, the write would merely
        // fail with an error and the test would check something else.
        signal(SIGXFSZ, SIG_DFL);
        // The limit is set in the child alone. The block is 107 bytes long, so the write cannot
        // get past its tenth byte.
        rlimit small{10, 10};
        setrlimit(RLIMIT_FSIZE, &small);
        append_note(store(), note("AA031694.NT1"), {std::string(100, 'x')});
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that got as far as _exit(0) would fail here, which shows that the write really was
    // interrupted.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(exists("AA031694.NT1"));
    EXPECT_EQ(append_note(store(), note("AA031694.NT1"), {"x"}), Appended::DONE);
    // Whatever the killed write left under another name has to be gone after the next append.
    EXPECT_EQ(names(), std::set<std::string>{"AA031694.NT1"});
    EXPECT_EQ(read("AA031694.NT1"), "x\r\n...\r\n");
}

TEST_F(StoreTest, AFailedReplaceKeepsTheOldFile) {
    write("AA031694.NT1", "old\r\n");
    {
        // Eight bytes are too few for the 40 of the new text, so the temporary file cannot be
        // completed and the rename must not happen.
        test_files::FileSizeLimit limit(8);
        EXPECT_EQ(replace_note_file(store(), note("AA031694.NT1"), std::string(40, 'n')), -1);
    }
    fs::create_directory(dir / "AA031794.TM1");  // no temporary file can be made
    write("AA031794.NT1", "old\r\n");
    EXPECT_EQ(replace_note_file(store(), note("AA031794.NT1"), "new\r\n"), -1);
    EXPECT_EQ(read("AA031694.NT1"), "old\r\n");
    EXPECT_EQ(read("AA031794.NT1"), "old\r\n");
    // The partial temporary file is removed on failure, not left for the next replace.
    EXPECT_FALSE(exists("AA031694.TM1"));
    EXPECT_EQ(replace_note_file(NoteStore{"C:\\NOPE\\"}, note("AA031694.NT1"), "x"), -1);
}

TEST_F(StoreTest, AReplaceWaitsForTheDirectoryLock) {
    write("AA031694.NT1", "old\r\n");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // Another program holds the directory for a while.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = dos::lock_directory(s.core.base_dir);
        (void)!::write(ready[1], "x", 1);
        usleep(300 * 1000);
        // No destructor runs on _exit; the lock goes when the process ends. Status 1 tells the
        // parent that there was no lock to wait for.
        _exit(held ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(replace_note_file(store(), note("AA031694.NT1"), "new\r\n"), 0);
    // The child holds on for 300 ms, but the clock starts a little after its byte was sent; 200 ms
    // leaves room for that delay.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read("AA031694.NT1"), "new\r\n");
    close(ready[0]);
    close(ready[1]);
}

// ---------------------------------------------------------------- removing

TEST_F(StoreTest, RemovingANoteInEverySpelling) {
    // On a host that tells case apart these are two files, but for DOS one name, so a single call
    // has to remove both.
    write("AA031694.NT1", "x\r\n");
    write("aa031694.nt1", "x\r\n");
    EXPECT_TRUE(remove_note(store(), note("AA031694.NT1")));
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(remove_note(store(), note("AA031694.NT1")));  // gone already: no news
    fs::create_directory(dir / "AA031794.NT1");
    // False is kept for a note that is still there afterwards, here because a directory has its
    // name; a note already gone counts as removed.
    EXPECT_FALSE(remove_note(store(), note("AA031794.NT1")));
}

TEST_F(StoreTest, RemovingACategoryTakesOnlyItsPlainNotes) {
    for (const char* f : {"AB121590.NT1", "ab121590.nt1", "AB123190.NT2", "AC121590.NT1", "ABX.NT1", "AB131590.NT1",
                          "AB121590.NT6", "AB121590.TXT"})
        write(f, "x\r\n");
    fs::create_directories(root / "ELSE");
    ASSERT_EQ(dos::change_dir("\\ELSE"), 0);
    // Three files go, but the result is 2, as both spellings of AB121590.NT1 count as one note.
    // Month 13, priority 6, a short name and another extension are no notes and stay.
    EXPECT_EQ(remove_category_notes(store(), "AB"), 2);
    EXPECT_EQ(names(),
              (std::set<std::string>{"AB121590.NT6", "AB121590.TXT", "AB131590.NT1", "ABX.NT1", "AC121590.NT1"}));
    EXPECT_EQ(dos::get_dir(), "ELSE");
    // A code that is no category removes nothing and returns 0, while a directory that cannot be
    // found returns no number at all.
    EXPECT_EQ(remove_category_notes(store(), "A?"), 0);
    EXPECT_EQ(remove_category_notes(NoteStore{"C:\\NOPE\\"}, "AB"), std::nullopt);
}

TEST_F(StoreTest, DeletingACategoryRemovesItsNotes) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    hl::push_text("Work");
    hl::push_key(kit::KEY_ENTER);
    ASSERT_EQ(add_category(s), 0);
    write("AB121590.NT1", "x\r\n");
    write("AA121590.NT1", "x\r\n");
    // The category just added has the code AB and is second in the list, after AA, hence the one
    // Down before Enter.
    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(delete_category_and_notes(s), 0);
    EXPECT_EQ(category_text(s.category, "AB"), "");
    EXPECT_FALSE(exists("AB121590.NT1"));
    EXPECT_TRUE(exists("AA121590.NT1"));
    EXPECT_TRUE(s.core.redisplay_requested);

    // Esc deletes nothing.
    s.core.redisplay_requested = false;
    write("AB121590.NT1", "x\r\n");
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(delete_category_and_notes(s), -1);
    EXPECT_TRUE(exists("AB121590.NT1"));
    EXPECT_FALSE(s.core.redisplay_requested);
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(StoreTest, OwnFilesHoweverTheyAreNamed) {
    write("AA031694.NT1", "x\r\n");
    write("kivel.cat", "c");
    write("PHONE.KVL", "p");
    write("OTHER.TXT", "o");
    // The link's own name and place say nothing about notes; it counts as the program's file
    // because of what it leads to.
    fs::create_symlink(dir / "AA031694.NT1", root / "LINK.TXT");
    struct Case {
        const char* path;
        bool own;
    };
    // In the note directory the form of the name is enough, even where no file exists. Trailing
    // dots and blanks are ignored, and NT9 belongs to the program although it is never listed as a
    // note. The same names in another directory do not count.
    for (const Case& c :
         {Case{"C:\\NOTES\\aa031694.nt1", true}, Case{"C:\\LINK.TXT", true}, Case{"C:\\NOTES\\KIVEL.CAT", true},
          Case{"C:\\NOTES\\phone.kvl", true}, Case{"C:\\NOTES\\OTHER.TXT", false}, Case{"C:\\NOTES\\NEW.TXT", false},
          // Names the program owns, there or not, however DOS would spell them.
          Case{"C:\\NOTES\\AA031894.NT1", true}, Case{"C:\\NOTES\\AA031694.NT9", true},
          Case{"C:\\NOTES\\AA031694.NT1.", true}, Case{"C:\\NOTES\\aa031694.nt1 ", true},
          Case{"C:\\NOTES\\PHONE.KVL..", true}, Case{"C:\\OTHER\\AA031894.NT1", false},
          Case{"C:\\AA031894.NT1", false}})
        EXPECT_EQ(is_own_file(store(), c.path), c.own) << c.path;
}

TEST_F(StoreTest, OwnNamesOnAHostPathIntoADirectoryMovedFromDos) {
    // The directory then holds the category file in capitals alone, and the lower-case path of a
    // host that tells case apart must still be recognised as the same file.
    fs::remove(dir / "kivel.cat");
    write("KIVEL.CAT", "c");
    const std::string host = dir.string() + "/";
    for (const char* name : {"kivel.cat", "Phone.Kvl", "aa031694.nt1", "KIVEL.CAT ."})
        EXPECT_TRUE(is_own_file(store(), host + name)) << name;
    // The whole name has to match, not its beginning, and the path has to lead into the note
    // directory.
    EXPECT_FALSE(is_own_file(store(), host + "kivel.cat.txt"));
    EXPECT_FALSE(is_own_file(store(), root.string() + "/kivel.cat"));
}

TEST_F(StoreTest, APriorityOutsideOneToFiveIsNoNote) {
    // The digit after NT is the priority, 1 to 5, shown elsewhere as A to E; of these four files
    // only the NT5 fits.
    for (const char* f : {"AA031694.NT9", "AA031694.NT0", "AA031694.NT6", "AA031694.NT5"}) write(f, "x\r\n");
    const auto all = list_notes_of(store(), "**");
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(note_file_name(all->front()), "AA031694.NT5");
}

}  // namespace
