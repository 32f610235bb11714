// The regular-expression wrapper over Boost.Regex's POSIX-style interface.
#include "base/regex.h"

#include <boost/cregex.hpp>

struct RegexEngine {
    // regfreeA may run only on an expression that compiled, which live records.
    boost::regex_tA re{};
    bool live = false;
    ~RegexEngine() {
        if (live) boost::regfreeA(&re);
    }
};

// These are defined here because destroying the unique_ptr needs the complete RegexEngine.
Regex::Regex() = default;
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool regex_compile(const std::string& pattern, Regex& re) {
    re.pattern = pattern;
    // The old engine goes first, so after a failed compile searches return false instead of using
    // the previous pattern.
    re.engine.reset();
    auto engine = std::make_unique<RegexEngine>();
    int rc = boost::regcompA(&engine->re, pattern.c_str(), boost::REG_EXTENDED);
    re.compiled = true;
    if (rc != 0) return false;  // the failed compile has already released what it took
    engine->live = true;
    re.engine = std::move(engine);
    return true;
}

namespace {
// On a match, out has exactly 20 entries, with unused groups left empty; otherwise it is empty.
bool run(const std::string& text, RegexMatchList& out, const Regex& re, bool& whole) {
    out.clear();
    whole = false;
    if (!re.engine) return false;
    boost::regmatch_t m[kRegexMaxGroups];
    if (boost::regexecA(&re.engine->re, text.c_str(), kRegexMaxGroups, m, 0) != 0) return false;
    out.resize(kRegexMaxGroups);
    for (int i = 0; i < kRegexMaxGroups; ++i) {
        // Groups that took no part have a start of -1.
        if (m[i].rm_so < 0 || m[i].rm_eo < m[i].rm_so || size_t(m[i].rm_eo) > text.size()) continue;
        out[i].matched = true;
        out[i].text = text.substr(size_t(m[i].rm_so), size_t(m[i].rm_eo - m[i].rm_so));
    }
    whole = m[0].rm_so == 0 && size_t(m[0].rm_eo) == text.size();
    return true;
}
}  // namespace

bool regex_search(const std::string& text, RegexMatchList& out, const Regex& re) {
    bool whole;
    return run(text, out, re, whole);
}

bool regex_full_match(RegexMatchList& out, const std::string& text, const Regex& re) {
    bool whole;
    // Pattern b+ on "abb" is found but does not span the text, so this is false although out is
    // filled.
    return run(text, out, re, whole) && whole;
}

void match_group(const RegexMatchList& list, std::string& out, size_t index) {
    // An index past the end reads like an unmatched group.
    out = index < list.size() ? list[index].text : std::string();
}
