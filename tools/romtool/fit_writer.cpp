// Writes the demo outline fonts rom/fit/<name>.fit. The glyph outlines come from a free
// CJK font installed by the system (fonts-noto-cjk): tools/fitconv/cff_outlines.py reads
// its CFF outlines and stem hints into text, and this writer encodes them as "FWJ1" glyph
// programs. data/fit/fonts.txt names each font file and its source; data/fit/*.txt other
// than that list the characters to keep besides ASCII and kana.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "romtool.h"
#include "romtool_io.h"
#include "ui2d/fonts/fit_write.h"

namespace fs = std::filesystem;

namespace {

// Turns outline fonts into game font images by way of a line-based glyph text. fit_build reads the
// font list, runs the Python converter over a source font and face, parses its output into a
// Converted and hands that to write_font, which derives the standard stem widths, encodes the
// glyphs and writes the image. fit_run enters at the parsing step with a text already made. Stem
// widths must be known before the first glyph is encoded, since the encoder takes them as input.
struct Converted {
    int32_t upm = 1000, ascent = 880;
    std::vector<std::pair<int32_t, int32_t>> classes;
    std::vector<FitSourceGlyph> glyphs;
};

// Reads line by line, the first word choosing the case; lines with an unknown tag are ignored.
// Stem, mask and drawing lines add to the glyph in progress, which reaches c.glyphs at its "end"
// line, so a glyph cut off before that is dropped. False means the file could not be opened; an
// opened file without glyphs still gives true, and fit_build checks for that itself.
bool parse_glyphs(const fs::path& p, Converted& c) {
    std::ifstream in(p);
    if (!in) return false;
    std::string line;
    FitSourceGlyph g;
    bool in_glyph = false;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "font") {
            ls >> c.upm >> c.ascent;
        } else if (tag == "class") {
            int32_t i, h, v;
            ls >> i >> h >> v;
            if (i >= 0 && i < 256) {
                // Classes may arrive in any order: the list grows to the highest index seen, and
                // indices skipped on the way hold {0, 0}.
                if (c.classes.size() <= size_t(i)) c.classes.resize(size_t(i) + 1);
                c.classes[size_t(i)] = {h, v};
            }
        } else if (tag == "glyph") {
            // Starting from a fresh glyph clears the stems and ops of the one before, since g
            // lives across lines.
            g = FitSourceGlyph{};
            int32_t code;
            ls >> code >> g.class_selector >> g.advance;
            g.code = uint16_t(code);
            in_glyph = true;
        } else if (tag == "h" || tag == "v") {
            int32_t pos, w;
            ls >> pos >> w;
            auto& list = tag == "h" ? g.hstems : g.vstems;
            // Position and width go into one flat list, so positions sit at even indices and
            // widths at odd ones; standard_widths relies on this.
            list.push_back(pos);
            list.push_back(w);
        } else if (tag == "k") {
            std::string hex;
            ls >> hex;
            FitSourceOp op{'k', {}, {}};
            // Two hex digits make one mask byte: "E0A0" gives mask[0] = 0xE0 and mask[1] = 0xA0.
            // Digits past the eighth byte and an odd last digit are ignored, and bytes not given
            // stay 0.
            for (size_t i = 0; i + 1 < hex.size() && i / 2 < 8; i += 2)
                op.mask[i / 2] = uint8_t(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
            g.ops.push_back(op);
        } else if (tag == "m" || tag == "l" || tag == "c") {
            FitSourceOp op{tag[0], {}, {}};
            // A curve carries three points, thus six numbers; a move or a line carries one point.
            const int n = tag == "c" ? 6 : 2;
            for (int i = 0; i < n; ++i) ls >> op.v[i];
            g.ops.push_back(op);
        } else if (tag == "end" && in_glyph) {
            c.glyphs.push_back(g);
            in_glyph = false;
        }
    }
    return true;
}

// The system interpreter comes first because distribution packages such as python3-fonttools
// install for it; another python3 earlier on PATH may not see them.
std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

bool convert(const fs::path& tools, const std::string& src, const std::string& face,
             const std::vector<fs::path>& charsets, const fs::path& tmp, Converted& c) {
    // The converter's standard output is redirected into tmp, which is then parsed. A non-zero
    // exit status stops here, so partial output of a failed run is not read.
    std::string cmd = "'" + python() + "' '" + (tools / "fitconv" / "cff_outlines.py").string() + "' '" + src +
                      "' " + face;
    for (const auto& f : charsets) cmd += " '" + f.string() + "'";
    cmd += " > '" + tmp.string() + "'";
    if (std::system(cmd.c_str()) != 0) return false;
    return parse_glyphs(tmp, c);
}

// The 15 most frequent stem widths of the set become the face's standard widths.
void standard_widths(const Converted& c, int32_t out[15]) {
    std::map<int32_t, int> freq;
    for (const auto& g : c.glyphs)
        for (const auto* l : {&g.hstems, &g.vstems})
            for (size_t i = 1; i < l->size(); i += 2)
                if ((*l)[i] > 0) ++freq[(*l)[i]];
    std::vector<std::pair<int, int32_t>> by;
    // Negated counts make the ascending sort put the most frequent width first, and equal counts
    // fall back to the smaller width. With 80 and 60 seen three times each and 90 once, out starts
    // 60, 80, 90 and the other twelve entries are 0.
    for (const auto& [w, n] : freq) by.push_back({-n, w});
    std::sort(by.begin(), by.end());
    for (int i = 0; i < 15; ++i) out[i] = i < int(by.size()) ? by[size_t(i)].second : 0;
}

