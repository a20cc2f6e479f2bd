// The import of vCards into the phone list: each card a line as the list
// writes one, what is changed on the way said, and the lines the list (or
// the file, before) holds already left out. Built small like the other
// commands: it keeps thousands of cards fast by allocating little for each.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "core/core.h"
#include "dos/dos.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "kit/kit.h"
#include "phone/phone.h"

namespace exchange {

using namespace command_detail;

namespace {

// What the list shows of a line, as lines are compared: its name, number
// and information (its "|" the line breaks they show as).
void key_into(std::string& key, const phone::PhoneEntryParts& e) {
    const std::string_view number = phone::shown_number(e.number);
    key.clear();
    key.reserve(e.name.size() + number.size() + e.info.size() + 2);
    key.append(e.name).append(1, '\x1f').append(number).append(1, '\x1f');
    const std::size_t info = key.size();
    key.append(e.info);
    std::replace(key.begin() + static_cast<long>(info), key.end(), '|', '\n');
}

// The key of a line as read from the list, its line break left out.
void phone_key(std::string& key, std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    key_into(key, phone::split_entry_parts(line));
}

// A number as the phone list finds and dials it: its digits, hyphens,
// commas and parentheses; blanks, dots and slashes become hyphens.
std::string list_number(std::string_view number, bool& dropped) {
    std::string out;
    dropped = false;
    for (char c : number) {
        if (std::string_view("0123456789,()").find(c) != std::string_view::npos)
            out += c;
        else if (c == '-' || c == ' ' || c == '.' || c == '/' || c == '\t') {
            if (!out.empty() && out.back() != '-') out += '-';
        } else {
            dropped = true;
        }
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
}

// A line's texts in CP437 when that holds all of them (as text_for_file
// keeps them); false, and left in UTF-8, when it does not.
bool as_cp437(std::array<std::string, 3>& texts) {
    std::array<std::string, 3> cp437;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::optional<std::string> one = kit::utf8_as_cp437(texts[i]);
        if (!one) return false;
        cp437[i] = std::move(*one);
    }
    texts = std::move(cp437);
    return true;
}

struct CardImport {
    const ExchangeRun& run;
    std::string_view file;
    // Each line taken and its key, one after the other in one text: an
    // import takes thousands.
    struct Taken {
        std::size_t at, size, key_size;
        bool there = false;  // in the file before, or in the list
    };
    std::string text = {};
    std::vector<Taken> taken = {};
    // The lines by their keys, one of each key: an open hash table of
    // their numbers, NONE where it is free.
    static constexpr std::size_t NONE = ~std::size_t{0};
    std::vector<std::size_t> slots = {};
    std::size_t keys = 0;
    std::string line = {}, key = {};  // the card's, made where the one before's were
    int there = 0, reported = 0;

    std::string_view line_of(const Taken& t) const { return std::string_view(text).substr(t.at, t.size); }
    std::string_view key_of(std::size_t i) const {
        return std::string_view(text).substr(taken[i].at + taken[i].size, taken[i].key_size);
    }

    // The slot of this key: the line's that has it, or a free one.
    std::size_t& slot_of(std::string_view wanted) {
        std::size_t at = std::hash<std::string_view>{}(wanted) & (slots.size() - 1);
        while (slots[at] != NONE && key_of(slots[at]) != wanted) at = (at + 1) & (slots.size() - 1);
        return slots[at];
    }

    // Every line's key in the table; of the lines that share one, all but
    // the first there already.
    void index_keys() {
        std::size_t size = 16;
        while (size < 2 * taken.size()) size *= 2;
        slots.assign(size, NONE);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            std::size_t& slot = slot_of(key_of(i));
            if (slot == NONE) {
                slot = i;
                ++keys;
            } else {
                taken[i].there = true;
                ++there;
            }
        }
    }

    // The line of this key, when one is taken and not yet found there.
    Taken* not_yet_there(std::string_view wanted) {
        const std::size_t i = slot_of(wanted);
        if (i == NONE || taken[i].there) return nullptr;
        return &taken[i];
    }

    long added() const {
        return std::count_if(taken.begin(), taken.end(), [](const Taken& t) { return !t.there; });
    }

    [[gnu::cold]] void report(const VcardCard& c, const std::string& name, const std::string& what) {
        say(run, std::string(file) + ":" + std::to_string(c.line) + ": \"" + name + "\": " + what);
    }

    // The card's number as the list writes one; none when it holds none
    // the list can read.
    std::string number_for(const VcardCard& c, bool& changed) {
        bool dropped = false;
        std::string number = list_number(c.number, dropped);
        if (number.size() < 4) {
            if (!c.number.empty()) {
                report(c, c.name, "its number \"" + c.number + "\" is none the phone list can read, left out");
                changed = true;
            }
            return "";
        }
        if (dropped) {
            report(c, c.name, "its number \"" + c.number + "\" is kept as " + number);
            changed = true;
        }
        return number;
    }

