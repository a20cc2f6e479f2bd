// The phone list search in its three modes, the pick list and its help,
// dialling the picked entry, the browse, and a missing phone list.
#include "phone/phone_fixture.h"

namespace {

using test_screen::Screen;

// One line with LF only: both line ends are read.
const std::string LIST = "Joe Smith 555-1212 plumber\r\n"
                         "Ann Jones 612-4444 electrician, knows Smith\r\n"
                         "Nobody here at all\r\n"
                         "Bob Brown (612) 555-9999 carpenter |  weekends\n"
                         "Sue Black 555-0000 smith's daughter\r\n";

class PhoneListTest : public PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        write_list(LIST);
    }
    // The entries of the pick list on a screen: its inside is at row 4,
    // column 5 and the entries begin on its fifth row.
    static std::vector<std::string> picks(const Screen& s) {
        std::vector<std::string> out;
        for (int r = 8; r < 24; ++r) {
            std::string t = s[static_cast<std::size_t>(r)].substr(6);
            t = test_screen::trim_right(t.substr(0, t.find('?')));
            if (t.empty()) break;
            out.push_back(t);
        }
        return out;
    }
    // typed: keys one per byte, or as a terminal sends UTF-8 text.
    std::vector<std::string> search(int16_t mode, const std::string& typed, bool utf8 = false) {
        Screen shown;
        if (utf8)
            hl::push_typed(typed);
        else
            hl::push_text(typed);
        hl::push_key(kit::KEY_ENTER);
        look_then_key(shown, kit::KEY_ESC);
        EXPECT_EQ(search_phone_list(s, mode), 0);
        return picks(shown);
    }
    // Text from row, col up to the window's right border.
    static std::string inside(const Screen& s, int row, int col) {
        const std::string t = test_screen::text_at(s, row, col);
        return test_screen::trim_right(t.substr(0, t.find('?')));
    }
    // The open window with this title (none: open is false).
    static kit::headless::WindowInfo titled(const std::string& title) {
        for (int h = 1; h <= kit::MAX_WINDOWS; ++h)
            if (const auto info = hl::window_info(h); info.open && info.title == title) return info;
        return {};
    }
    static std::string dotted(const std::string& name, const std::string& number) {
        return name + std::string(32 - name.size(), '.') + number;
    }
};

TEST_F(PhoneListTest, ThreeModes) {
    EXPECT_EQ(search(PHONE_SEARCH_NAME, "smith"), std::vector<std::string>{dotted("Joe Smith", "555-1212")});
    EXPECT_EQ(search(PHONE_SEARCH_LINE, "smith"),
              (std::vector<std::string>{dotted("Joe Smith", "555-1212"), dotted("Ann Jones", "612-4444"),
                                        dotted("Sue Black", "555-0000")}));
    EXPECT_EQ(search(PHONE_SEARCH_LINE, "612"),
              (std::vector<std::string>{dotted("Ann Jones", "612-4444"), dotted("Bob Brown", "(612)")}));
    EXPECT_EQ(search(PHONE_SEARCH_INFO, "plumber .or. electrician"),
              (std::vector<std::string>{dotted("Joe Smith", "555-1212"), dotted("Ann Jones", "612-4444")}));
    EXPECT_EQ(search(PHONE_SEARCH_INFO, "smith .not. daughter"),
              std::vector<std::string>{dotted("Ann Jones", "612-4444")});
    EXPECT_EQ(search(PHONE_SEARCH_LINE, "here"), std::vector<std::string>{dotted("Nobody", "(none)")});
    EXPECT_EQ(modem_bytes(50), "");  // Esc dials nothing
}

// Letters beyond ASCII in both cases, whether the list holds CP437 bytes
// (an old DOS list) or UTF-8 (written on Linux): MÜLLER finds both Müllers.
TEST_F(PhoneListTest, CaseIsIgnoredForAccentedLettersInEitherForm) {
    write_list("Anna M\x81ller 555-1111 baker\r\n"
               "Jon M\u00fcller 555-2222 caf\u00e9\r\n"
               "Max Muller 555-3333 CAF\x90\r\n");
    for (const int16_t mode : {PHONE_SEARCH_NAME, PHONE_SEARCH_LINE}) {
        const auto found = search(mode, "M\u00dcLLER", true);
        ASSERT_EQ(found.size(), 2u) << mode;
        EXPECT_TRUE(found[0].starts_with("Anna M")) << found[0];
        EXPECT_TRUE(found[1].starts_with("Jon M")) << found[1];
    }
    EXPECT_EQ(search(PHONE_SEARCH_INFO, "caf\u00e9", true).size(), 2u);
}

