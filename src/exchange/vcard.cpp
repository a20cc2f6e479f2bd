// vCards in and out, by RFC 6350's rules for folding and escaping; the
// reader also takes the 2.1 and 3.0 cards most address books still write
// (quoted-printable values, parameters without names, Latin-1 text).
#include <algorithm>
#include <string>
#include <utility>

#include "exchange/exchange.h"

namespace exchange {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view trimmed_view(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string trimmed(std::string_view text) { return std::string(trimmed_view(text)); }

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

struct Property {
    std::string name;                 // in capitals, without a group
    std::vector<std::string> params;  // as written, in capitals
    std::string value;
};

// "group.NAME;PARAM=x;\"q:uoted\":value"; false without a ":".
bool split_property(std::string_view line, Property& p) {
    std::size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    if (i == line.size()) return false;
    std::string_view name = line.substr(0, i);
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    p.name = upper(trimmed_view(name));
    bool quoted = false;
    std::size_t param = i + 1;  // where the parameter being read begins
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != ';' && c != ':')) continue;
        // Every byte between the separators, quotes included.
        if (i > param) p.params.push_back(upper(line.substr(param, i - param)));
        param = i + 1;
        if (c == ':') {
            p.value = std::string(line.substr(i + 1));
            return true;
        }
    }
    return false;
}

bool quoted_printable_param(const std::vector<std::string>& params) {
    for (const std::string& p : params)
        if (p == "ENCODING=QUOTED-PRINTABLE" || p == "QUOTED-PRINTABLE") return true;
    return false;
}

// A property line's start, for the quoted-printable test of a line going on.
bool quoted_printable_line(std::string_view logical) {
    Property p;
    return split_property(logical, p) && quoted_printable_param(p.params);
}

bool fail(VcardReader& r, const std::string& why) {
    r.error = why;
    return false;
}

std::string plain(std::string_view text) { return without_controls(as_utf8(text)); }

void finish_card(VcardReader& r, const VcardSink& sink) {
    VcardCard card = std::move(r.card);
    std::string name = plain(card.name);
    for (char& c : name)
        if (c == '\n' || c == '\t') c = ' ';
    card.name = trimmed(name);
    std::string number = plain(card.number);
    for (char& c : number)
        if (c == '\n') c = ' ';
    card.number = trimmed(number);
    card.note = plain(card.note);
    while (!card.note.empty() && (card.note.back() == '\n' || card.note.back() == ' ')) card.note.pop_back();
    r.card = {};
    r.has_fn = r.has_tel = r.has_note = false;
    sink(card);
}

// FN (else N's parts), the first TEL with a number and the first NOTE.
void take_field(VcardReader& r, const Property& p) {
    const std::string raw = quoted_printable_param(p.params) ? quoted_printable(p.value) : p.value;
    if (p.name == "FN" && !r.has_fn) {
        r.card.name = unescape(raw).front();
        r.has_fn = !trimmed_view(r.card.name).empty();
    } else if (p.name == "N" && !r.has_fn) {
        auto parts = unescape(raw, ';');
        parts.resize(5);
        std::string name;
        for (int k : {3, 1, 2, 0, 4}) {
            const std::string_view part = trimmed_view(parts[static_cast<std::size_t>(k)]);
            if (!part.empty()) name.append(name.empty() ? "" : " ").append(part);
        }
        r.card.name = name;
    } else if (p.name == "TEL" && !r.has_tel) {
        std::string number = unescape(raw).front();
        if (upper(number.substr(0, 4)) == "TEL:") number.erase(0, 4);
        // An extension is no part of the number.
        if (const std::size_t ext = upper(number).find(";EXT="); ext != std::string::npos) {
            r.card.extension = trimmed(number.substr(ext + 5, number.find(';', ext + 5) - ext - 5));
            number.erase(ext);
        }
        r.card.number = number;
        r.has_tel = !trimmed_view(number).empty();
    } else if (p.name == "NOTE" && !r.has_note) {
        r.card.note = unescape(raw).front();
        r.has_note = true;
    }
}