    // The note as the list's information, the extension before it.
    std::string info_for(const VcardCard& c, bool& changed) {
        std::string info;
        info.reserve(c.note.size());
        for (char ch : c.note) {
            if (ch == '|')
                info += NOTE_BAR;  // the list would show a line break
            else
                info += ch == '\n' ? '|' : ch;
        }
        if (!c.extension.empty()) {
            const std::string ext = "ext " + c.extension;
            info = info.empty() ? ext : ext + "|" + info;
            report(c, c.name, "its extension is kept in the information as \"" + ext + "\"");
            changed = true;
        }
        return info;
    }

    void report_left_out(const VcardCard& c, bool& changed) {
        if (c.left_out.empty()) return;
        std::string what;
        for (std::size_t i = 0; i < c.left_out.size(); ++i)
            what += (i == 0 ? "" : i + 1 == c.left_out.size() ? " and " : ", ") + c.left_out[i];
        report(c, c.name, "its " + what + (c.left_out.size() == 1 ? " is" : " are") + " left out");
        changed = true;
    }

    // The list line of a name, number and information, as long as a line
    // may be, and whether the list reads it back as it was meant: made in
    // `line`, and its key, from the reading back, in `key`.
    void make_line(const VcardCard& c, const std::string& number, const std::string& info, bool& changed) {
        // Without a number the list takes the first blank to end the name.
        std::string name = number.empty() ? "" : c.name;
        if (number.empty()) {
            for (char ch : c.name) {
                if (ch == ' ')
                    name += NAME_BLANK;
                else
                    name += ch;
            }
        }
        std::array<std::string, 3> text{std::move(name), number, info};
        if (!as_cp437(text)) {
            report(c, c.name, "kept in UTF-8: CP437 cannot hold all of its text");
            changed = true;
        }
        line = text[0];
        if (!number.empty()) line.append(1, ' ').append(text[1]);
        if (!text[2].empty()) line.append(1, ' ').append(text[2]);
        if (line.size() > phone::PHONE_LINE_MAX) {
            line.resize(kit::text_prefix_bytes(line, phone::PHONE_LINE_MAX));
            while (line.size() > phone::PHONE_LINE_MAX) line.pop_back();
            report(c, c.name, "its line is cut to " + std::to_string(phone::PHONE_LINE_MAX) + " characters");
            changed = true;
        }
        const phone::PhoneEntryParts back = phone::split_entry_parts(line);
        if (back.name != text[0] || (!number.empty() && !(back.number && *back.number == text[1]))) {
            report(c, c.name,
                   "the phone list reads it back as the name \"" + kit::text_as_utf8(back.name) +
                       "\" and the number \"" + std::string(phone::shown_number(back.number)) + "\"");
            changed = true;
        }
        if (line.ends_with('\r') || line.ends_with('\n'))
            phone_key(key, line);  // as the list reads it, without its line break
        else
            key_into(key, back);
    }

    void take(const VcardCard& c) {
        bool changed = false;
        for (const std::string& change : c.changes) {
            report(c, c.name, change);
            changed = true;
        }
        if (c.name.empty()) {
            say(run, std::string(file) + ":" + std::to_string(c.line) + ": not taken: a card without a name");
            ++reported;
            return;
        }
        const std::string number = number_for(c, changed);
        const std::string info = info_for(c, changed);
        report_left_out(c, changed);
        make_line(c, number, info, changed);
        if (changed) ++reported;
        taken.push_back({text.size(), line.size(), key.size()});
        text.append(line).append(key);
    }
};

}  // namespace

std::string phone_line_of(const VcardCard& card, const ExchangeRun& run, std::string_view file, bool& changed) {
    CardImport import{run, file};
    const std::string number = import.number_for(card, changed);
    const std::string info = import.info_for(card, changed);
    import.report_left_out(card, changed);
    import.make_line(card, number, info, changed);
    return std::move(import.line);
}