TEST_F(PhoneListTest, PickListLineAndHelpThenThePickDials) {
    EXPECT_EQ(dotted("Joe Smith", "555-1212"), "Joe Smith" + std::string(23, '.') + "555-1212");
    Screen list, help, box;
    std::string sent_before_key;
    hl::push_text("joe");
    hl::push_key(kit::KEY_ENTER);
    look_then_key(list, kit::KEY_F1);
    look_then_key(help, kit::KEY_ESC);
    hl::push_key(kit::KEY_ENTER);
    hl::push_action([&] {
        box = test_screen::rows();
        sent_before_key = modem_bytes();
    });
    hl::push_key('x');
    EXPECT_EQ(search_phone_list(s, PHONE_SEARCH_NAME), 0);

    EXPECT_EQ(picks(list), std::vector<std::string>{"Joe Smith" + std::string(23, '.') + "555-1212"});
    EXPECT_TRUE(on_screen(list, "  Select a Phone Entry or Press ESC ")) << test_screen::joined(list);
    EXPECT_TRUE(on_screen(help, "  HELP ")) << test_screen::joined(help);
    EXPECT_TRUE(on_screen(help, "?  plumber  ")) << test_screen::joined(help);
    EXPECT_TRUE(on_screen(box, "DIALING 555-1212")) << test_screen::joined(box);
    EXPECT_TRUE(on_screen(box, "**** PRESS ANY KEY TO DISCONNECT MODEM ****"));
    EXPECT_EQ(sent_before_key, "ATH1  DT555-1212\r");
    EXPECT_EQ(modem_bytes(), "ATH0\r");
}

// The pick list counts characters, as the entries are cut: a tab in a name
// is one blank, a UTF-8 letter one cell; every number stands in one column
// and the window is as wide as the widest entry.
TEST_F(PhoneListTest, PickListLinesLineUpWithTabsAndAccentedNames) {
    std::string accented;
    for (int i = 0; i < 32; ++i) accented += "\u00e9";
    write_list("Joe Smith 555-1212 plumber\r\n"
               "Mary\tJones\t555-3434\telectrician\r\n" +
               accented + " 555-9876 somebody\r\n");
    std::vector<std::string> rows;
    int cols = 0;
    hl::push_text("55");
    hl::push_key(kit::KEY_ENTER);
    hl::push_action([&] {
        for (int r = 8; r < 11; ++r) rows.push_back(hl::row_text(r));
        for (int h = 1; h <= kit::MAX_WINDOWS; ++h)
            if (const auto info = hl::window_info(h); info.open && info.row == 4 && info.col == 5) cols = info.cols;
    });
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(search_phone_list(s, PHONE_SEARCH_LINE), 0);
    ASSERT_EQ(rows.size(), 3u);
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "\u00e9";
    const std::string left = "    \u2551 ";  // the left border and a blank
    const auto from_left = [&](const std::string& row, std::size_t n) { return row.substr(0, left.size() + n); };
    EXPECT_EQ(from_left(rows[0], 41), left + dotted("Joe Smith", "555-1212") + " ") << rows[0];
    EXPECT_EQ(from_left(rows[1], 41), left + dotted("Mary Jones", "555-3434") + " ") << rows[1];
    EXPECT_EQ(from_left(rows[2], thirty.size() + 11), left + thirty + "..555-9876 ") << rows[2];
    EXPECT_EQ(cols, 40 + 4);  // 30 letters, 2 dots and 8 digits, in cells
}

