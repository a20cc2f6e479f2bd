#include "dos/fixture.h"

#include "common/file_size_limit.h"
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <utility>

namespace {

using dos::Mode;

std::vector<std::string> read_lines(const std::string& path, std::size_t max_chars = 200) {
    std::vector<std::string> lines;
    auto f = dos::open_file(path, Mode::READ);
    if (!f) return {"<no file>"};
    std::string line;
    while (dos::read_line(*f, line, max_chars)) lines.push_back(line);
    EXPECT_TRUE(dos::at_end(*f));
    EXPECT_TRUE(dos::close_file(std::move(f)));
    return lines;
}

TEST_F(DosTest, TextWritesCrLfAndReadsItBack) {
    auto f = dos::open_file("NOTE.TXT", Mode::WRITE);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(dos::write_text(*f, "first line\nsecond\n...\n"));
    EXPECT_TRUE(dos::close_file(std::move(f)));
    EXPECT_EQ(read("NOTE.TXT"), "first line\r\nsecond\r\n...\r\n");
    EXPECT_EQ(read_lines("note.txt"), (std::vector<std::string>{"first line\n", "second\n", "...\n"}));
}

TEST_F(DosTest, TextReadingAcceptsLfAndStopsAtCtrlZ) {
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\n", {"a\n", "b\n"}},
        {"a\r\nb", {"a\n", "b"}},  // last line without a break
        {"a\rb\r\n", {"a\rb\n"}},  // a lone CR stays
        {"a\r\n\x1a"
         "hidden\r\n",
         {"a\n"}},
        {"\x1a", {}},
        {"", {}},
        {"x\r", {"x\r"}},
    };
    for (const auto& c : cases) {
        write("IN.TXT", c.bytes);
        EXPECT_EQ(read_lines("IN.TXT"), c.lines) << c.bytes;
    }
}

TEST_F(DosTest, ReadLineStopsLikeFgets) {
    write("IN.TXT", "abcdef\r\nxy\r\n");
    EXPECT_EQ(read_lines("IN.TXT", 4), (std::vector<std::string>{"abc", "def", "\n", "xy\n"}));
    // Splitting between CR and LF still gives one line break.
    EXPECT_EQ(read_lines("IN.TXT", 7), (std::vector<std::string>{"abcdef", "\n", "xy\n"}));
    auto f = dos::open_file("IN.TXT", Mode::READ);
    std::string line = "old";
    EXPECT_FALSE(dos::read_line(*f, line, 1));  // no room for anything
    EXPECT_EQ(line, "");
}

// The lines of DOS text as a plain reader takes them, with the position
// after each: the bytes before a ^Z, CR LF as one "\n", cut like fgets.
std::vector<std::pair<std::string, uint64_t>> plain_reader_lines(std::string_view bytes, std::size_t max_chars) {
    std::vector<std::pair<std::string, uint64_t>> lines;
    std::string line;
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] != '\x1a') {
        const bool cr_lf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        line += cr_lf ? '\n' : bytes[i];
        i += cr_lf ? 2 : 1;
        if (line.back() == '\n' || line.size() == max_chars - 1) lines.emplace_back(std::exchange(line, {}), i);
    }
    if (!line.empty()) lines.emplace_back(line, i);
    return lines;
}

