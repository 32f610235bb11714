// The text block reader of the record engine.
#include "titleproto/field_engine.h"

namespace mvr {

TextParser::TextParser(std::string_view block) : b_(block) {
    // The separators are the "del" found one after another from the start, each search
    // beginning where the previous one ended: exactly what counting from the start sees.
    for (size_t pos = 0;;) {
        size_t m = b_.find("del", pos);
        if (m == std::string_view::npos) break;
        pos = m + 3;
        ends_.push_back(static_cast<uint32_t>(pos));
    }
}

long TextParser::end_of(long n) const {
    if (n <= 0) return 0;
    if (n > static_cast<long>(ends_.size())) return -1;
    return ends_[static_cast<size_t>(n - 1)];
}

bool TextParser::item(std::string_view& out) {
    if (!ok_) return false;
    long e = end_of(s_ + 1);
    if (e < 0 || static_cast<size_t>(e - 3) < p_) {
        ok_ = false;
        return false;
    }
    out = b_.substr(p_, static_cast<size_t>(e - 3) - p_);
    ++s_;
    p_ = static_cast<size_t>(e);
    return true;
}

bool TextParser::span(int own_separators, std::string_view& out) {
    if (!ok_) return false;
    long e = end_of(s_ + own_separators + 1);
    if (e < 0 || static_cast<size_t>(e - 3) < p_) {
        ok_ = false;
        return false;
    }
    out = b_.substr(p_, static_cast<size_t>(e - 3) - p_);
    s_ += own_separators + 1;
    p_ = static_cast<size_t>(e);
    return true;
}

}  // namespace mvr