TEST_F(PhoneListTest, ResultsOfSeveralPagesPageAndDialAsTheyRead) {
    // 40 matching entries among lines that do not match, one of them read
    // in two pieces: the pages, the help of the last one and its number.
    std::string list;
    std::vector<std::string> expected;
    for (int i = 1; i <= 40; ++i) {
        const std::string name =
            std::string("Caller ") + static_cast<char>('A' + i / 26) + static_cast<char>('a' + i % 26);
        char number[16];
        std::snprintf(number, sizeof number, "555-%04d", i);
        list += name + " " + number + " person for " + (i % 2 ? "Mondays" : "Fridays") + " | second line\r\n";
        expected.push_back(dotted(name, number));
        // 254 characters without a match, then the rest of the line with one.
        if (i == 20) list += "Not a match 555-7777 " + std::string(250, 'z') + "person in the rest\r\n";
    }
    write_list(list);
    expected.insert(expected.begin() + 20, dotted(std::string(17, 'z') + "person", "(none)"));
    Screen first, next, last, help, box;
    hl::push_text("person");
    hl::push_key(kit::KEY_ENTER);
    look_then_key(first, kit::KEY_PGDN);
    look_then_key(next, kit::KEY_END);
    look_then_key(last, kit::KEY_F1);
    look_then_key(help, kit::KEY_ESC);
    hl::push_key(kit::KEY_ENTER);
    hl::push_action([&] { box = test_screen::rows(); });
    hl::push_key('x');
    EXPECT_EQ(search_phone_list(s, PHONE_SEARCH_LINE), 0);

    const auto page = [&](int from) {
        return std::vector<std::string>(expected.begin() + from, expected.begin() + from + 13);
    };
    EXPECT_EQ(picks(first), page(0)) << test_screen::joined(first);
    EXPECT_EQ(picks(next), page(13)) << test_screen::joined(next);
    EXPECT_EQ(picks(last), page(28)) << test_screen::joined(last);  // the last page: 41 entries
    EXPECT_TRUE(on_screen(help, "person for Fridays")) << test_screen::joined(help);
    EXPECT_TRUE(on_screen(help, " second line")) << test_screen::joined(help);
    EXPECT_TRUE(on_screen(box, "DIALING 555-0040")) << test_screen::joined(box);
}

TEST_F(PhoneListTest, PickingAnEntryWithoutANumberDialsNothing) {
    Screen warning;
    hl::push_text("nobody");
    hl::push_key(kit::KEY_ENTER);
    hl::push_key(kit::KEY_ENTER);
    look_then_key(warning, kit::KEY_ENTER);
    search_phone_list(s, PHONE_SEARCH_NAME);
    EXPECT_TRUE(on_screen(warning, "This entry has no number to dial.")) << test_screen::joined(warning);
    EXPECT_EQ(modem_bytes(50), "");
}

TEST_F(PhoneListTest, NoMatchShowsTheExpressionAndWaitsForAKey) {
    Screen shown;
    kit::headless::WindowInfo win;
    hl::push_text("Zebra .or. Yak");
    hl::push_key(kit::KEY_ENTER);
    hl::push_action([&] { win = titled(" SEARCH Results "); });
    look_then_key(shown, 'x');
    EXPECT_EQ(search_phone_list(s, PHONE_SEARCH_LINE), 0);
    // 19 rows of 128 columns seen through 19 by 55, inside at row 4, column 13.
    EXPECT_TRUE(win.open && win.shown);
    EXPECT_EQ(std::vector<int>({win.rows, win.cols, win.view_rows, win.view_cols, win.row, win.col}),
              std::vector<int>({19, 128, 19, 55, 4, 13}));
    EXPECT_EQ(inside(shown, 6, 14), "* No Phone List Entries Match *") << test_screen::joined(shown);
    EXPECT_EQ(inside(shown, 7, 16), "Zebra .or. Yak");
    EXPECT_EQ(shown[22].substr(21, 40), "**** PRESS ANY KEY TO CONTINUE ****     ");
    EXPECT_TRUE(on_screen(shown, " SEARCH Results "));
    EXPECT_EQ(hl::open_window_count(), 0);
}

