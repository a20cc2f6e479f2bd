// vCards in and out, by RFC 6350's rules for folding and escaping; the
// reader also takes the 2.1 and 3.0 cards most address books still write
// (quoted-printable values, parameters without names, Latin-1 text).
#include <algorithm>
#include <string>
#include <utility>

#include "exchange/exchange.h"

namespace exchange {

namespace {

constexpr char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = capital(c);
    return out;
}

// Whether text is `caps` (ASCII capitals) ignoring the case of its letters.
bool is(std::string_view text, std::string_view caps) {
    if (text.size() != caps.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (capital(text[i]) != caps[i]) return false;
    return true;
}

bool begins(std::string_view text, std::string_view caps) {
    return text.size() >= caps.size() && is(text.substr(0, caps.size()), caps);
}

std::size_t find_caseless(std::string_view text, std::string_view caps) {
    for (std::size_t at = 0; at + caps.size() <= text.size(); ++at)
        if (is(text.substr(at, caps.size()), caps)) return at;
    return std::string_view::npos;
}

// Without the blanks and tabs around it, as calendars read a value too.
std::string_view trimmed_view(std::string_view text) { return value_as_read(text); }
std::string trimmed(std::string_view text) { return std::string(value_as_read(text)); }

// A text value's escapes undone; parts split at unescaped `separator` (0: none).
std::vector<std::string> unescape(std::string_view value, char separator = 0) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            if (next == 'n' || next == 'N')
                parts.back() += '\n';
            else if (next == '\\' || next == ',' || next == ';' || next == ':')
                parts.back() += next;
            else
                parts.back() += std::string{c, next};  // not an escape: kept as written
        } else if (separator != 0 && c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The same for a value of one part; most hold no escape at all.
std::string unescaped(std::string_view value) {
    if (value.find('\\') == std::string_view::npos) return std::string(value);
    return std::move(unescape(value).front());
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string quoted_printable(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '=' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 && hex_digit(value[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The properties the reader looks at; the others are only named.
enum class Known { OTHER, BEGIN, END, FN, N, TEL, NOTE };

Known known(std::string_view name) {
    switch (name.size()) {
        case 1: return is(name, "N") ? Known::N : Known::OTHER;
        case 2: return is(name, "FN") ? Known::FN : Known::OTHER;
        case 3: return is(name, "END") ? Known::END : is(name, "TEL") ? Known::TEL : Known::OTHER;
        case 4: return is(name, "NOTE") ? Known::NOTE : Known::OTHER;
        case 5: return is(name, "BEGIN") ? Known::BEGIN : Known::OTHER;
        default: return Known::OTHER;
    }
}

// A property as it lies in its line: every card's lines pass here.
struct Property {
    std::string_view name;  // without a group, trimmed, as written
    Known kind = Known::OTHER;
    std::string_view value;
    bool quoted_printable = false;
};

// "group.NAME;PARAM=x;\"q:uoted\":value"; false without a ":".
bool split_property(std::string_view line, Property& p) {
    std::size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    if (i == line.size()) return false;
    std::string_view name = line.substr(0, i);
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    p.name = trimmed_view(name);
    p.kind = known(p.name);
    bool quoted = false;
    std::size_t param = i + 1;  // where the parameter being read begins
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != ';' && c != ':')) continue;
        // Every byte between the separators, quotes included.
        if (i > param) {
            const std::string_view text = line.substr(param, i - param);
            if (is(text, "ENCODING=QUOTED-PRINTABLE") || is(text, "QUOTED-PRINTABLE")) p.quoted_printable = true;
        }
        param = i + 1;
        if (c == ':') {
            p.value = line.substr(i + 1);
            return true;
        }
    }
    return false;
}

// A property line's start, for the quoted-printable test of a line going on.
bool quoted_printable_line(std::string_view logical) {
    Property p;
    return split_property(logical, p) && p.quoted_printable;
}

bool fail(VcardReader& r, const std::string& why) {
    r.error = why;
    return false;
}

// The text in UTF-8 without control characters; ASCII, the most of it, in place.
void make_plain(std::string& text) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        text = without_controls(as_utf8(text));
        return;
    }
    for (char& c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7F) c = ' ';
}

// Blanks for line breaks (and tabs, when asked), and none at either end.
void one_line(std::string& text, bool tabs) {
    for (char& c : text)
        if (c == '\n' || (tabs && c == '\t')) c = ' ';
    const std::string_view kept = trimmed_view(text);
    if (kept.size() == text.size()) return;
    text = std::string(kept);
}

void finish_card(VcardReader& r, const VcardSink& sink) {
    VcardCard card = std::move(r.card);
    make_plain(card.name);
    one_line(card.name, true);
    make_plain(card.number);
    one_line(card.number, false);
    make_plain(card.note);
    while (!card.note.empty() && (card.note.back() == '\n' || card.note.back() == ' ')) card.note.pop_back();
    r.card = {};
    r.has_fn = r.has_tel = r.has_note = false;
    sink(card);
}

// The number of a TEL, and its extension apart.
void take_number(VcardReader& r, std::string_view raw) {
    std::string number = unescaped(raw);
    if (begins(number, "TEL:")) number.erase(0, 4);
    // An extension is no part of the number.
    if (const std::size_t ext = find_caseless(number, ";EXT="); ext != std::string::npos) {
        r.card.extension = trimmed(number.substr(ext + 5, number.find(';', ext + 5) - ext - 5));
        number.erase(ext);
    }
    r.has_tel = !trimmed_view(number).empty();
    r.card.number = std::move(number);
}

// FN (else N's parts), the first TEL with a number and the first NOTE.
void take_field(VcardReader& r, const Property& p) {
    std::string decoded;
    if (p.quoted_printable) decoded = quoted_printable(p.value);
    const std::string_view raw = p.quoted_printable ? std::string_view(decoded) : p.value;
    if (p.kind == Known::FN && !r.has_fn) {
        r.card.name = unescaped(raw);
        r.has_fn = !trimmed_view(r.card.name).empty();
    } else if (p.kind == Known::N && !r.has_fn) {
        auto parts = unescape(raw, ';');
        parts.resize(5);
        std::string name;
        for (int k : {3, 1, 2, 0, 4}) {
            const std::string_view part = trimmed_view(parts[static_cast<std::size_t>(k)]);
            if (!part.empty()) name.append(name.empty() ? "" : " ").append(part);
        }
        r.card.name = name;
    } else if (p.kind == Known::TEL && !r.has_tel) {
        take_number(r, raw);
    } else if (p.kind == Known::NOTE && !r.has_note) {
        r.card.note = unescaped(raw);
        r.has_note = true;
    }
}

// A property the card does not take: said once by its name, unless it is
// the card's own bookkeeping, which says nothing of the person.
void leave_out(VcardReader& r, std::string_view name) {
    static constexpr std::string_view BOOKKEEPING[] = {"VERSION", "PRODID", "UID", "REV", "KIND"};
    for (std::string_view b : BOOKKEEPING)
        if (is(name, b)) return;
    if (begins(name, "X-")) return;
    std::string caps = upper(name);
    if (std::find(r.card.left_out.begin(), r.card.left_out.end(), caps) == r.card.left_out.end())
        r.card.left_out.push_back(std::move(caps));
}

bool take_property(VcardReader& r, std::string_view logical, int line, bool too_long, const VcardSink& sink) {
    const auto at = [line] { return "line " + std::to_string(line) + ": "; };
    Property p;
    if (!split_property(logical, p)) {
        if (too_long && r.depth > 0) return true;  // a long value that lost its start
        if (r.depth == 0 && !r.card_seen) return fail(r, "not a vCard file: it does not begin with BEGIN:VCARD");
        return fail(r, at() + "this is no vCard line");
    }
    // Only BEGIN and END look at the value here.
    const auto vcard = [&p] { return is(trimmed_view(p.value), "VCARD"); };
    if (r.depth == 0) {
        if (p.kind == Known::BEGIN && vcard()) {
            r.depth = 1;
            r.card = {};
            r.card.line = line;
            r.card_seen = true;
            return true;
        }
        if (!r.card_seen) return fail(r, "not a vCard file: it does not begin with BEGIN:VCARD");
        return fail(r, at() + "text outside the cards");
    }
    if (p.kind == Known::BEGIN) {
        if (vcard()) ++r.depth;  // a card inside a card (2.1 AGENT): left out
        return true;
    }
    if (p.kind == Known::END) {
        if (!vcard()) return true;
        if (--r.depth == 0) finish_card(r, sink);
        return true;
    }
    if (r.depth > 1) return true;
    const bool tel = p.kind == Known::TEL, note = p.kind == Known::NOTE;
    if (!tel && !note && p.kind != Known::FN && p.kind != Known::N) {
        leave_out(r, p.name);
        return true;
    }
    if ((tel && r.has_tel) || (note && r.has_note)) {
        const std::string second = tel ? "second TEL" : "second NOTE";
        if (std::find(r.card.left_out.begin(), r.card.left_out.end(), second) == r.card.left_out.end())
            r.card.left_out.push_back(second);
        return true;
    }
    if (too_long) {
        r.card.changes.push_back("its " + upper(p.name) + " is longer than " + std::to_string(VCARD_LINE_MAX / 1024) +
                                 " KiB and is left out");
        return true;
    }
    take_field(r, p);
    return true;
}

bool end_logical(VcardReader& r, const VcardSink& sink) {
    if (!r.pending) return true;
    r.pending = false;
    // Looked at where it lies, then emptied: its room serves the next one.
    const bool ok = take_property(r, r.logical, r.logical_line, std::exchange(r.logical_too_long, false), sink);
    r.logical.clear();
    return ok;
}

void add_to_logical(VcardReader& r, std::string_view text) {
    if (r.logical.size() + text.size() > VCARD_LINE_MAX)
        r.logical_too_long = true;
    else
        r.logical.append(text);
}

bool take_line(VcardReader& r, std::string_view line, bool too_long, const VcardSink& sink) {
    ++r.line;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (r.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    // A quoted-printable value goes on after a "=" at the end of its line.
    if (r.pending && !r.logical.empty() && r.logical.back() == '=' && quoted_printable_line(r.logical)) {
        r.logical.pop_back();
        add_to_logical(r, line);
        r.logical_too_long = r.logical_too_long || too_long;
        return true;
    }
    const bool continued = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    if (continued && r.pending) {
        add_to_logical(r, line.substr(1));
        r.logical_too_long = r.logical_too_long || too_long;
        return true;
    }
    if (!end_logical(r, sink)) return false;
    if (trimmed_view(line).empty() && !too_long) return true;
    r.pending = true;
    r.logical_line = r.line;
    r.logical_too_long = too_long;
    add_to_logical(r, line);
    return true;
}

}  // namespace

bool vcard_feed(VcardReader& r, std::string_view bytes, const VcardSink& sink) {
    if (!r.error.empty()) return false;
    while (!bytes.empty()) {
        // A line whole in these bytes is read where it lies.
        if (r.lines.partial.empty() && !r.lines.too_long) {
            const std::size_t end = bytes.find('\n');
            if (end != std::string_view::npos && end <= VCARD_LINE_MAX) {
                const std::string_view line = bytes.substr(0, end);
                bytes.remove_prefix(end + 1);
                if (!take_line(r, line, false, sink)) return false;
                continue;
            }
        }
        std::optional<CutLine> line = r.lines.next(bytes, VCARD_LINE_MAX);
        if ((line ? line->too_long : r.lines.too_long) && r.line == 0)
            return fail(r, "not a vCard file: it does not begin with BEGIN:VCARD");
        if (line && !take_line(r, line->text, line->too_long, sink)) return false;
    }
    return true;
}

bool vcard_finish(VcardReader& r, const VcardSink& sink) {
    if (!r.error.empty()) return false;
    if (std::optional<CutLine> line = r.lines.rest())
        if (!take_line(r, line->text, line->too_long, sink)) return false;
    if (!end_logical(r, sink)) return false;
    if (!r.card_seen) return fail(r, "not a vCard file: it holds no BEGIN:VCARD");
    if (r.depth > 0)
        return fail(r, "the file ends inside the card of line " + std::to_string(r.card.line) + ": it is cut short");
    return true;
}

std::string escape_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == ',' || c == ';') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string fold_line(std::string_view line) {
    std::string out;
    std::size_t room = 75;  // octets on a line, then 74 after the blank that continues it
    while (line.size() > room) {
        std::size_t cut = room;
        // Never inside a UTF-8 sequence.
        while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = 74;
    }
    out.append(line);
    out += "\r\n";
    return out;
}