TEST_F(DosTest, LinesAcrossAFillOfTheReaderAreTheLinesOfAPlainReader) {
    // Each kind of line end inside the reader's buffer and placed at every
    // offset around the end of its first fill (64 KiB), read whole and in
    // short pieces.
    const std::string pieces[] = {"ab\r\n",
                                  "ab\n",
                                  "a\rb\r\n",
                                  "\r\n",
                                  "\n",
                                  "a\tb\r\n",
                                  "\r\r\n",
                                  "x\r",
                                  "x\ry\x1aunread\r\n",
                                  std::string(300, 'L') + "\r\n"};
    for (const std::string& piece : pieces) {
        for (std::size_t before = 0; before < 10; ++before) {
            // (A ^Z inside the buffer would hide the place at its end.)
            const std::string inside = before % 2 == 0 ? piece : "";
            const std::string bytes = "first\r\n" + inside + std::string(65536 - before - 9 - inside.size(), 'p') +
                                      "\r\n" + piece + "tail\r\nlast";
            write("IN.TXT", bytes);
            for (const std::size_t max_chars : {std::size_t{255}, std::size_t{7}}) {
                auto f = dos::open_file("IN.TXT", Mode::READ);
                ASSERT_TRUE(f);
                std::vector<std::pair<std::string, uint64_t>> read;
                for (std::string line; dos::read_line(*f, line, max_chars);)
                    read.emplace_back(line, dos::read_position(*f));
                EXPECT_EQ(read, plain_reader_lines(bytes, max_chars)) << piece << " " << before << " " << max_chars;
            }
        }
    }
}

TEST_F(DosTest, AReadPositionLeadsBackToItsLine) {
    // Positions count the bytes of the file, line ends as they are stored;
    // lines longer than one buffer of the reader and a split line included.
    const std::string long_line(70000, 'L');
    write("IN.TXT", "first\r\nsecond\n" + long_line +
                        "\r\nabcdef\r\nlast\x1a"
                        "hidden");
    auto f = dos::open_file("IN.TXT", Mode::READ);
    ASSERT_TRUE(f);
    std::vector<std::pair<uint64_t, std::string>> seen;
    std::string line;
    for (uint64_t at = dos::read_position(*f); dos::read_line(*f, line, 100000); at = dos::read_position(*f))
        seen.emplace_back(at, line);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2].first, 14u);  // "first\r\n" and "second\n"
    EXPECT_EQ(seen[4].second, "last");
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        ASSERT_TRUE(dos::seek_to(*f, it->first));
        ASSERT_TRUE(dos::read_line(*f, line, 100000));
        EXPECT_EQ(line, it->second) << it->first;
    }
    ASSERT_TRUE(dos::seek_to(*f, seen[3].first + 3));  // inside a line: the rest of it
    ASSERT_TRUE(dos::read_line(*f, line, 100000));
    EXPECT_EQ(line, "def\n");
    auto out = dos::open_file("OUT.TXT", Mode::WRITE);
    EXPECT_FALSE(dos::seek_to(*out, 0));  // reading only

    // A CR LF split between two fills of the reader is still one line end.
    write("IN.TXT", std::string(65535, 'x') + "\r\ny\r\n");
    auto split = dos::open_file("IN.TXT", Mode::READ);
    ASSERT_TRUE(dos::read_line(*split, line, 100000));
    EXPECT_EQ(line, std::string(65535, 'x') + "\n");
    ASSERT_TRUE(dos::read_line(*split, line, 100000));
    EXPECT_EQ(line, "y\n");
    EXPECT_EQ(dos::read_position(*split), 65540u);
}

TEST_F(DosTest, ASeekBackReadsWhatAnotherProgramAddedMeanwhile) {
    // Seeks among the bytes read already and at the end of the file: the
    // lines added to the file after they were read are read too.
    write("IN.TXT", "one\r\ntwo\r\n");
    auto f = dos::open_file("IN.TXT", Mode::READ);
    ASSERT_TRUE(f);
    std::string line;
    ASSERT_TRUE(dos::read_line(*f, line, 100));
    const uint64_t second = dos::read_position(*f);
    write("IN.TXT", "one\r\ntwo\r\nthree\r\n");
    ASSERT_TRUE(dos::seek_to(*f, second));
    std::vector<std::string> lines;
    while (dos::read_line(*f, line, 100)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"two\n", "three\n"}));
    write("IN.TXT", "one\r\ntwo\r\nthree\r\nfour\r\n");
    ASSERT_TRUE(dos::seek_to(*f, second));
    lines.clear();
    while (dos::read_line(*f, line, 100)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"two\n", "three\n", "four\n"}));
}

