// Phone list lines into name, number and information.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "phone/phone.h"

namespace {

using namespace phone;

struct SplitCase {
    std::string line, name;
    std::optional<std::string> number;  // none: the line holds none
    std::string info;
};

TEST(SplitEntry, NameNumberAndInfo) {
    const SplitCase cases[] = {
        {"name n. name 555-1212  some info about the person", "name n. name", "555-1212", "some info about the person"},
        // The number ends at the first character that is not a number character.
        {"Joe Smith (612) 555-1212 plumber\r\n", "Joe Smith", "(612)", "555-1212 plumber"},
        {"Joe 1212 roofs\n", "Joe", "1212", "roofs"},
        {"\r 555-1212 info", "(no name)", "555-1212", "info"},
        {"Joe 9,555-1212,,3 fax\n", "Joe", "9,555-1212,,3", "fax"},
        // The first word is never part of the number.
        {"5551212 info", "5551212", std::nullopt, " info"},
        // Info of fewer than two characters.
        {"Bob 555-1212", "Bob", "555-1212", "(No INFO Available)"},
        {"Bob 555-1212 x\r\n", "Bob", "555-1212", "(No INFO Available)"},
        {"Bob 555-1212   \r\n", "Bob", "555-1212", "(No INFO Available)"},
        {"Bob 555-1212 xy\n", "Bob", "555-1212", "xy"},
        {"Ann 555-1212 line one |  line two", "Ann", "555-1212", "line one \n  line two"},
        // Tabs are blanks.
        {"\tJoe\tSmith\t555-1212\tplumber\n", "Joe\tSmith", "555-1212", "plumber"},
        // Cut to 30 characters before the blanks are trimmed.
        {"Alexandra Bartholomew Fitzwil Esquire 555-1212 lawyer", "Alexandra Bartholomew Fitzwil", "555-1212",
         "lawyer"},
        {"Joe " + std::string(40, '5') + " x", "Joe", std::string(30, '5'), "(No INFO Available)"},
        {"Joe 555-1212 " + std::string(150, 'i') + "\n", "Joe", "555-1212", std::string(144, 'i')},
        // Without a number: the name runs to the first blank, the info is the
        // rest with its line break.
        {"Joe 3rd Smith 555-1212\n", "Joe", std::nullopt, " 3rd Smith 555-1212\n"},
        {"Joe 3rd Smith 555-1212\r\n", "Joe", std::nullopt, " 3rd Smith 555-1212\r\n"},
        {"  5551212 info\n", "", std::nullopt, "  5551212 info\n"},
        {"Joe\tSmith\n", "Joe", std::nullopt, "\tSmith\n"},
        {"Nobody|else\n", "Nobody|else", std::nullopt, ""},
        {"Joe 12 xx|yy\n", "Joe", std::nullopt, " 12 xx\nyy\n"},
        {"", "", std::nullopt, ""},
        {"\r\n", "", std::nullopt, ""},
        {"   \n", "", std::nullopt, "   \n"},
    };
    for (const auto& c : cases) {
        const PhoneEntry e = split_entry(c.line);
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.number, c.number) << c.line;
        EXPECT_EQ(e.info, c.info) << c.line;
    }
}

TEST(SplitEntry, FieldsAreCutByCharactersNotBytes) {
    // 29 letters and an umlaut: 30 characters, 31 bytes; the 31st character goes.
    const std::string name = std::string(14, 'a') + " " + std::string(14, 'b') + "\xc3\xab";
    const PhoneEntry e = split_entry(name + "c 555-1212 info");
    EXPECT_EQ(e.name, name);
    const PhoneEntry long_info = split_entry("Joe 555-1212 " + std::string(143, 'i') + "\xc3\xab" + "z");
    EXPECT_EQ(long_info.info, std::string(143, 'i') + "\xc3\xab");
}

TEST(SplitEntry, EveryLineSplitsAsTheRuleForAnyLineSplitsIt) {
    // Plain ASCII lines take a short way; lines built of every kind of part
    // (and bytes that must leave the short way: UTF-8, CP437, CR, ^Z) give
    // the parts, and the name's characters, the rule for any line gives.
    const std::string long_name = "Alexandra Bartholomew Fitzwilliam Esquire";
    const std::string names[] = {"",
                                 "Joe",
                                 "\tJoe Smith ",
                                 "  Ann",
                                 long_name,
                                 std::string(29, 'a') + "\xc3\xab" + "c",
                                 "Jos\xc3\xa9",
                                 "\x82t\x82",
                                 "Nobody|else",
                                 "\r",
                                 "a\rb"};
    const std::string numbers[] = {"", " 12", " 555-1212", " (612) 555-1212", " " + std::string(40, '5'), "\t9,555,,3"};
    const std::string infos[] = {"",
                                 " x",
                                 "  plumber, evenings |  street 1",
                                 " " + std::string(150, 'i'),
                                 " " + std::string(143, 'i') + "\xc3\xab" + "z",
                                 "\tinfo\t",
                                 " a\rb",
                                 " x\x1ay",
                                 "   "};
    const std::string ends[] = {"", "\n", "\r\n", "\r"};
    for (const auto& name : names)
        for (const auto& number : numbers)
            for (const auto& info : infos)
                for (const auto& end : ends) {
                    const std::string line = name + number + info + end;
                    const PhoneEntryParts got = split_entry_parts(line), want = detail::split_any_entry_parts(line);
                    EXPECT_EQ(got.name, want.name) << line;
                    EXPECT_EQ(got.number, want.number) << line;
                    EXPECT_EQ(got.info, want.info) << line;
                    EXPECT_EQ(got.name_chars, want.name_chars) << line;
                }
}

}  // namespace
