// Two programs at work on one note directory at once: each change to the
// category list is made on the list as the file holds it, so neither takes
// a code the other has given out, and neither loses the other's categories.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

using e2e::Key;
using e2e::shows;
using e2e::Terminal;

class SharedDirectoryE2E : public e2e::KivelE2E {
protected:
    // The texts of kivel.cat by slot: 200 offsets, then 40-byte blocks.
    std::map<int, std::string> categories() const {
        std::map<int, std::string> slots;
        const std::string file = read_note("kivel.cat").value_or("");
        if (file.size() < 8400) return slots;
        for (int n = 0; n < 200; ++n) {
            const int offset = static_cast<unsigned char>(file[2 * n]) | static_cast<unsigned char>(file[2 * n + 1])
                                                                             << 8;
            if (offset == 0) continue;
            slots[n] = std::string(file.c_str() + 400 + offset);
        }
        return slots;
    }
    static std::string code(int slot) {
        return {static_cast<char>('A' + slot / 26), static_cast<char>('A' + slot % 26)};
    }

    static void describe(Terminal& t, std::string_view text) {
        ASSERT_TRUE(shows(t, "Enter category description."));
        t.send_text(text);
        t.send_key(Key::Enter);
    }
};

TEST_F(SharedDirectoryE2E, TwoProgramsAddingCategoriesNeverTakeOneCode) {
    const std::string kv = copy();
    Terminal first(start(kv));
    ASSERT_TRUE(main_menu(first)) << first.screen_text();
    Terminal second(start(kv));
    ASSERT_TRUE(main_menu(second)) << second.screen_text();

    // Both have read the list; the first adds to it, then the second.
    for (Terminal* t : {&first, &second}) {
        t->send_key(Key::Down);
        t->send_key(Key::Enter);
    }
    describe(first, "Work");
    ASSERT_TRUE(first.wait_until([&] { return categories().size() == 2; }, 3000));
    describe(second, "Family");
    ASSERT_TRUE(second.wait_until([&] { return categories().size() == 3; }, 3000));

    // Then both at once, each a few times.
    constexpr int EACH = 8;
    for (int i = 0; i < EACH; ++i) {
        first.send_key(Key::Enter);
        second.send_key(Key::Enter);
        describe(first, "First " + std::to_string(i));
        describe(second, "Second " + std::to_string(i));
    }
    // Both screens are read meanwhile: a program whose output is not read stops.
    for (int i = 0; i < 100 && categories().size() < 3 + 2 * EACH; ++i) {
        first.settle(50, 500);
        second.settle(50, 500);
    }
    first.settle(300);
    second.settle(300);
    ASSERT_EQ(categories().size(), 3u + 2 * EACH);

    // Every description once, each under the code of its own slot.
    std::set<std::string> descriptions;
    for (const auto& [slot, text] : categories()) {
        EXPECT_EQ(text.substr(0, 3), code(slot) + ":") << text;
        EXPECT_TRUE(descriptions.insert(text.substr(3)).second) << text;
    }
    EXPECT_EQ(categories().at(1), "AB:Work");
    EXPECT_EQ(categories().at(2), "AC:Family");
    for (int i = 0; i < EACH; ++i) {
        EXPECT_TRUE(descriptions.count("First " + std::to_string(i))) << i;
        EXPECT_TRUE(descriptions.count("Second " + std::to_string(i))) << i;
    }

    // The first program's list is the file's, the other's additions with it.
    first.send_key(Key::Up);
    first.send_key(Key::Enter);
    EXPECT_TRUE(first.wait_for_text(" AC:Family", 3000)) << first.screen_text();
    EXPECT_TRUE(first.wait_for_text(" AB:Work", 3000)) << first.screen_text();
    first.send_key(Key::Esc);
    ASSERT_TRUE(gone(first, " AC:Family")) << first.screen_text();
    quit(first);
    quit(second);
}

}  // namespace
