/*
 * Reads the small pieces of dates off the front of a text: a run of digits, an English month name,
 * an offset from UTC. Each reader shortens the caller's view only on success, so after a failure
 * the caller can try another form on the same text.
 */
#include "tools/wk3export/inference/date_parts.h"

namespace wk3export::date_parts {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Takes as many digits as it can up to max. Keep max at nine or less, since ten digits may not fit
// an int.
std::optional<int> take_digits(std::string_view& t, std::size_t min, std::size_t max) {
    std::size_t n = 0;
    int v = 0;
    while (n < max && n < t.size() && digit(t[n])) v = v * 10 + (t[n++] - '0');
    if (n < min) return std::nullopt;
    t.remove_prefix(n);
    return v;
}

std::optional<int> take_month_name(std::string_view& t) {
    static constexpr std::string_view names[] = {"january",   "february", "march",    "april",
                                                 "may",       "june",     "july",     "august",
                                                 "september", "october",  "november", "december"};
    // Setting bit 0x20 folds ASCII capitals to small letters. Nine is the length of the longest
    // name, september, and the size of word.
    std::size_t n = 0;
    while (n < t.size() && n < 9 && ((t[n] | 0x20) >= 'a' && (t[n] | 0x20) <= 'z')) ++n;
    if (n < 3 || (n < t.size() && ((t[n] | 0x20) >= 'a' && (t[n] | 0x20) <= 'z')))
        return std::nullopt;
    char word[9];
    for (std::size_t i = 0; i < n; ++i) word[i] = static_cast<char>(t[i] | 0x20);
    const std::string_view w(word, n);
    for (int m = 0; m < 12; ++m) {
        const std::string_view full = names[m];
        if (w == full || w == full.substr(0, 3) || (m == 8 && w == "sept")) {
            t.remove_prefix(n);
            return m + 1;
        }
    }
    return std::nullopt;
}

std::optional<int> take_zone_offset(std::string_view& t) {
    std::string_view r = t;
    if (!r.empty() && (r.front() == 'Z' || r.front() == 'z')) {
        t.remove_prefix(1);
        return 0;
    }
    if (r.empty() || (r.front() != '+' && r.front() != '-')) return std::nullopt;
    const int sign = r.front() == '-' ? -1 : 1;
    r.remove_prefix(1);
    auto h = take_digits(r, 2, 2);
    if (!h || *h > 23) return std::nullopt;
    int minutes = 0;
    // A colon or digit after the hours commits to minutes: +0530 gives 5 * 3600 + 30 * 60 = 19800,
    // while +05: and +053 fail.
    if (!r.empty() && (r.front() == ':' || digit(r.front()))) {
        if (r.front() == ':') r.remove_prefix(1);
        auto m = take_digits(r, 2, 2);
        if (!m || *m > 59) return std::nullopt;
        minutes = *m;
    }
    t = r;
    return sign * (*h * 3600 + minutes * 60);
}

}  // namespace wk3export::date_parts
