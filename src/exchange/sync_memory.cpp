// The memory of a pair as plain text, a version line first:
//   KIVEL sync 1 ics
//   G <size> <mtime> <file>              a note file and, below it,
//   u <hash>                             each of its notes' hashes in order
//   I <hash> <size> <mtime> <uid> <file> [r] an item (r: it repeats) and, below it,
//   n <hash> <twin> <file>               each note it is
// Fields are split by tabs; a tab, a line break or "%" in a name is %XX.
#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <cstdio>
#include <string>

#include "exchange/sync.h"

namespace exchange {

namespace {

// Writes a sync memory as text, reads it back, and compares two ordered lists of note hashes.
// Writer and reader mirror each other: a line is split at its tabs and handed to take_line, which
// hangs "u" and "n" lines on the group or item added last, so the order of lines carries meaning.
// A closing "end" line marks the text as whole. Reading gives up at the first line that does not
// fit and returns no partial memory. Equal hashes count as equal notes in the comparison.
constexpr std::string_view HEADER = "KIVEL sync 1 ";

// "%" is escaped too, or a name that really holds "%09" would come back with a tab in it.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        unsigned value = 0;
        // The count includes the "%" itself: "%2" at the end leaves 2 and is refused.
        if (text.size() - i < 3) return std::nullopt;
        const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        // from_chars stops quietly at the first character that is no hex digit, so "%2G" would
        // pass as 2 without the check of the end pointer.
        if (r.ec != std::errc() || r.ptr != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

std::string hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Empty fields are kept, and even an empty line gives one field, so take_line can look at f[0]
// unasked. The views point into the line and live no longer than its text.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return out;
        at = tab + 1;
    }
}

// The whole text must be the number: blanks, a leading "+" or an overflow fail. After a failure
// out may still have been set, as "12x" leaves 12 there.
template <typename Number>
bool number(std::string_view text, Number& out, int base = 10) {
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A line below the header into the memory; why not, or nullptr.
const char* take_line(SyncMemory& m, const std::vector<std::string_view>& f) {
    // The field count is tested along with the letter, before any later field is indexed.
    if (f[0] == "G" && f.size() == 4) {
        SyncGroup g;
        const auto name = unescaped(f[3]);
        if (!number(f[1], g.size) || !number(f[2], g.mtime) || !name || name->empty()) return "a damaged file line";
        g.name = *name;
        m.groups.push_back(std::move(g));
    } else if (f[0] == "u" && f.size() == 2) {
        uint64_t h = 0;
        if (m.groups.empty() || !number(f[1], h, 16)) return "a damaged note line";
        m.groups.back().units.push_back(h);
    } else if (f[0] == "I" && (f.size() == 6 || (f.size() == 7 && f[6] == "r"))) {
        SyncItem i;
        const auto uid = unescaped(f[4]);
        const auto file = unescaped(f[5]);
        if (!number(f[1], i.hash, 16) || !number(f[2], i.size) || !number(f[3], i.mtime) || !uid || uid->empty() ||
            !file || file->empty())
            return "a damaged item line";
        i.uid = *uid;
        i.file = *file;
        i.repeats = f.size() == 7;
        m.items.push_back(std::move(i));
    } else if (f[0] == "n" && f.size() == 4) {
        SyncUnit u;
        const auto group = unescaped(f[3]);
        // A link needs an item above it. The twin counts earlier entries of the same hash, from 0,
        // so it can't be negative.
        if (m.items.empty() || !number(f[1], u.hash, 16) || !number(f[2], u.twin) || u.twin < 0 || !group ||
            group->empty())
            return "a damaged link line";
        u.group = *group;
        m.items.back().units.push_back(std::move(u));
    } else {
        return "an unknown line";
    }
    return nullptr;
}

}  // namespace

uint64_t sync_hash(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    // The bytes are taken unsigned, since a negative char would flip the upper bits too. The
    // results are stored in the memory, so another formula would make every known note look
    // changed.
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001b3ULL;
    // The length mixed in last: a cheap guard against two notes alike but for a tail.
    return hash ^ (static_cast<uint64_t>(bytes.size()) * 0x9e3779b97f4a7c15ULL);
}

std::string sync_memory_text(const SyncMemory& m) {
    std::string out = std::string(HEADER) + m.kind + "\n";
    for (const SyncGroup& g : m.groups) {
        out += "G\t" + std::to_string(g.size) + "\t" + std::to_string(g.mtime) + "\t" + escaped(g.name) + "\n";
        for (uint64_t h : g.units) out += "u\t" + hex(h) + "\n";
    }
    for (const SyncItem& i : m.items) {
        out += "I\t" + hex(i.hash) + "\t" + std::to_string(i.size) + "\t" + std::to_string(i.mtime) + "\t" +
               escaped(i.uid) + "\t" + escaped(i.file) + (i.repeats ? "\tr" : "") + "\n";
        for (const SyncUnit& u : i.units)
            out += "n\t" + hex(u.hash) + "\t" + std::to_string(u.twin) + "\t" + escaped(u.group) + "\n";
    }
    // Without this line, a text cut exactly at a line break would read as a shorter but valid
    // memory.
    out += "end\n";
    return out;
}

std::optional<SyncMemory> read_sync_memory(std::string_view text, std::string& error) {
    const auto fail = [&error](int line, const std::string& why) -> std::optional<SyncMemory> {
        error = "line " + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    SyncMemory m;
    int line_no = 0;
    bool ended = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        // The unfinished line is not counted yet, hence the + 1.
        if (nl == std::string_view::npos) return fail(line_no + 1, "cut short");
        const std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        ++line_no;
        if (ended) return fail(line_no, "text after the end");
        if (line_no == 1) {
            if (!line.starts_with(HEADER)) return fail(1, "not a sync memory of this version");
            m.kind = std::string(line.substr(HEADER.size()));
            if (m.kind != "ics" && m.kind != "vcf") return fail(1, "an unknown kind");
            continue;
        }
        if (line == "end") {
            ended = true;
            continue;
        }
        if (const char* why = take_line(m, fields_of(line))) return fail(line_no, why);
    }
    if (line_no == 0) return fail(1, "empty");
    if (!ended) return fail(line_no, "cut short");
    return m;
}

// For each unit before, became is its index in now or -1, and same tells whether its hash is
// unchanged. What is left in added has no counterpart before.
UnitDiff diff_units(const std::vector<uint64_t>& before, const std::vector<uint64_t>& now) {
    UnitDiff d;
    d.became.assign(before.size(), -1);
    d.same.assign(before.size(), false);
    d.added.assign(now.size(), true);
    // The same bytes, in order: each unit before takes the first like it
    // after the last one taken.
    std::unordered_map<uint64_t, std::vector<std::size_t>> where;
    // The places are pushed in rising order, which lower_bound below relies on.
    for (std::size_t j = 0; j < now.size(); ++j) where[now[j]].push_back(j);
    std::size_t from = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto found = where.find(before[i]);
        if (found == where.end()) continue;
        // Matches never cross: from A B C to B A C, A takes 1 and C takes 2, while B, found only
        // at 0, gets no match and the B at 0 stays added.
        const auto at = std::lower_bound(found->second.begin(), found->second.end(), from);
        if (at == found->second.end()) continue;
        d.became[i] = static_cast<int>(*at);
        d.same[i] = true;
        d.added[*at] = false;
        from = *at + 1;
    }
    // Of the rest, those between the same two kept units pair up in order.
    std::size_t j = 0;
    // From A X C to A Y Z C, A and C are kept at 0 and 3, X becomes Y at 1, and Z stays added.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (d.same[i]) {
            j = static_cast<std::size_t>(d.became[i]) + 1;
            continue;
        }
        // A kept unit at j ends the gap: j stays put, so further units before it remain -1 until
        // the next kept one moves j on.
        if (j < now.size() && d.added[j]) {
            d.became[i] = static_cast<int>(j);
            d.added[j] = false;
            ++j;
        }
    }
    return d;
}

}  // namespace exchange