namespace {

// The new lines at the end of the list, after a line break its last line
// lacks; false when they cannot all be written.
bool append_to_list(const std::string& list, std::optional<char> last, const CardImport& import) {
    auto out = dos::open_file(list, dos::Mode::APPEND);
    bool ok = out != nullptr;
    if (ok && last && *last != '\n' && *last != '\x1a') ok = dos::write_text(*out, "\n");
    for (const CardImport::Taken& t : import.taken)
        if (!t.there) ok = ok && dos::write_text(*out, import.line_of(t)) && dos::write_text(*out, "\n");
    if (out) ok = dos::close_file(std::move(out)) && ok;
    return ok;
}

// The import's lines the list holds already are left out (and counted as
// there): the list is read line by line as it reads itself, so that only
// the import's lines are kept, however long it is. Its last byte, for the
// append.
std::optional<char> drop_lines_there(const std::string& list, CardImport& import) {
    auto file = dos::open_file(list, dos::Mode::READ);
    if (!file) return std::nullopt;  // no list yet
    const std::optional<char> last = dos::last_byte(*file);
    std::size_t found = 0;
    std::string line, key;
    while (found < import.keys && dos::read_line(*file, line, phone::PHONE_LINE_MAX + 1)) {
        phone_key(key, line);
        if (CardImport::Taken* t = import.not_yet_there(key)) {
            t->there = true;
            ++found;
        }
    }
    dos::close_file(std::move(file));
    import.there += static_cast<int>(found);
    return last;
}

// The bytes of a card's texts, as the cards kept are counted.
std::size_t card_bytes(const VcardCard& c) {
    std::size_t n = sizeof c + c.name.size() + c.number.size() + c.extension.size() + c.note.size();
    for (const auto* texts : {&c.left_out, &c.changes})
        for (const std::string& t : *texts) n += sizeof t + t.size();
    return n;
}

// The whole file read once, taking nothing: can it be read, and is it no
// more than one import takes? nullopt (said on run.err) when it is not to
// be imported; else its cards, while they fit in KEPT_ENTRIES_MAX bytes
// (an empty optional inside: the file is to be read again).
[[gnu::cold]] std::optional<std::optional<std::deque<VcardCard>>> vcf_checked(const ExchangeRun& run,
                                                                              std::string_view host_path) {
    const std::string file(run.input_name.empty() ? host_path : run.input_name);
    VcardReader reader;
    int cards = 0;
    std::optional<std::deque<VcardCard>> kept{std::in_place};
    std::size_t kept_bytes = 0;
    const VcardSink count = [&](VcardCard& c) {
        ++cards;
        if (!kept) return;
        kept_bytes += card_bytes(c);
        if (kept_bytes > KEPT_ENTRIES_MAX)
            kept.reset();
        else
            kept->push_back(std::move(c));
    };
    std::string why;
    if (!feed_file(host_path, why, [&](std::string_view bytes) {
            return vcard_feed(reader, bytes, count) && cards <= IMPORT_CARDS_MAX;
        })) {
        say(run, file + ": cannot be read: " + why);
        return std::nullopt;
    }
    if (cards > IMPORT_CARDS_MAX) {
        say(run, file + ": more than " + std::to_string(IMPORT_CARDS_MAX) + " cards; nothing was imported");
        return std::nullopt;
    }
    if (!vcard_finish(reader, count)) {
        say(run, file + ": " + reader.error + "; nothing was imported");
        return std::nullopt;
    }
    return kept;
}

}  // namespace

[[gnu::cold]] int import_vcf(const core::State& state, const ExchangeRun& run, std::string_view host_path) {
    const std::string file(run.input_name.empty() ? host_path : run.input_name);
    const auto checked = vcf_checked(run, host_path);
    if (!checked) return 2;
    CardImport import{run, file};
    const std::string list = phone::phone_list_path(state);
    // The look at the list and the append it decides happen under one lock,
    // so imports side by side add each card once.
    const auto lock = dos::lock_directory(state.base_dir);
    if (!lock) {
        say(run, "cannot write the phone list " + list + ": " + std::strerror(errno != 0 ? errno : EIO) +
                     "; nothing was added");
        return 2;
    }
    if (*checked) {
        for (const VcardCard& c : **checked) import.take(c);  // as a second reading would give them
    } else {
        VcardReader reader;
        const VcardSink take = [&](const VcardCard& c) { import.take(c); };
        std::string why;
        const bool read =
            feed_file(host_path, why, [&](std::string_view bytes) { return vcard_feed(reader, bytes, take); });
        if (!read || !vcard_finish(reader, take)) {
            say(run,
                file + ": " + (read ? reader.error : why) + " (it changed while it was read); nothing was imported");
            return 2;
        }
    }
    import.index_keys();
    const std::optional<char> last = drop_lines_there(list, import);
    const long added = import.added();
    if (added > 0 && !append_to_list(list, last, import)) {
        say(run, "cannot write the phone list " + list + ": " + std::strerror(errno != 0 ? errno : EIO) +
                     "; nothing was added");
        return 2;
    }
    std::fprintf(run.out, "%s: %s added to the phone list, %d already there\n", file.c_str(),
                 count_of(added, "line").c_str(), import.there);
    if (import.reported > 0) {
        say(run, file + ": " + count_of(import.reported, "card") + " not taken as " +
                     (import.reported == 1 ? "it was" : "they were") + " (see above)");
        return 1;
    }
    return 0;
}

}  // namespace exchange
