// The fields that stand for a missing value. The standard set is what
// exporters write for "no value" and counts only in columns whose other
// values are numbers, dates or times (a country code NA is a value); a set
// given on the command line replaces it and counts in text columns too. An
// empty field is always missing. Compared with surrounding blanks ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wk3export {

class MissingMarkers {
public:
    // The standard set: ".", NA, N/A, #N/A, NULL, null, \N, NaN, nan.
    MissingMarkers();
    // `list` as --missing gives it: comma-separated, '' for the empty field,
    // "none" for the empty field alone. Throws std::invalid_argument.
    static MissingMarkers from_list(const std::string& list);
    static const MissingMarkers& standard();

    // -1 for a value; 0 for an empty field; 1 + the marker's place otherwise.
    int match(std::string_view text) const;
    bool missing(std::string_view text) const { return match(text) >= 0; }
    // Whether markers count in text columns as well.
    bool in_text() const { return in_text_; }
    // The marker of match() result m (m >= 1).
    const std::string& marker(int m) const { return markers_[static_cast<std::size_t>(m - 1)]; }
    std::size_t size() const { return markers_.size(); }

private:
    void index();

    std::vector<std::string> markers_;
    bool in_text_ = false;
    std::size_t longest_ = 0;
    // The bytes a marker starts with, a bit each: most values are told
    // apart by their first byte.
    std::uint64_t first_bytes_[4] = {};
};

// The markers a column met, as bits of 1 << (match() - 1), for the first 64.
using MarkersMet = std::uint64_t;

}  // namespace wk3export