TEST_F(DosTest, ASeekBeforeAnyReadReadsOnFromThere) {
    // A file opened and sent at once to a place inside a page, at a page
    // start and past a fill: the rest of it is read from there, through
    // the fills that follow.
    std::string bytes;
    for (int i = 0; bytes.size() < 200000; ++i) bytes += "line " + std::to_string(i) + "\n";
    write("IN.TXT", bytes);
    for (const uint64_t at : {uint64_t{5}, uint64_t{4095}, uint64_t{4096}, uint64_t{4097}, uint64_t{70001}}) {
        auto f = dos::open_file("IN.TXT", Mode::READ);
        ASSERT_TRUE(f);
        ASSERT_TRUE(dos::seek_to(*f, at));
        std::string read, line;
        while (dos::read_line(*f, line, 100)) read += line;
        EXPECT_EQ(read, bytes.substr(at)) << at;
    }
}

TEST_F(DosTest, SkippingToLinesWithAPlaceFindsWhatReadingEveryLineFinds) {
    // The pieces holding "NEEDLE", read one by one and read after skipping
    // to the lines with a place: the same pieces at the same positions.
    // Places across a fill of the reader (64 KiB), in a line longer than
    // two fills, in a split line, on a last line without its break, and
    // past a ^Z (not read).
    const auto pieces_with = [&](bool skip) {
        std::vector<std::pair<uint64_t, std::string>> found;
        auto f = dos::open_file("IN.TXT", Mode::READ);
        EXPECT_TRUE(f);
        const dos::PlaceFinder find = [](std::string_view text) { return text.find("NEEDLE"); };
        std::string piece;
        for (;;) {
            if (skip && !dos::skip_to_line_with(*f, find, 6)) break;
            const uint64_t at = dos::read_position(*f);
            if (!dos::read_line(*f, piece, 255)) break;
            if (piece.find("NEEDLE") != std::string::npos) found.emplace_back(at, piece);
        }
        return found;
    };
    std::string text;
    const auto line_to = [&](std::size_t end, std::string_view tail) {
        text += std::string(end - text.size() - tail.size(), 'a');
        text += tail;
    };
    for (const std::size_t cross : {65536u - 6, 65536u - 3, 65536u - 1, 65536u}) {
        text.clear();
        line_to(100, "\r\n");
        line_to(cross, "NEEDLE x\r\n");
        line_to(cross + 500, "\r\nNEE\r\nDLE\r\n");
        text += std::string(150000, 'b') + "NEEDLE" + std::string(300, 'c') + "NEEDLE\r\n";
        text += std::string(252, 'd') + "NEEDLE\r\nlast NEEDLE";
        write("IN.TXT", text + "\x1a"
                               "NEEDLE\r\n");
        const auto every = pieces_with(false);
        EXPECT_EQ(every.size(), 4u) << cross;  // the one cut by a piece's end is in neither
        EXPECT_EQ(pieces_with(true), every) << cross;
        write("IN.TXT", text);
        EXPECT_EQ(pieces_with(true), every) << cross;
    }
    write("IN.TXT", "none here\r\n\x1a");
    EXPECT_TRUE(pieces_with(true).empty());
}

TEST_F(DosTest, BinaryPassesBytesUnchanged) {
    const std::string bytes("a\r\nb\n\x1a\0z", 8);
    auto w = dos::open_file("KIVEL.CAT", Mode::WRITE, dos::Content::BINARY);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(dos::write_bytes(*w, bytes.data(), bytes.size()));
    EXPECT_TRUE(dos::close_file(std::move(w)));
    EXPECT_EQ(read("KIVEL.CAT"), bytes);
    auto r = dos::open_file("kivel.cat", Mode::READ, dos::Content::BINARY);
    std::string back(20, '-');
    EXPECT_EQ(dos::read_bytes(*r, back.data(), back.size()), bytes.size());
    EXPECT_EQ(back.substr(0, bytes.size()), bytes);
    EXPECT_TRUE(dos::at_end(*r));
}

