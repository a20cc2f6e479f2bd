// Writing, copying and deleting notes in a note directory on a real small
// file system that is full, and on one that cannot be written at all.
#include <unistd.h>

#include <optional>

#include "common/screen.h"
#include "common/small_file_system.h"
#include "notes_fixture.h"
#include "ui/ui.h"

namespace {

class NoteFileSystemTest : public NotesTest {
protected:
    void TearDown() override {
        // Writable again, so that the temporary directory can go.
        std::error_code ec;
        if (!small_dir.empty()) fs::permissions(small_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        small.reset();
        NotesTest::TearDown();
    }

    // C:\SMALL\ on its own tmpfs becomes the note directory; false (and the
    // reason in `refusal`) when the machine refuses the mount.
    bool use_small_file_system(std::size_t bytes) {
        small_dir = root / "SMALL";
        small.emplace(small_dir, bytes);
        if (!small->mounted()) {
            refusal = small->refusal();
            return false;
        }
        s.core.base_dir = "C:\\SMALL\\";
        s.core.base_dir_len = static_cast<int16_t>(s.core.base_dir.size());
        s.core.base_dir_path = "\\SMALL";
        return true;
    }
    void put(const std::string& name, const std::string& bytes) { test_files::write_file(small_dir / name, bytes); }
    std::string read(const std::string& name) { return test_files::read_file(small_dir / name); }
    bool there(const std::string& name) { return fs::exists(small_dir / name); }

    static void type_note(const std::string& line) {
        hl::push_text(line + "\r");
        hl::push_key(kit::KEY_ENTER);
        hl::push_key(kit::KEY_ENTER);  // priority C
    }
    // The next box records its screen and is closed with Enter.
    void expect_box() {
        hl::push_action([this] { screens.push_back(test_screen::rows()); });
        hl::push_key(kit::KEY_ENTER);
    }
    // More text for the note of 16 March 1994, a new note for 17 March and
    // a copy of the first note of the list to 18 March: each fails in a box.
    void write_and_copy_into_boxes() {
        type_note("more text");
        expect_box();
        write_note(s, dos::Date{1994, 3, 16});
        type_note("a new note");
        expect_box();
        write_note(s, dos::Date{1994, 3, 17});
        hl::push_key(kit::KEY_ENTER);  // the first note of the list
        hl::push_text("3/18\r");
        expect_box();
        copy_note(s);
    }
    // The message of the box recorded n-th, whose inside is at row, col.
    std::string box(std::size_t n, int row, int col) {
        if (n >= screens.size()) return "(no box)";
        std::string t = test_screen::text_at(screens[n], row + 3, col + 2);
        if (const auto end = t.find('?'); end != std::string::npos) t.resize(end);
        return test_screen::trim_right(t);
    }

    fs::path small_dir;
    std::optional<test_files::SmallFileSystem> small;
    std::string refusal;
    std::vector<test_screen::Screen> screens;
};

TEST_F(NoteFileSystemTest, FullFileSystem) {
    if (!use_small_file_system(64 * 1024)) GTEST_SKIP() << refusal;
    // The old note fills its last page exactly, so that any text added
    // needs room the file system no longer has.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::string old_note = std::string(page - 2, 'o') + "\r\n";
    put("AA031694.NT3", old_note);
    put("AA031594.NT3", "copy me\r\n");
    index_all();
    small->fill();

    write_and_copy_into_boxes();  // the copy is of the note of 15 March

    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(box(0, 12, 12), "Can not write note file C:\\SMALL\\AA031694.NT3  3");
    EXPECT_EQ(box(1, 12, 12), "Can not write note file C:\\SMALL\\AA031794.NT3  3");
    EXPECT_EQ(box(2, 8, 11), "Can Not WRITE - C:\\SMALL\\AA031894.NT3  2");
    EXPECT_EQ(read("AA031694.NT3"), old_note);
    EXPECT_FALSE(there("AA031794.NT3"));
    EXPECT_FALSE(there("AA031894.NT3"));
    EXPECT_EQ(s.core.redisplay_requested, 0);

    // With room again the same write goes through.
    small->remove_filler();
    type_note("more text");
    write_note(s, dos::Date{1994, 3, 16});
    EXPECT_EQ(read("AA031694.NT3"), old_note + "more text\r\n...\r\n");
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(NoteFileSystemTest, ReadOnlyNoteDirectory) {
    const bool root_user = geteuid() == 0;
    if (!use_small_file_system(64 * 1024)) {
        if (root_user) GTEST_SKIP() << "running as root, which ignores permissions, and " << refusal;
        // Without a mount: a directory and files without write permission.
        small.reset();
        small_dir = dir;
    }
    const std::string old_note = "keep me\r\n...\r\n";
    put("AA031694.NT3", old_note);
    index_all();
    if (small) {
        if (!small->make_read_only()) GTEST_SKIP() << refusal;
    } else {
        fs::permissions(small_dir / "AA031694.NT3", fs::perms::owner_read);
        fs::permissions(small_dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string where = s.core.base_dir;

    write_and_copy_into_boxes();
    hl::push_key(kit::KEY_ENTER);
    hl::push_pause();
    hl::push_text("y\r");
    expect_box();
    delete_note(s);

    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(box(0, 12, 12), "Can not open note file " + where + "AA031694.NT3  3");
    EXPECT_EQ(box(1, 12, 12), "Can not open note file " + where + "AA031794.NT3  3");
    EXPECT_EQ(box(2, 8, 11), "Can Not OPEN - " + where + "AA031894.NT3  2");
    EXPECT_EQ(box(3, 12, 12), "Can not delete note file " + where + "AA031694.NT3");
    EXPECT_EQ(read("AA031694.NT3"), old_note);
    EXPECT_FALSE(there("AA031794.NT3"));
    EXPECT_FALSE(there("AA031894.NT3"));

    // The note can still be read.
    s.notes.current_note = -1;
    EXPECT_EQ(next_note(s), 1);
    EXPECT_EQ(row(s.core.note_window, 0), " keep me");
    EXPECT_EQ(hl::keys_left(), 0u);
}

}  // namespace
