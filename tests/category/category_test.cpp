/*
 * Drives the category list through the headless kit: keys and actions are queued first, then a
 * call such as add_category, delete_category or pick_category consumes them as if they were typed.
 * Results are checked in the session's memory, in the bytes of kivel.cat and on the simulated
 * screen. The file is 400 bytes of offset words followed by an 8000-byte text pool, and slot n's
 * text starts at pool byte n * 40 + 1. Tests load the list before changing it, and a change starts
 * from the file, so a list set up by hand in memory has to be saved before an add. Many tests end
 * by checking that no key is left over, which shows that the expected number of prompts appeared.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "category/category.h"
#include "common/note_dir.h"
#include "common/screen.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"

namespace {

using namespace category;
namespace fs = std::filesystem;
namespace hl = kit::headless;

constexpr int DOWN = kit::KEY_DOWN, ENTER = kit::KEY_ENTER, ESC = kit::KEY_ESC;
// Declared here because an earlier test builds a file with these two helpers, while their
// definitions stand beside the damaged-file cases.
std::string file_with(std::vector<std::pair<int, uint16_t>> words, std::string pool);
std::string pool_with(std::vector<std::pair<int, std::string>> texts);

// Gives each test a headless screen, an empty key queue and a note directory of its own. The
// parameterised suites below derive from it, so they start from the same state.
class CategoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::start_headless();
        hl::clear_keys();
        // The helper fills in root, dir and the session's core part. A fatal failure inside it
        // would otherwise only leave the helper, and SetUp would carry on with a directory that
        // was not prepared.
        ASSERT_NO_FATAL_FAILURE(test_files::use_note_directory("category_test_", root, dir, s.core));
        s.category.pool.fill('\x55');  // load must not rely on a clean start
    }
    void TearDown() override {
        // The key queue belongs to the kit and not to the fixture, so keys left by a failed test
        // would otherwise be typed into a later one.
        hl::clear_keys();
        test_files::remove_temp_dir(root);
    }

    fs::path cat() const { return dir / "kivel.cat"; }
    std::string read(const fs::path& p) { return test_files::read_file(p); }
    void write(const fs::path& p, const std::string& bytes) { test_files::write_file(p, bytes); }
    // The texts come in slot order, and a slot counts as used when its offset is not zero.
    // Comparing the whole vector therefore also catches a category that should not be there.
    std::vector<std::string> used_texts() {
        std::vector<std::string> out;
        for (int n = 0; n < CATEGORY_SLOTS; ++n)
            if (s.category.offsets[n] != 0) out.push_back(category_text(s.category, category_code(n)));
        return out;
    }
    // Runs fn while the keys are typed; returns the screen at the first key.
    template <class Fn>
    std::string screen_at_first_key(std::vector<int> keys, Fn fn) {
        std::string screen;
        // The action goes into the same queue as the keys and ahead of these ones, so the screen
        // is copied just before the first of them is delivered. Anything the caller queued earlier
        // is consumed before the copy is made.
        hl::push_action([&] { screen = hl::screen_text(); });
        for (int k : keys) hl::push_key(k);
        fn();
        return screen;
    }
    // Types the description and Enter, then runs the command, which reads them from the queue. The
    // return value is add_category's own. When the command stops before it prompts, the typed text
    // stays queued for whatever reads keys next.
    int add(const std::string& description) {
        hl::push_text(description);
        hl::push_key(kit::KEY_ENTER);
        return add_category(s);
    }

    core::Session s;  // fresh for every test
    fs::path root, dir;
};

TEST_F(CategoryTest, FirstStartCreatesTheFile) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    const std::string bytes = read(cat());
    ASSERT_EQ(bytes.size(), CATEGORY_FILE_SIZE);
    // The first offset word is 1, low byte first: slot 0's text starts at pool byte 1, which is
    // file byte 400 + 1 = 401.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(std::string(bytes.c_str() + 401), "AA:General Notes");
    // The text has 16 characters, so from byte 417 to the end, terminator included, the new file
    // must be zeros. The 0x55 fill from SetUp would show up here if it leaked into the file.
    EXPECT_EQ(bytes.find_first_not_of('\0', 401 + 16), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "kivel.tmp"));
    EXPECT_EQ(used_texts(), std::vector<std::string>{"AA:General Notes"});
}

// A code is the slot number in base 26 with A as zero: 199 = 7 * 26 + 17 gives H and R. HS would
// be slot 200, one past the last, so it has no slot even though it is two capital letters.
TEST_F(CategoryTest, CodesAndSlots) {
    EXPECT_EQ(category_code(0), "AA");
    EXPECT_EQ(category_code(1), "AB");
    EXPECT_EQ(category_code(26), "BA");
    EXPECT_EQ(category_code(199), "HR");
    EXPECT_EQ(category_slot("HR"), 199);
    EXPECT_EQ(category_slot("HS"), -1);
    EXPECT_EQ(category_slot("ZZ"), -1);
    EXPECT_EQ(category_slot("a1"), -1);
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    EXPECT_EQ(category_description(s.category, "AA"), "General Notes");
    EXPECT_EQ(category_text(s.category, "AB"), "");
    // IZ would be slot 8 * 26 + 25 = 233, outside the table. The lookup gives an empty text, just
    // as it does for the free slot AB above.
    EXPECT_EQ(category_text(s.category, "IZ"), "");
}

TEST_F(CategoryTest, AddDeleteAddReusesTheSlot) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    EXPECT_EQ(add("Work"), 0);
    EXPECT_EQ(category_text(s.category, "AB"), "AB:Work");
    EXPECT_EQ(add(""), 0);  // nothing typed: nothing added
    EXPECT_EQ(used_texts(), (std::vector<std::string>{"AA:General Notes", "AB:Work"}));

    // The saved file holds the new slot.
    s.category.offsets.fill(0);
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    EXPECT_EQ(category_text(s.category, "AB"), "AB:Work");

    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(delete_category(s), 0);
    EXPECT_EQ(category_text(s.category, "AB"), "");
    // Byte 2 is the low byte of slot 1's offset word. It held 41 while AB was in use, and zero
    // marks the slot free in the file as well as in memory.
    EXPECT_EQ(read(cat())[2], 0);

    EXPECT_EQ(add("Home"), 0);
    EXPECT_EQ(category_text(s.category, "AB"), "AB:Home");
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(CategoryTest, ChangesStartFromTheFileAsAnotherProgramLeftIt) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    ASSERT_EQ(add("Work"), 0);
    // Another program on the directory deletes AB and gives the code to
    // "Family", and adds "Garden" as AC.
    write(cat(), file_with({{0, 1}, {1, 41}, {2, 81}},
                           pool_with({{0, "AA:General Notes"}, {1, "AB:Family"}, {2, "AC:Garden"}})));
    // Memory still says AB:Work at this point. The add has to read the file again first, or it
    // would hand out AC a second time and write Work back over Family.
    EXPECT_EQ(add("Home"), 0);
    EXPECT_EQ(used_texts(), (std::vector<std::string>{"AA:General Notes", "AB:Family", "AC:Garden", "AD:Home"}));

    // "Garden" chosen for deletion; meanwhile the other program deletes it
    // and adds "Shop" in its place: "Shop" and its notes stay.
    write(dir / "AC121590.NT1", "x\r\n");
    // Queued ahead of the keys, this runs when the pick list asks for its first key. By then the
    // list on offer still has Garden as AC, so the file changes between the display and the
    // choice.
    hl::push_action([this] {
        write(cat(), file_with({{0, 1}, {1, 41}, {2, 81}, {3, 121}},
                               pool_with({{0, "AA:General Notes"}, {1, "AB:Family"}, {2, "AC:Shop"}, {3, "AD:Home"}})));
    });
    hl::push_key(DOWN);
    hl::push_key(DOWN);
    hl::push_key(ENTER);
    // The result is 0 although nothing was deleted: the chosen text no longer matches what the
    // file holds under AC. Memory takes over the new text, as the next check shows.
    EXPECT_EQ(delete_category(s), 0);
    EXPECT_EQ(category_text(s.category, "AC"), "AC:Shop");
    EXPECT_TRUE(fs::exists(dir / "AC121590.NT1"));
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(CategoryTest, DescriptionIsCutAt36) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    EXPECT_EQ(add(std::string(50, 'd')), 0);
    // Three bytes of code and colon plus 36 of description make 39, which leaves one byte of the
    // 40-byte slot for the terminator.
    EXPECT_EQ(category_text(s.category, "AB"), "AB:" + std::string(36, 'd'));
    // Only the stored text matters here, so input that may remain after the cut is dropped instead
    // of counted.
    hl::clear_keys();
}

// The notes of the category are the note store's to remove: the list
// says which code went, and touches no file but its own.
TEST_F(CategoryTest, DeletingGivesTheCodeThatWent) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    ASSERT_EQ(add("Work"), 0);
    write(dir / "AB121590.NT1", "x\r\n");
    std::string code = "XX";
    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(delete_category(s, &code), 0);
    EXPECT_EQ(code, "AB");
    EXPECT_EQ(category_text(s.category, "AB"), "");
    EXPECT_TRUE(fs::exists(dir / "AB121590.NT1"));

    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(delete_category(s, &code), -1);
    // The code still held AB from the first delete. Escape must empty it, or a caller would take
    // the old value for a category that has just gone.
    EXPECT_EQ(code, "");
    EXPECT_EQ(hl::keys_left(), 0u);
}

// The notes go while the list's lock is still held, so that another
// program cannot give the freed code to a category of its own meanwhile;
// nothing goes when no category did.
TEST_F(CategoryTest, NotesAreRemovedUnderTheListsLock) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    ASSERT_EQ(add("Work"), 0);
    std::vector<std::string> calls;
    int lock_errno = 0;
    // Called by delete_category in the middle of its work. It records the code and tries to take
    // the directory lock a second time, which has to fail while the delete holds it. errno is read
    // straight after the attempt, before another call can change it.
    const RemoveNotes remove = [&](const std::string& code) {
        calls.push_back(code);
        const auto other = dos::lock_directory(s.core.base_dir, 0);
        lock_errno = other ? 0 : errno;
    };
    hl::push_key(ESC);
    EXPECT_EQ(delete_category(s, nullptr, remove), -1);
    EXPECT_TRUE(calls.empty());

    fs::create_directories(dir / "kivel.tmp");  // the save fails
    hl::push_key(DOWN);
    hl::push_key(ENTER);
    // The first Enter picks AB, and this one dismisses the message about the failed save.
    hl::push_key(ENTER);
    EXPECT_EQ(delete_category(s, nullptr, remove), -1);
    EXPECT_TRUE(calls.empty());
    fs::remove(dir / "kivel.tmp");

    hl::push_key(DOWN);
    hl::push_key(ENTER);
    EXPECT_EQ(delete_category(s, nullptr, remove), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"AB"});
    // lock_errno starts at 0 and is set to 0 when the second lock succeeds, so this value proves
    // both that the callback ran and that the lock was held at that moment.
    EXPECT_EQ(lock_errno, EWOULDBLOCK);
    // Let go once the delete is over.
    EXPECT_TRUE(dos::lock_directory(s.core.base_dir, 0));
    EXPECT_EQ(hl::keys_left(), 0u);
}

// A name from outside is kept in CP437 when it can be, and cut to the
// description's bytes without splitting a character.
TEST(StoredDescription, Cp437WhenItCanAndCutInBytes) {
    const std::string long_cp437(40, 'x');
    std::string japanese;
    for (int i = 0; i < 21; ++i) japanese += "\xe6\x97\xa5";  // 3 bytes each
    const struct {
        std::string name, stored;
    } cases[] = {
        {"Work", "Work"},
        {"Caf\xc3\xa9", "Caf\x82"},  // é in CP437
        {long_cp437, std::string(36, 'x')},
        {japanese, japanese.substr(0, 36)},                // 12 whole characters
        {"ab" + japanese, "ab" + japanese.substr(0, 33)},  // 35: a 12th would pass 36
    };
    for (const auto& c : cases) EXPECT_EQ(stored_description(c.name), c.stored) << c.name;
}

// One run of the pick list, either to change the current category or to delete one. The list
// starts as AA, AB and then Intermingled, so one DOWN reaches AB and two reach Intermingled.
struct PickCase {
    // Used as the test's name suffix, so it must be unique within the suite and made of letters,
    // digits and underscores only.
    const char* label;
    bool delete_command;
    std::vector<int> keys;
    // The two commands use different codes. Choosing gives -2 for a pick and 0 for Escape.
    // Deleting gives 0 when the category went, 1 when AA is refused, -98 for Intermingled and -1
    // for Escape.
    int result;
    std::string category_after;
    bool ab_kept;
};

class PickCategory : public CategoryTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickCategory, ChooseOrDelete) {
    const PickCase& c = GetParam();
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    ASSERT_EQ(add("Work"), 0);
    // Set after the add, so that the expected current category depends only on the command under
    // test.
    s.core.current_category = "AA";
    for (int k : c.keys) hl::push_key(k);
    const int r = c.delete_command ? delete_category(s) : choose_new_category(s);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(s.core.current_category, c.category_after);
    EXPECT_EQ(category_text(s.category, "AB") == "AB:Work", c.ab_kept);
    EXPECT_EQ(category_text(s.category, "AA"), "AA:General Notes");
    EXPECT_EQ(hl::keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickCategory,
    ::testing::Values(PickCase{"choose_AB", false, {DOWN, ENTER}, -2, "AB", true},
                      PickCase{"choose_intermingled", false, {DOWN, DOWN, ENTER}, -2, "**", true},
                      PickCase{"choose_escape", false, {ESC}, 0, "AA", true},
                      PickCase{"delete_AA_refused", true, {ENTER}, 1, "AA", true},
                      PickCase{"delete_intermingled_nothing", true, {DOWN, DOWN, ENTER}, -98, "AA", true},
                      PickCase{"delete_escape", true, {ESC}, -1, "AA", true},
                      PickCase{"delete_AB", true, {DOWN, ENTER}, 0, "AA", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CategoryTest, PickListShowsUsedSlotsAndIntermingled) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    ASSERT_EQ(add("Work"), 0);
    const std::string screen = screen_at_first_key({ESC}, [this] { pick_category(s, "Choose new category"); });
    EXPECT_NE(screen.find("AA:General Notes"), std::string::npos) << screen;
    EXPECT_NE(screen.find("AB:Work"), std::string::npos);
    EXPECT_NE(screen.find("Intermingled"), std::string::npos);
    EXPECT_NE(screen.find("Choose new category"), std::string::npos);
}

TEST_F(CategoryTest, FullList) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    for (int n = 1; n < CATEGORY_SLOTS; ++n) {
        // Takes slots 1 to 199 directly, which spares 199 typed adds. Slot 199 starts at 199 * 40
        // + 1 = 7961, still inside the 8000-byte pool.
        s.category.offsets[n] = static_cast<uint16_t>(n * 40 + 1);
        std::memcpy(s.category.pool.data() + n * 40 + 1, "XX:x", 4);
    }
    ASSERT_EQ(save_categories(s.category, s.core.base_dir), 0);
    const std::string before = read(cat());
    int r = 0;
    // The only key queued is the Enter that closes the message. With a full list there is no
    // prompt for a description, so none is typed.
    const std::string screen = screen_at_first_key({ENTER}, [&] { r = add_category(s); });
    EXPECT_EQ(r, -1);
    EXPECT_NE(screen.find("The category list is full."), std::string::npos) << screen;
    EXPECT_NE(screen.find("200"), std::string::npos);
    EXPECT_EQ(read(cat()), before);
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(CategoryTest, LastFreeSlotIsHR) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    // Takes slots 1 to 198 and leaves only 199 free. No texts are written, because a slot counts
    // as taken by its offset alone.
    for (int n = 1; n < CATEGORY_SLOTS - 1; ++n) s.category.offsets[n] = static_cast<uint16_t>(n * 40 + 1);
    ASSERT_EQ(save_categories(s.category, s.core.base_dir), 0);  // a change starts from the file
    EXPECT_EQ(add("Last"), 0);
    EXPECT_EQ(category_text(s.category, "HR"), "HR:Last");
    // Its terminator lies beyond the stored pool and still reads back.
    s.category.offsets.fill(0);
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    EXPECT_EQ(category_text(s.category, "HR"), "HR:Last");
}

TEST_F(CategoryTest, FailedSaveKeepsTheOldFile) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    ASSERT_EQ(add("Work"), 0);
    const std::string before = read(cat());
    // The temporary file cannot be created where a directory has its name.
    fs::create_directories(dir / "kivel.tmp");
    // Saves directly first, to show that the failure is reported and the old file survives even
    // without a command around it.
    EXPECT_EQ(save_categories(s.category, s.core.base_dir), -1);
    EXPECT_EQ(read(cat()), before);

    // These keys are queued before the helper adds its screen copy, so they answer the description
    // prompt, and the copy shows the message that follows it.
    hl::push_text("Home");
    hl::push_key(ENTER);
    int r = 0;
    const std::string screen = screen_at_first_key({ENTER}, [&] { r = add_category(s); });
    EXPECT_EQ(r, -1);
    EXPECT_NE(screen.find("Category file could not be saved."), std::string::npos) << screen;
    EXPECT_EQ(category_text(s.category, "AC"), "");  // memory keeps matching the file
    EXPECT_EQ(read(cat()), before);

    // A failed delete keeps the category and its notes.
    write(dir / "AB121590.NT1", "x\r\n");
    hl::push_key(DOWN);
    hl::push_key(ENTER);
    // Closes the failure message, after the two keys above have picked AB.
    hl::push_key(ENTER);
    EXPECT_EQ(delete_category(s), -1);
    EXPECT_EQ(category_text(s.category, "AB"), "AB:Work");
    EXPECT_TRUE(fs::exists(dir / "AB121590.NT1"));
    EXPECT_EQ(hl::keys_left(), 0u);
}

// A leftover kivel.tmp that links elsewhere is not written through: the
// file it points at stays as it was, and kivel.cat becomes a plain file.
TEST_F(CategoryTest, SaveNeverWritesThroughALeftoverTemporaryLink) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    write(root / "other.txt", "keep me");
    fs::create_symlink(root / "other.txt", dir / "kivel.tmp");
    ASSERT_EQ(add("Work"), 0);
    EXPECT_EQ(read(root / "other.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(cat()));
    // The full size, 400 bytes of offsets plus 8000 of pool, shows that a complete list was
    // written and not the few bytes of the linked file.
    EXPECT_EQ(fs::file_size(cat()), 8400u);
    EXPECT_FALSE(fs::exists(dir / "kivel.tmp"));
}

// A save writes the file anew; what the user set on it stays.
TEST_F(CategoryTest, SaveKeepsTheFilesMode) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    // Owner read and write only is narrower than the mode a new file usually gets, so a save that
    // forgot to carry the mode over would be noticed.
    fs::permissions(cat(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(add("Work"), 0);
    EXPECT_EQ(category_text(s.category, "AB"), "AB:Work");
    EXPECT_EQ(fs::status(cat()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CategoryTest, MissingFileThatCannotBeCreatedFailsTheLoad) {
    // Loading creates a missing list by way of kivel.tmp, and a directory of that name blocks it.
    // The load must then report failure and leave no partial kivel.cat behind.
    fs::create_directories(dir / "kivel.tmp");
    EXPECT_EQ(load_categories(s.category, s.core.base_dir), -1);
    EXPECT_FALSE(fs::exists(cat()));
}

struct DamagedCase {
    const char* label;
    std::string bytes;
    // In slot order, as used_texts gives them. AA:General Notes is expected in every case, because
    // the load restores slot 0 when its word or its text is unusable.
    std::vector<std::string> expected;  // texts of the used slots
};

// Builds the raw bytes of a list file from slot and offset pairs; slots not named stay 0, that is
// free. Neither the offsets nor the pool's length is checked, so that damaged files can be made.
// Slot numbers must stay below 200.
std::string file_with(std::vector<std::pair<int, uint16_t>> words, std::string pool) {
    std::string bytes(400, '\0');
    for (auto [n, w] : words) {
        // Low byte first, whatever the host's byte order: 7961 is 0x1F19 and is stored as 0x19,
        // 0x1F.
        bytes[2 * n] = static_cast<char>(w & 0xFF);
        bytes[2 * n + 1] = static_cast<char>(w >> 8);
    }
    return bytes + pool;
}

// Puts each text at its slot's place in a zeroed pool, where the zeros serve as terminators. A
// text may have at most 39 bytes; a longer one would run into the next slot, or lengthen the pool
// when the slot is the last.
std::string pool_with(std::vector<std::pair<int, std::string>> texts) {
    std::string pool(8000, '\0');
    for (const auto& [n, t] : texts) pool.replace(n * 40 + 1, t.size(), t);
    return pool;
}

class DamagedFile : public CategoryTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, LoadsWithinTheTables) {
    write(cat(), GetParam().bytes);
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    EXPECT_EQ(used_texts(), GetParam().expected);
    for (int n = 0; n < CATEGORY_SLOTS; ++n) {
        // A used slot may only point at its own place. Whatever the file said, the load must leave
        // no offset that leads into another slot or out of the pool.
        EXPECT_TRUE(s.category.offsets[n] == 0 || s.category.offsets[n] == n * 40 + 1) << n;
        // The slot has 40 bytes and one is kept for the terminator, so even a pool without a
        // single zero gives at most 39.
        EXPECT_LE(category_text(s.category, category_code(n)).size(), 39u);
    }
    // These calls have no expectation on their result. They make the list and the bottom line draw
    // the damaged texts, which would bring out a read past the tables. HR, the last slot, is in
    // use in just one of the cases.
    hl::push_key(ESC);
    pick_category(s, "Choose new category");
    s.core.current_category = "HR";
    show_category_line(s);
}

// Slot 0's text starts at byte 1 and slot 1's at byte 41. Cutting the pool to 45 bytes therefore
// leaves bytes 41 to 44 of the second, which is why the short case expects AB:W.
const std::string good = pool_with({{0, "AA:General Notes"}, {1, "AB:Work"}});
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    ::testing::Values(
        DamagedCase{"empty", "", {"AA:General Notes"}},
        DamagedCase{"short_pool", file_with({{0, 1}, {1, 41}}, good.substr(0, 45)), {"AA:General Notes", "AB:W"}},
        DamagedCase{
            "long_file", file_with({{0, 1}, {1, 41}}, good + std::string(5000, 'z')), {"AA:General Notes", "AB:Work"}},
        DamagedCase{"offsets_out_of_place",
                    file_with({{0, 1}, {1, 42}, {2, 65535}, {3, 120}, {4, 7999}}, good),
                    {"AA:General Notes"}},
        DamagedCase{"no_terminators",
                    file_with({{0, 1}, {1, 41}, {199, 7961}}, std::string(8000, 'Q')),
                    {"AA:General Notes", std::string(39, 'Q'), std::string(39, 'Q')}},
        DamagedCase{"slot_0_lost", file_with({{1, 41}}, good), {"AA:General Notes", "AB:Work"}}),
    [](const auto& info) { return std::string(info.param.label); });

struct LineCase {
    const char* code;
    std::string expected;
};

class CategoryLine : public CategoryTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CategoryLine, Shows) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    ASSERT_EQ(add("Work"), 0);
    // A text with a line feed, and a slot whose text belongs to another code.
    s.category.offsets[2] = 81;
    // The length leaves out the literal's terminator. The line is expected to stop at the line
    // feed and show AC:Two.
    std::memcpy(s.category.pool.data() + 81, "AC:Two\nlines", 12);
    s.category.offsets[3] = 121;
    // The text's own code is XX while the slot's is AD, so the line must treat AD as unknown
    // instead of showing a text that belongs elsewhere.
    std::memcpy(s.category.pool.data() + 121, "XX:stray", 8);

    s.core.current_category = GetParam().code;
    EXPECT_EQ(show_category_line(s), 0);
    const int first = s.core.category_line_window;
    EXPECT_EQ(test_screen::trim_right(hl::row_text(24)), GetParam().expected);
    // The last column lies well past the end of the texts, so this checks that the colour fills
    // the whole row.
    EXPECT_EQ(hl::cell_attr(24, 79), kit::palette_value(45));

    s.core.current_category = "**";
    show_category_line(s);
    EXPECT_EQ(s.core.category_line_window, first);  // opened once, reused
}

// Three ways lead to the unknown text: AD holds another code's text, AE is a free slot and ZZ has
// no slot at all.
INSTANTIATE_TEST_SUITE_P(Codes, CategoryLine,
                         ::testing::Values(LineCase{"**", "**:Intermingled Note Categories"},
                                           LineCase{"AA", "AA:General Notes"}, LineCase{"AB", "AB:Work"},
                                           LineCase{"AC", "AC:Two"}, LineCase{"AD", "AD:  -- UNKNOWN CATEGORY --"},
                                           LineCase{"AE", "AE:  -- UNKNOWN CATEGORY --"},
                                           LineCase{"ZZ", "ZZ:  -- UNKNOWN CATEGORY --"}));

TEST_F(CategoryTest, CategoryLineStaysBlankWithoutTheFile) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    // The list is still loaded in memory, so only the missing file can explain a blank row. With
    // the file present, the same code ZZ shows the unknown-category text.
    fs::remove(cat());
    s.core.current_category = "ZZ";
    show_category_line(s);
    EXPECT_EQ(hl::row_text(24).find_first_not_of(' '), std::string::npos);
}

}  // namespace