TEST_F(PhoneListTest, RestOfALongLineIsAnEntryOfItsOwn) {
    // 254 characters, then the rest of the same line.
    const std::string first = "Long Line 555-3333 " + std::string(254 - 19, 'x');
    write_list(first + "Tail Person 555-7777 rest\r\n" + std::string(254, 'y') + "\r\nLast One 555-8888 z\r\n");
    EXPECT_EQ(search(PHONE_SEARCH_NAME, "tail"), std::vector<std::string>{dotted("Tail Person", "555-7777")});
    EXPECT_EQ(search(PHONE_SEARCH_INFO, "xxxx"), std::vector<std::string>{dotted("Long Line", "555-3333")});
    EXPECT_EQ(search(PHONE_SEARCH_NAME, "last"), std::vector<std::string>{dotted("Last One", "555-8888")});
}

TEST_F(PhoneListTest, FewMatchesInALongListAndTheTextsOfMissingParts) {
    // Lines far apart in a list of many reads of the file, one whose term
    // the end of a piece cuts (found in neither piece), and the texts that
    // stand for a missing name or information, which are in no line.
    std::string list;
    for (int i = 0; i < 3000; ++i) {
        const std::string start = "Person " + std::string(1, static_cast<char>('A' + i % 26)) + " 555-" +
                                  std::to_string(1000 + i) + " plumber";
        list += start;
        if (i == 5 || i == 2999) list += " zebra";
        if (i == 1500) list += std::string(254 - start.size() - 2, ' ') + "zebra Tail 555-7777 x";
        list += "\r\n";
    }
    write_list(list + "\r 555-0001 nameless\r\nShort 555-0002\r\n");
    const std::vector<std::string> zebras = {dotted("Person F", "555-1005"), dotted("Person J", "555-3999")};
    EXPECT_EQ(search(PHONE_SEARCH_INFO, "ZEBRA"), zebras);
    EXPECT_EQ(search(PHONE_SEARCH_LINE, "zebra .or. tail"),
              (std::vector<std::string>{zebras[0], dotted("bra Tail", "555-7777"), zebras[1]}));
    EXPECT_EQ(search(PHONE_SEARCH_NAME, "no name"), std::vector<std::string>{dotted("(no name)", "555-0001")});
    EXPECT_EQ(search(PHONE_SEARCH_INFO, "info .xor. zebra"),
              (std::vector<std::string>{zebras[0], dotted("bra Tail", "555-7777"), zebras[1],
                                        dotted("Short", "555-0002")}));  // "x": no information
}

TEST_F(PhoneListTest, MissingListIsReportedBySearchAndBrowse) {
    fs::remove(dir / "PHONE.KVL");
    Screen searched, browsed;
    hl::push_text("smith");
    hl::push_key(kit::KEY_ENTER);
    look_then_key(searched, kit::KEY_ENTER);
    EXPECT_EQ(search_phone_list(s, PHONE_SEARCH_LINE), 0);
    look_then_key(browsed, kit::KEY_ENTER);
    EXPECT_EQ(browse_phone_list(s), 0);
    for (const Screen* s : {&searched, &browsed})
        EXPECT_TRUE(on_screen(*s, "No phone list file has been created, use ADD.")) << test_screen::joined(*s);
    EXPECT_FALSE(fs::exists(dir / "PHONE.KVL"));
}

TEST_F(PhoneListTest, ListIsFoundIgnoringCase) {
    fs::rename(dir / "PHONE.KVL", dir / "phone.kvl");
    EXPECT_EQ(search(PHONE_SEARCH_NAME, "smith"), std::vector<std::string>{dotted("Joe Smith", "555-1212")});
}

TEST_F(PhoneListTest, RunningOutOfMemoryEndsTheSearch) {
    s.search.search_memory_limit = 50;  // the first display line, not its help
    Screen shown;
    hl::push_text("smith");
    hl::push_key(kit::KEY_ENTER);
    look_then_key(shown, kit::KEY_ENTER);
    EXPECT_EQ(search_phone_list(s, PHONE_SEARCH_LINE), -1);
    EXPECT_TRUE(on_screen(shown, "Insufficient Memory  2")) << test_screen::joined(shown);
    EXPECT_EQ(hl::open_window_count(), 0);
}