TEST_F(DosTest, AppendKeepsWhatTheFileHeldAndCreatesWhenMissing) {
    auto f = dos::open_file("AA010595.NT1", Mode::APPEND);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(dos::write_text(*f, "one\n...\n"));
    EXPECT_TRUE(dos::close_file(std::move(f)));
    write("AA010595.NT1", read("AA010595.NT1") + "\x1a");  // an editor's end marker
    f = dos::open_file("aa010595.NT1", Mode::APPEND);
    EXPECT_TRUE(dos::write_text(*f, "two\n...\n"));
    EXPECT_TRUE(dos::close_file(std::move(f)));
    EXPECT_EQ(read("AA010595.NT1"), "one\r\n...\r\ntwo\r\n...\r\n");
    EXPECT_FALSE(fs::exists(root / "aa010595.nt1"));
    // Opening and closing without writing changes nothing, not even the marker.
    write("B.TXT", "x\x1a");
    EXPECT_TRUE(dos::close_file(dos::open_file("B.TXT", Mode::APPEND)));
    EXPECT_EQ(read("B.TXT"), "x\x1a");
}

TEST_F(DosTest, WriteToAFullDiskIsReported) {
    // A device in a file's place is not a file: nothing is written to it.
    ASSERT_EQ(symlink("/dev/full", (root / "FULL.TXT").c_str()), 0);
    for (Mode m : {Mode::WRITE, Mode::APPEND}) EXPECT_EQ(dos::open_file("FULL.TXT", m), nullptr);

    // A large write fails at once, and nothing more is accepted.
    const test_files::FileSizeLimit limit(1000);
    auto f = dos::open_file("BIG.TXT", Mode::WRITE, dos::Content::BINARY);
    ASSERT_NE(f, nullptr);
    std::string big(200000, 'x');
    EXPECT_FALSE(dos::write_bytes(*f, big.data(), big.size()));
    EXPECT_FALSE(dos::write_text(*f, "more"));
    EXPECT_FALSE(dos::close_file(std::move(f)));
}

// A file size limit stands in for a full disk on a regular file: the old
// content comes back whole, a file that did not exist is not left behind.
TEST_F(DosTest, FailedAppendLeavesTheFileAsItWas) {
    const struct {
        const char* name;
        const char* old;  // nullptr: no file before
    } cases[] = {{"AA010595.NT1", "old note\r\n...\r\n"},
                 {"AA010595.NT2", "old note\r\n...\r\n\x1a"},
                 {"AA010695.NT1", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.old) write(c.name, c.old);
        const std::string before = c.old ? read(c.name) : "";
        auto f = dos::open_file(c.name, Mode::APPEND);
        ASSERT_NE(f, nullptr);
        bool closed = true;
        {
            test_files::FileSizeLimit limit(before.size() + 10);
            dos::write_text(*f, std::string(100, 'n') + "\n");
            closed = dos::close_file(std::move(f));
        }
        EXPECT_FALSE(closed);
        if (c.old) {
            EXPECT_EQ(read(c.name), before);
        } else {
            EXPECT_FALSE(fs::exists(root / c.name));
        }
    }
}

TEST_F(DosTest, OpenFailuresGiveNoFile) {
    make_dir("notes");
    EXPECT_EQ(dos::open_file("MISSING.TXT", Mode::READ), nullptr);
    EXPECT_EQ(dos::open_file("\\NOTES", Mode::READ), nullptr);  // a directory
    EXPECT_EQ(dos::open_file("\\NOTES", Mode::WRITE), nullptr);
    EXPECT_EQ(dos::open_file("\\NO\\NEW.TXT", Mode::WRITE), nullptr);
    EXPECT_EQ(dos::open_file("Q:\\NEW.TXT", Mode::APPEND), nullptr);
    EXPECT_FALSE(dos::close_file(nullptr));
    if (geteuid() != 0) {  // root reads anything
        write("SECRET.TXT", "x");
        fs::permissions(root / "SECRET.TXT", fs::perms::none);
        EXPECT_EQ(dos::open_file("SECRET.TXT", Mode::READ), nullptr);
    }
}

