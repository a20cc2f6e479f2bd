// An import into a note directory with a category list: the category is
// found by its description, old bytes stay, a note there is not added twice.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "category/category.h"
#include "common/note_dir.h"
#include "core/core.h"
#include "dates/dates.h"
#include "exchange/exchange.h"

namespace {

namespace fs = std::filesystem;

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test_files::use_note_directory("exchange_test_", root, dir, s.core));
        dos::set_test_date(1994, 3, 16);
        dates::check_system_date(s.core);
        ASSERT_EQ(category::load_categories(s.category, s.core.base_dir), 0);
        for (const char* text : {"AB:Work", "AC:Family, friends"}) {
            const int slot = category::category_slot(std::string_view(text, 2));
            s.category.offsets[static_cast<std::size_t>(slot)] =
                static_cast<uint16_t>(slot * core::CATEGORY_TEXT + 1);
            std::memcpy(&s.category.pool[static_cast<std::size_t>(slot * core::CATEGORY_TEXT + 1)], text,
                        std::strlen(text));
        }
        ASSERT_EQ(category::save_categories(s.category, s.core.base_dir), 0);
    }
    void TearDown() override {
        dos::clear_test_date();
        test_files::remove_temp_dir(root);
    }
    int import(const std::string& events, std::string& err) {
        const fs::path file = root / "in.ics";
        test_files::write_file(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n");
        char* out_text = nullptr;
        char* err_text = nullptr;
        std::size_t out_size = 0, err_size = 0;
        std::FILE* out = open_memstream(&out_text, &out_size);
        std::FILE* errs = open_memstream(&err_text, &err_size);
        const int code = exchange::import_ics(s, {"kv", out, errs}, file.string());
        std::fclose(out);
        std::fclose(errs);
        err.assign(err_text, err_size);
        std::free(out_text);
        std::free(err_text);
        return code;
    }
    std::string note(const std::string& name) { return test_files::read_file(dir / name); }
    fs::path root, dir;
    core::Session s;   // fresh for every test
};

std::string event(const std::string& date, const std::string& more) {
    return "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" + date + "\r\n" + more + "END:VEVENT\r\n";
}

TEST_F(ImportTest, CategoryByDescriptionOldBytesKeptNothingTwice) {
    test_files::write_file(dir / "AB031794.NT2", "old text without an end");
    const std::string events =
        event("19940317", "SUMMARY:Report\r\nCATEGORIES:Home,work\r\nPRIORITY:4\r\n") +
        event("19940318", "SUMMARY:Party\r\nCATEGORIES:family\\, Friends\r\n") +
        event("19940319", "SUMMARY:Unknown\r\nCATEGORIES:Elsewhere\r\nX-KIVEL-NOTE:AB031994.NT1\r\n") +
        event("19940320", "SUMMARY:Euro \xe2\x82\xac\r\nCATEGORIES:General notes\r\nPRIORITY:1\r\n");
    std::string err;
    EXPECT_EQ(import(events, err), 1);
    EXPECT_EQ(err,
              "kv: " + (root / "in.ics").string() + ": the category \"Elsewhere\" is added to the category list as AD\n"
              "kv: " + (root / "in.ics").string() + ":20: \"Euro \xe2\x82\xac\": kept in UTF-8: CP437 cannot hold all of its text\n"
              "kv: " + (root / "in.ics").string() + ": 1 event not taken as it was (see above)\n");
    EXPECT_EQ(note("AB031794.NT2"), "old text without an end\r\nReport\r\n...\r\n");
    EXPECT_EQ(note("AC031894.NT3"), "Party\r\n...\r\n");
    // AB is taken here: a code of KIVEL's own only goes where its slot is
    // free; the category it names is new, and gets a slot of its own.
    EXPECT_EQ(note("AD031994.NT1"), "Unknown\r\n...\r\n");   // its own priority
    core::CategoryList after;
    ASSERT_EQ(category::load_categories(after, s.core.base_dir), 0);
    EXPECT_EQ(category::category_text(after, "AD"), "AD:Elsewhere");
    EXPECT_EQ(note("AA032094.NT1"), "Euro \xe2\x82\xac\r\n...\r\n");

    const auto before = std::vector<std::string>{note("AB031794.NT2"), note("AC031894.NT3")};
    EXPECT_EQ(import(events, err), 1);
    EXPECT_EQ(note("AB031794.NT2"), before[0]);
    EXPECT_EQ(note("AC031894.NT3"), before[1]);
}

// An import stopped part-way has imported some: code 1, not the 2 of
// nothing imported.
TEST_F(ImportTest, StoppedPartWayAfterSomeNotesExitsOne) {
    fs::create_directories(dir / "AA031894.NT3");   // no note file can go there
    const std::string events = event("19940317", "SUMMARY:First\r\n") + event("19940318", "SUMMARY:Second\r\n");
    std::string err;
    EXPECT_EQ(import(events, err), 1) << err;
    EXPECT_NE(err.find("1 notes were added before it"), std::string::npos) << err;
    EXPECT_EQ(note("AA031794.NT3"), "First\r\n...\r\n");

    fs::remove(dir / "AA031794.NT3");
    EXPECT_EQ(import(event("19940318", "SUMMARY:Second\r\n"), err), 2) << err;
}

// Two card imports side by side: each card once in the phone list.
TEST_F(ImportTest, CardImportsSideBySideAddEachCardOnce) {
    const fs::path file = root / "in.vcf";
    std::string cards;
    constexpr int COUNT = 2000;
    for (int i = 0; i < COUNT; ++i) {
        // Digits in a name would be read back as its number.
        const std::string name{'A', static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26),
                               static_cast<char>('a' + i / 676)};
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:555-" + std::to_string(1000 + i) +
                 "\r\nEND:VCARD\r\n";
    }
    test_files::write_file(file, cards);
    std::vector<pid_t> children;
    for (int n = 0; n < 2; ++n) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::FILE* null = std::fopen("/dev/null", "w");
            _exit(exchange::import_vcf(s.core, {"kv", null, null}, file.string()));
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string list = note("PHONE.KVL");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), COUNT);
}

}  // namespace