// The result is an exit status, 0 for success. Glyphs the encoder refuses do not make it fail:
// they are left out of the image and listed on stderr.
int write_font(const Converted& c, const std::string& name, const fs::path& out) {
    FitImageSource img;
    img.name = name;
    img.units_per_em = c.upm;
    img.ascent = c.ascent;
    img.classes = c.classes;
    standard_widths(c, img.stem_widths);
    int skipped = 0;
    std::string codes;
    for (const auto& g : c.glyphs) {
        std::string err;
        auto prog = fit_encode_fwj1(g, img.stem_widths, &err);
        // An empty program is the encoder's sign of refusal, so the glyph is noted by code and the
        // loop goes on.
        if (prog.empty()) {
            ++skipped;
            char hex[16];
            std::snprintf(hex, sizeof hex, " U+%04X", g.code);
            codes += hex;
            continue;
        }
        img.glyphs.push_back(FitImageGlyph{g.code, 0, std::move(prog)});
    }
    if (skipped)
        std::fprintf(stderr, "romtool fit: %s: left out%s (a step, stem or advance beyond -1024..1023)\n",
                     name.c_str(), codes.c_str());
    return romtool_write(out, fit_write_image(img)) ? 0 : 1;
}

}  // namespace

// Returns 0 when there is no font list, when the fonts are up to date or when every row was
// written. The first failing row ends the run with 1, and fonts written before it stay in place.
int fit_build(const fs::path& data, const fs::path& rom) {
    const fs::path list = data / "fit" / "fonts.txt";
    if (!fs::exists(list)) return 0;
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<fs::path> charsets;
    // fonts.txt shares the directory and extension with the character lists but holds font rows,
    // so it must not reach the converter as a charset.
    for (const auto& e : fs::directory_iterator(data / "fit"))
        if (e.path().extension() == ".txt" && e.path().filename() != "fonts.txt") charsets.push_back(e.path());
    std::error_code ec;
    // The error_code overload makes a missing strtbl directory an empty loop instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(data / "strtbl", ec))
        if (e.path().extension() == ".txt") charsets.push_back(e.path());
    // Directory order is unspecified; sorting gives the converter the same argument order on each
    // run.
    std::sort(charsets.begin(), charsets.end());
    const fs::path tools = data.parent_path() / "tools";
    fs::create_directories(rom / "fit", ec);
    // Conversion takes tens of seconds: fonts newer than everything they are made from
    // (the lists, the converter, the source fonts and romtool itself) are kept.
    struct Row { std::string name, src, face; };
    std::vector<Row> rows;
    {
        std::ifstream in(list);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            Row r;
            // Blank lines, lines starting with # and rows with fewer than three fields are
            // skipped. Fields end at white space, so a source path cannot contain any.
            if (!(ls >> r.name) || r.name[0] == '#' || !(ls >> r.src >> r.face)) continue;
            rows.push_back(r);
        }
    }
    {
        std::vector<fs::path> inputs = charsets;
        inputs.push_back(list);
        inputs.push_back(tools / "fitconv" / "cff_outlines.py");
        // This link names the running program, so a rebuilt romtool makes the existing fonts count
        // as old.
        inputs.push_back("/proc/self/exe");
        for (const Row& r : rows) inputs.push_back(r.src);
        fs::file_time_type newest = fs::file_time_type::min();
        bool known = true;
        for (const auto& p : inputs) {
            const auto t = fs::last_write_time(fs::canonical(p, ec), ec);
            // An input whose time cannot be read rules out the shortcut; if it is a source font
            // that does not exist, the loop below then reports it by name.
            if (ec) { known = false; break; }
            newest = std::max(newest, t);
        }
        bool fresh = known && !rows.empty();
        for (const Row& r : rows) {
            const auto t = fs::last_write_time(rom / "fit" / (r.name + ".fit"), ec);
            // A font that does not exist sets ec and so counts as stale. The test covers all rows
            // together: one stale font has every font written again.
            fresh = fresh && !ec && t >= newest;
        }
        if (fresh) {
            std::printf("romtool fit: %zu fonts up to date\n", rows.size());
            return 0;
        }
    }
    // Keyed by source and face, so rows that share both run the slow conversion once and differ
    // just in the output name.
    std::map<std::string, Converted> sources;
    int written = 0;
    for (const Row& row : rows) {
        const std::string &name = row.name, &src = row.src, &face = row.face;
        const std::string key = src + "#" + face;
        if (!sources.count(key)) {
            if (!fs::exists(src)) {
                std::fprintf(stderr, "romtool fit: %s is missing (Debian package fonts-noto-cjk)\n", src.c_str());
                return 1;
            }
            const fs::path tmp = rom / "fit" / ".glyphs.txt";
            Converted c;
            const bool ok = convert(tools, src, face, charsets, tmp, c);
            // Removed before the result is checked, so a failed conversion leaves no temporary
            // file behind either.
            fs::remove(tmp, ec);
            if (!ok || c.glyphs.empty()) {
                std::fprintf(stderr, "romtool fit: cannot convert %s (needs python3-fonttools)\n", src.c_str());
                return 1;
            }
            sources[key] = std::move(c);
        }
        if (write_font(sources[key], name, rom / "fit" / (name + ".fit"))) return 1;
        ++written;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("romtool fit: %d fonts from %zu sources in %.1f s\n", written, sources.size(), secs);
    return 0;
}

// argv[0] is the writer's name, as main passes its arguments on shifted by one; hence 4 for three
// real arguments.
int fit_run(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: romtool fit GLYPHS.txt NAME OUT.fit  (GLYPHS from tools/fitconv/cff_outlines.py)\n");
        return 2;
    }
    Converted c;
    if (!parse_glyphs(argv[1], c)) return 1;
    return write_font(c, argv[2], argv[3]);
}