TEST_F(DosTest, HostPathsOpenAsGivenAndNeverAsDevices) {
    // A file outside every drive, by its host path, read as a DOS text.
    fs::path outside;
    ASSERT_NO_FATAL_FAILURE(test_files::make_temp_dir("dos_host_", outside));
    test_files::write_file(outside / "Cal Export.ics", "a\r\nb\n");
    auto f = dos::open_host_file((outside / "Cal Export.ics").string(), Mode::READ);
    ASSERT_NE(f, nullptr);
    std::string line;
    EXPECT_TRUE(dos::read_line(*f, line, 10));
    EXPECT_EQ(line, "a\n");
    EXPECT_TRUE(dos::close_file(std::move(f)));
    EXPECT_EQ(dos::open_host_file(outside.string(), Mode::READ), nullptr);  // a directory
    EXPECT_EQ(dos::open_host_file((outside / "NUL").string(), Mode::READ), nullptr);
    EXPECT_EQ(dos::open_host_file("", Mode::READ), nullptr);
    test_files::remove_temp_dir(outside);
}

TEST_F(DosTest, WrongDirectionIsRefused) {
    write("A.TXT", "abc");
    auto r = dos::open_file("A.TXT", Mode::READ);
    EXPECT_FALSE(dos::write_text(*r, "x"));
    auto w = dos::open_file("B.TXT", Mode::WRITE);
    std::string line;
    EXPECT_FALSE(dos::read_line(*w, line, 10));
    char c;
    EXPECT_EQ(dos::read_bytes(*w, &c, 1), 0u);
    EXPECT_EQ(read("A.TXT"), "abc");
}

TEST_F(DosTest, NulSwallowsWritesAndReadsEmpty) {
    for (const char* name : {"NUL", "nul.txt", "C:\\NUL"}) {
        auto w = dos::open_file(name, Mode::WRITE);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(dos::write_text(*w, "gone\n"));
        EXPECT_TRUE(dos::close_file(std::move(w)));
    }
    auto r = dos::open_file("NUL", Mode::READ);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(dos::at_end(*r));
    EXPECT_TRUE(fs::is_empty(root));
}

class PrinterTest : public DosTest {};