bool take_property(VcardReader& r, const std::string& logical, int line, bool too_long, const VcardSink& sink) {
    const auto at = [line] { return "line " + std::to_string(line) + ": "; };
    Property p;
    if (!split_property(logical, p)) {
        if (too_long && r.depth > 0) return true;  // a long value that lost its start
        if (r.depth == 0 && !r.card_seen) return fail(r, "not a vCard file: it does not begin with BEGIN:VCARD");
        return fail(r, at() + "this is no vCard line");
    }
    // Only BEGIN and END look at the value here.
    const std::string value = r.depth == 0 || p.name == "BEGIN" || p.name == "END" ? upper(trimmed_view(p.value)) : "";
    if (r.depth == 0) {
        if (p.name == "BEGIN" && value == "VCARD") {
            r.depth = 1;
            r.card = {};
            r.card.line = line;
            r.card_seen = true;
            return true;
        }
        if (!r.card_seen) return fail(r, "not a vCard file: it does not begin with BEGIN:VCARD");
        return fail(r, at() + "text outside the cards");
    }
    if (p.name == "BEGIN") {
        if (value == "VCARD") ++r.depth;  // a card inside a card (2.1 AGENT): left out
        return true;
    }
    if (p.name == "END") {
        if (value != "VCARD") return true;
        if (--r.depth == 0) finish_card(r, sink);
        return true;
    }
    if (r.depth > 1) return true;
    const bool wanted = p.name == "FN" || p.name == "N" || p.name == "TEL" || p.name == "NOTE";
    // What says nothing of the person: the card's own bookkeeping.
    static constexpr std::string_view BOOKKEEPING[] = {"VERSION", "PRODID", "UID", "REV", "KIND"};
    if (!wanted) {
        if (std::find(std::begin(BOOKKEEPING), std::end(BOOKKEEPING), p.name) == std::end(BOOKKEEPING) &&
            !p.name.starts_with("X-") &&
            std::find(r.card.left_out.begin(), r.card.left_out.end(), p.name) == r.card.left_out.end())
            r.card.left_out.push_back(p.name);
        return true;
    }
    if ((p.name == "TEL" && r.has_tel) || (p.name == "NOTE" && r.has_note)) {
        const std::string second = "second " + p.name;
        if (std::find(r.card.left_out.begin(), r.card.left_out.end(), second) == r.card.left_out.end())
            r.card.left_out.push_back(second);
        return true;
    }
    if (too_long) {
        r.card.changes.push_back("its " + p.name + " is longer than " + std::to_string(VCARD_LINE_MAX / 1024) +
                                 " KiB and is left out");
        return true;
    }
    take_field(r, p);
    return true;
}

bool end_logical(VcardReader& r, const VcardSink& sink) {
    if (!r.pending) return true;
    r.pending = false;
    const std::string logical = std::move(r.logical);
    r.logical.clear();
    return take_property(r, logical, r.logical_line, std::exchange(r.logical_too_long, false), sink);
}

void add_to_logical(VcardReader& r, std::string_view text) {
    if (r.logical.size() + text.size() > VCARD_LINE_MAX)
        r.logical_too_long = true;
    else
        r.logical.append(text);
}

bool take_line(VcardReader& r, std::string line, bool too_long, const VcardSink& sink) {
    ++r.line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (r.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    // A quoted-printable value goes on after a "=" at the end of its line.
    if (r.pending && !r.logical.empty() && r.logical.back() == '=' && quoted_printable_line(r.logical)) {
        r.logical.pop_back();
        add_to_logical(r, line);
        r.logical_too_long = r.logical_too_long || too_long;
        return true;
    }
    const bool continued = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    if (continued && r.pending) {
        add_to_logical(r, std::string_view(line).substr(1));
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
        std::optional<CutLine> line = r.lines.next(bytes, VCARD_LINE_MAX);
        if ((line ? line->too_long : r.lines.too_long) && r.line == 0)
            return fail(r, "not a vCard file: it does not begin with BEGIN:VCARD");
        if (line && !take_line(r, std::move(line->text), line->too_long, sink)) return false;
    }
    return true;
}

bool vcard_finish(VcardReader& r, const VcardSink& sink) {
    if (!r.error.empty()) return false;
    if (std::optional<CutLine> line = r.lines.rest())
        if (!take_line(r, std::move(line->text), line->too_long, sink)) return false;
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