// A search of whole lines counts its entries only once they could come
// near the bound: for every bound it must stop where counting each entry
// as it comes stops, with the same number, or show the same list.
TEST_F(PhoneListTest, TheBoundStopsAWholeLineSearchWhereCountingEachEntryWould) {
    // "e" is on every line; each entry takes its display line, a tag and its help.
    std::vector<std::pair<std::size_t, std::size_t>> takes;  // display, tag and help
    std::vector<std::string> all;
    for (std::size_t from = 0; from < LIST.size();) {
        const std::size_t end = LIST.find('\n', from) + 1;
        std::string line = LIST.substr(from, end - from);
        if (line.ends_with("\r\n")) line.replace(line.size() - 2, 2, "\n");
        const PhoneEntryParts e = split_entry_parts(line);
        const std::string shown = dotted(std::string(e.name), std::string(shown_number(e.number)));
        takes.emplace_back(shown.size(), 16 + 1 + e.info.size());
        all.push_back(shown);
        from = end;
    }
    std::size_t total = 0;
    for (const auto& [display, help] : takes) total += display + help;
    for (std::size_t limit = 0; limit <= total + 1; ++limit) {
        SCOPED_TRACE(limit);
        std::string expected = "list";
        for (std::size_t k = 0, sum = 0; k < takes.size() && expected == "list"; ++k) {
            if (sum + takes[k].first > limit) expected = "Insufficient Memory  1";
            sum += takes[k].first;
            if (expected == "list" && sum + takes[k].second > limit) expected = "Insufficient Memory  2";
            sum += takes[k].second;
        }
        s.search.search_memory_limit = limit;
        Screen shown;
        hl::push_text("e");
        hl::push_key(kit::KEY_ENTER);
        look_then_key(shown, kit::KEY_ESC);
        const int result = search_phone_list(s, PHONE_SEARCH_LINE);
        if (expected == "list") {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(picks(shown), all);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(on_screen(shown, expected)) << test_screen::joined(shown);
        }
    }
}

TEST_F(PhoneListTest, BrowsePassesOverEntriesWithoutANumberAndDialsOnD) {
    std::vector<Screen> seen(3);
    kit::headless::WindowInfo win;
    hl::push_action([&] { win = titled("Phone List Browse"); });
    look_then_key(seen[0], ' ');
    look_then_key(seen[1], kit::KEY_DOWN);
    look_then_key(seen[2], 'd');
    hl::push_key('x');  // the DIALING box
    EXPECT_EQ(browse_phone_list(s), 0);
    // Window inside at row 11, column 13.
    EXPECT_EQ(test_screen::text_at(seen[0], 12, 15).substr(0, 9), "Joe Smith");
    EXPECT_EQ(seen[0][12].substr(48, 8), "555-1212");
    EXPECT_EQ(inside(seen[0], 14, 15), "plumber");
    EXPECT_EQ(seen[0][17].substr(21, 40), "****  ESC to Quit, D to Dial   ****     ");
    EXPECT_EQ(seen[0][18].substr(21, 40), "**** ANY OTHER KEY TO CONTINUE ****     ");
    EXPECT_TRUE(on_screen(seen[0], "Phone List Browse"));
    EXPECT_EQ(std::vector<int>({win.rows, win.cols, win.view_rows, win.view_cols, win.row, win.col}),
              std::vector<int>({8, 55, 8, 55, 11, 13}));
    EXPECT_EQ(test_screen::text_at(seen[1], 12, 15).substr(0, 9), "Ann Jones");
    // "Nobody here at all" has no number: Bob comes next, his info on two lines.
    EXPECT_EQ(test_screen::text_at(seen[2], 12, 15).substr(0, 9), "Bob Brown");
    EXPECT_EQ(inside(seen[2], 14, 15), "555-9999 carpenter");
    EXPECT_EQ(inside(seen[2], 15, 13), "  weekends");
    EXPECT_EQ(modem_bytes(), "ATH1  DT(612)\rATH0\r");
    EXPECT_EQ(hl::open_window_count(), 0);
}

TEST_F(PhoneListTest, BrowseEndsOnEscOrAfterTheLastEntry) {
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(browse_phone_list(s), 0);
    EXPECT_EQ(hl::keys_left(), 0u);
    for (int i = 0; i < 4; ++i) hl::push_key(' ');
    EXPECT_EQ(browse_phone_list(s), 0);
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_EQ(modem_bytes(50), "");
    EXPECT_EQ(hl::open_window_count(), 0);
}

}  // namespace