TEST_F(PrinterTest, PrnAndLpt1PipeIntoThePrinterCommand) {
    const fs::path out = root / "printed";
    env.set("KIVEL_PRINTER", "cat >> '" + out.string() + "'");
    int asked = 0;  // a printer that takes it all at once is never waited for
    for (const char* name : {"PRN", "lpt1", "C:\\ANY\\DIR\\Prn.Txt", "LPT1.OUT"}) {
        auto f = dos::open_file(name, Mode::WRITE);
        ASSERT_NE(f, nullptr) << name;
        dos::set_wait_hook(*f, [&asked] { return ++asked > 0; });
        EXPECT_TRUE(dos::write_text(*f, std::string(name) + "\n\f\n"));
        EXPECT_TRUE(dos::close_file(std::move(f))) << name;
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(read(out), "PRN\r\n\f\r\nlpt1\r\n\f\r\nC:\\ANY\\DIR\\Prn.Txt\r\n\f\r\nLPT1.OUT\r\n\f\r\n");
    EXPECT_EQ(dos::open_file("PRN", Mode::READ), nullptr);
}

TEST_F(PrinterTest, FailingPrinterCommandIsReported) {
    env.set("KIVEL_PRINTER", "exit 3");
    auto f = dos::open_file("PRN", Mode::WRITE);
    ASSERT_NE(f, nullptr);
    std::string big(300000, 'x');  // more than a pipe holds: the reader is gone
    dos::write_bytes(*f, big.data(), big.size());
    EXPECT_FALSE(dos::close_file(std::move(f)));

    env.set("KIVEL_PRINTER", "cat >/dev/null; exit 1");
    f = dos::open_file("PRN", Mode::WRITE);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(dos::write_text(*f, "page\n"));
    EXPECT_FALSE(dos::close_file(std::move(f)));
}

TEST_F(PrinterTest, APrinterThatTakesNothingIsGivenUpAndEnded) {
    // It never reads and never ends. The hook is asked while the program
    // waits (for room in the pipe, or for the end); its "no" gives up at once,
    // and the command goes with the program it started.
    const fs::path pids = root / "pids";
    env.set("KIVEL_PRINTER", "sleep 1000 & echo $! > '" + pids.string() + "'; wait");
    for (const std::size_t size : {std::size_t{10}, std::size_t{300000}}) {
        SCOPED_TRACE(size);
        auto f = dos::open_file("PRN", Mode::WRITE);
        ASSERT_NE(f, nullptr);
        int asked = 0;
        dos::set_wait_hook(*f, [&asked] { return ++asked < 3; });
        const auto start = std::chrono::steady_clock::now();
        const std::string text(size, 'x');
        const bool written = dos::write_bytes(*f, text.data(), text.size());
        EXPECT_FALSE(dos::close_file(std::move(f)) && written);
        EXPECT_EQ(asked, 3);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(dos::PRINTER_WAIT_MS));
        pid_t sleeper = 0;
        ASSERT_TRUE(std::ifstream(pids) >> sleeper);
        // Ended: gone, or a zombie left for the system to reap (its parent went first).
        std::string stat;
        std::getline(std::ifstream("/proc/" + std::to_string(sleeper) + "/stat"), stat);
        EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << stat;
        fs::remove(pids);
    }
}

// A command that leaves the process group for a session of its own is
// still ended with the printer at the give-up.
TEST_F(PrinterTest, APrinterInASessionOfItsOwnIsEndedToo) {
    const fs::path pids = root / "pids";
    for (const std::string& cmd : {"setsid sh -c 'echo $$ > \"$0\"; exec sleep 1000' '" + pids.string() + "'",
                                   "(setsid sh -c 'echo $$ > \"$0\"; exec sleep 1000' '" + pids.string() + "' &)"}) {
        SCOPED_TRACE(cmd);
        env.set("KIVEL_PRINTER", cmd);
        auto f = dos::open_file("PRN", Mode::WRITE);
        ASSERT_NE(f, nullptr);
        int asked = 0;
        dos::set_wait_hook(*f, [&asked] { return ++asked < 3; });
        EXPECT_TRUE(dos::write_text(*f, "x\n"));
        EXPECT_FALSE(dos::close_file(std::move(f)));
        pid_t sleeper = 0;
        ASSERT_TRUE(std::ifstream(pids) >> sleeper);
        std::string stat;
        for (int i = 0; i < 100; ++i) {
            stat.clear();
            std::getline(std::ifstream("/proc/" + std::to_string(sleeper) + "/stat"), stat);
            if (stat.empty() || stat.find(") Z ") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << stat;
        if (!stat.empty() && stat.find(") Z ") == std::string::npos) kill(sleeper, SIGKILL);
        fs::remove(pids);
    }
}

TEST_F(PrinterTest, PrinterFoundOnPathOrNone) {
    env.set("KIVEL_PRINTER", std::nullopt);
    env.set("PATH", "");
    EXPECT_EQ(dos::open_file("PRN", Mode::WRITE), nullptr);

    make_dir("bin");
    const fs::path out = root / "spooled";
    write("bin/lpr", "#!/bin/sh\n/bin/cat > '" + out.string() + "'\necho request queued\n");
    fs::permissions(root / "bin/lpr", fs::perms::owner_all);
    env.set("PATH", (root / "bin").string());
    auto f = dos::open_file("PRN", Mode::WRITE);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(dos::write_text(*f, "to paper\n"));
    EXPECT_TRUE(dos::close_file(std::move(f)));
    EXPECT_EQ(read(out), "to paper\r\n");
}

}  // namespace
