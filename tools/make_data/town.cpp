// The programme of services and the route files, from town.txt.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "console/route_entry.h"
#include "make_data.h"
#include "sign/route_number.h"

namespace make_data {

namespace {

struct Service {
    std::string typed, sign, file1, file2;
    std::vector<std::string> to, back;   // one or two lines, UTF-8
    bool night = false;
    std::vector<std::string> stops;      // direction 1
};

struct Town {
    std::map<std::string, std::vector<std::string>> pages;   // stop name -> its own texts
    std::vector<Service> services;
};

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// "line 1 | line 2", each part trimmed unless it is quoted.
std::vector<std::string> destination(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto bar = text.find('|', start);
        std::string part = trim(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"') part = part.substr(1, part.size() - 2);
        lines.push_back(part);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (lines.size() > 2) throw SourceError("a destination has at most two lines: " + std::string(text));
    return lines;
}

Town read_town(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError("cannot read " + path.string());
    Town town;
    std::string line, current_stop;
    Service* service = nullptr;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        auto fail = [&](const std::string& what) {
            throw SourceError(path.string() + ":" + std::to_string(number) + ": " + what);
        };
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        if (line[0] == ' ' || line[0] == '\t') {
            if (service == nullptr) fail("a stop outside a service");
            service->stops.push_back(text);
            continue;
        }
        const auto space = text.find(' ');
        const std::string key = text.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : trim(text.substr(space + 1));
        if (key == "stop") {
            current_stop = value;
            service = nullptr;
            town.pages[current_stop];
        } else if (key == "page") {
            if (current_stop.empty()) fail("a page outside a stop");
            town.pages[current_stop].push_back(value);
        } else if (key == "service") {
            current_stop.clear();
            town.services.emplace_back();
            service = &town.services.back();
            service->typed = value;
        } else if (service == nullptr) {
            fail("\"" + key + "\" outside a service");
        } else if (key == "sign") {
            service->sign = value;
        } else if (key == "files") {
            std::istringstream names(value);
            names >> service->file1 >> service->file2;
        } else if (key == "to") {
            service->to = destination(value);
        } else if (key == "back") {
            service->back = destination(value);
        } else if (key == "night") {
            service->night = true;
        } else {
            fail("unknown line \"" + key + "\"");
        }
    }
    return town;
}

// The number without its express star.
std::string plain_number(const std::string& typed) {
    return !typed.empty() && typed[0] == '*' ? typed.substr(1) : typed;
}

// Whether a text shows whole on the interior sign in the narrow font.
bool fits_interior(Simulator& sim, std::string_view utf8) {
    return sim.text_width(signsim::FONT_4X7, sim.glyphs_of_text(utf8)) <= signsim::INTERIOR_COLUMNS;
}

// "Átszállás: 2, 5, 12A" hints for the day services other than `self` that
// call at `stop`; a list too wide for the interior sign in the narrow font
// goes on in a further text ("12A, 23, 40E").
std::vector<std::string> transfer_hints(const Town& town, const Service& self, const std::string& stop,
                                        Simulator& sim) {
    std::vector<std::string> numbers;
    for (const Service& s : town.services) {
        const std::string n = plain_number(s.typed);
        if (s.night || n == plain_number(self.typed)) continue;
        if (std::find(s.stops.begin(), s.stops.end(), stop) == s.stops.end()) continue;
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    std::vector<std::string> hints;
    std::string hint;
    for (const std::string& n : numbers) {
        const std::string longer = hint.empty() ? (hints.empty() ? "Átszállás: " : "") + n : hint + ", " + n;
        if (!hint.empty() && !fits_interior(sim, longer + ",")) {
            hints.push_back(hint + ",");
            hint = n;
        } else {
            hint = longer;
        }
    }
    if (!hint.empty()) hints.push_back(hint);
    return hints;
}

std::string route_file(const Town& town, const Service& service, bool backwards, Simulator& sim) {
    std::vector<std::string> stops = service.stops;
    if (backwards) std::reverse(stops.begin(), stops.end());
    if (stops.size() < 2 || stops.size() > signsim::MAX_ROUTE_STOPS)
        throw SourceError(service.typed + ": a route has 2 to 200 stops");
    std::string out;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        std::vector<std::string> texts{stops[i]};
        if (i + 1 == stops.size()) texts.push_back("Végállomás");
        for (const std::string& h : transfer_hints(town, service, stops[i], sim)) texts.push_back(h);
        if (auto it = town.pages.find(stops[i]); it != town.pages.end())
            texts.insert(texts.end(), it->second.begin(), it->second.end());
        if (texts.size() > signsim::STOP_TEXT_FIELDS)
            throw SourceError(service.typed + ": stop " + stops[i] + " has more than ten texts");
        texts.resize(signsim::STOP_TEXT_FIELDS);
        for (std::size_t k = 0; k < texts.size(); ++k) {
            // Every character must show on the signs, and every text whole on
            // the interior sign, in the narrow font at least.
            if (!texts[k].empty() && !fits_interior(sim, texts[k]))
                throw SourceError("\"" + texts[k] + "\" is too wide for the interior sign");
            out += (k == 0 ? "" : ",") + text_field(to_file_bytes(texts[k]));
        }
        out += "\n";   // one line end after the last stop: no empty stop follows
    }
    return out;
}

std::string file_name(const std::string& name) {
    if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        throw SourceError("route file names are lower-case letters, digits and '_': \"" + name + "\"");
    return "jarat/" + name + ".lpx";
}

}  // namespace

void add_town(DataSet& out, const fs::path& sources, Simulator& sim) {
    const Town town = read_town(sources / "town.txt");
    std::string programme;
    for (const Service& s : town.services) {
        if (s.to.empty() || s.back.empty() || s.file1.empty() || s.file2.empty() || s.sign.empty())
            throw SourceError("service " + s.typed + " is incomplete");
        const std::string number = plain_number(s.typed);
        const auto letters = std::count_if(number.begin(), number.end(), [](char c) { return c < '0' || c > '9'; });
        if (number.empty() || number.size() > signsim::MAX_ROUTE_CHARS || letters > signsim::MAX_ROUTE_LETTERS)
            throw SourceError("service " + s.typed + ": at most " + std::to_string(signsim::MAX_ROUTE_CHARS) +
                              " characters, at most " + std::to_string(signsim::MAX_ROUTE_LETTERS) + " letters");
        std::vector<std::string> fields(signsim::PROGRAMME_FIELDS);
        fields[signsim::PROGRAMME_TYPED_NUMBER] = s.typed;
        fields[signsim::PROGRAMME_SIGN_NUMBER] = s.sign;
        const std::array<const std::string*, 2> route_files{&s.file1, &s.file2};
        const std::array<const std::vector<std::string>*, 2> destinations{&s.to, &s.back};
        for (std::size_t d = 0; d < 2; ++d) {
            const signsim::ProgrammeDirectionFields& at = signsim::PROGRAMME_DIRECTION_FIELDS[d];
            const std::vector<std::string>& lines = *destinations[d];
            fields[at.route_file] = *route_files[d];
            fields[at.destination_line_1] = lines.size() > 0 ? lines[0] : std::string();
            fields[at.destination_line_2] = lines.size() > 1 ? lines[1] : std::string();
            for (const int line : {at.destination_line_1, at.destination_line_2})
                if (!fields[line].empty()) sim.glyphs_of_text(fields[line]);
        }
        for (std::size_t k = 0; k < fields.size(); ++k)
            programme += (k == 0 ? "" : ",") + text_field(to_file_bytes(fields[k]));
        programme += "\n";
        out.add(file_name(s.file1), route_file(town, s, false, sim));
        out.add(file_name(s.file2), route_file(town, s, true, sim));
    }
    out.add("prog/menetrend.lpx", programme);
}

}  // namespace make_data