namespace {

std::string replaced(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(what, at);
        out.append(text.substr(at, found == std::string_view::npos ? found : found - at));
        if (found == std::string_view::npos) return out;
        out.append(with);
        at = found + what.size();
    }
}

// N: the last word the family name, the words before it the given names.
std::string structured_name(const std::string& name) {
    const std::size_t last = name.find_last_of(' ');
    if (last == std::string::npos) return escape_text(name) + ";;;;";
    return escape_text(name.substr(last + 1)) + ";" + escape_text(name.substr(0, last)) + ";;;";
}

}  // namespace

std::string vcard_of(const PhoneCard& card) {
    std::string out = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    const std::string name = replaced(card.name, NAME_BLANK, " ");
    if (!card.uid.empty()) out += fold_line("UID:" + escape_text(card.uid));
    out += fold_line("FN:" + escape_text(name));
    out += fold_line("N:" + structured_name(name));
    // TYPE=home: address books that know no untyped number still take it.
    if (card.number && !card.number->empty()) out += fold_line("TEL;VALUE=text;TYPE=home:" + escape_text(*card.number));
    if (!card.info.empty()) out += fold_line("NOTE:" + escape_text(replaced(card.info, NOTE_BAR, "|")));
    out += "END:VCARD\r\n";
    return out;
}

}  // namespace exchange
