// A small regular-expression wrapper: POSIX extended syntax, up to 20 sub-matches.
// The engine stays behind this header.
#pragma once
#include <memory>
#include <string>
#include <vector>

struct RegexEngine;

struct Regex {
    std::string pattern;
    std::unique_ptr<RegexEngine> engine;  // null until compiled successfully
    bool compiled = false;                // set by regex_compile whatever its result

    Regex();
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
};

struct RegexMatch {
    bool matched = false;
    std::string text;
};
using RegexMatchList = std::vector<RegexMatch>;  // sub-matches 0..19
constexpr int kRegexMaxGroups = 20;

// Compiles in extended syntax; false when the pattern does not compile.
bool regex_compile(const std::string& pattern, Regex& re);
bool regex_search(const std::string& text, RegexMatchList& out, const Regex& re);
bool regex_full_match(RegexMatchList& out, const std::string& text, const Regex& re);
void match_group(const RegexMatchList& list, std::string& out, size_t index);
