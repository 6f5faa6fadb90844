/*
 * Decides whether a field stands for a missing value by looking its trimmed text up in a list of
 * markers. The list is the standard one or comes from from_list(), and index() derives from it a
 * longest length and a bitmap of first bytes, with which match() turns most values away before
 * comparing strings.
 */
#include "tools/wk3export/inference/missing_markers.h"

#include <stdexcept>

#include "tools/wk3export/inference/value_syntax.h"

namespace wk3export {

MissingMarkers::MissingMarkers()
    : markers_{".", "NA", "N/A", "#N/A", "NULL", "null", "\\N", "NaN", "nan"} {
    index();
}

// Must run after every change of markers_, or match() filters by stale data. 'N' is byte 78, so it
// sets bit 14 of word 1.
void MissingMarkers::index() {
    longest_ = 0;
    for (std::uint64_t& word : first_bytes_) word = 0;
    for (const std::string& m : markers_) {
        const auto b = static_cast<unsigned char>(m[0]);
        first_bytes_[b >> 6] |= std::uint64_t{1} << (b & 63);
        if (m.size() > longest_) longest_ = m.size();
    }
}

MissingMarkers MissingMarkers::from_list(const std::string& list) {
    MissingMarkers m;
    m.markers_.clear();
    m.in_text_ = true;
    if (list == "none") {
        m.index();
        return m;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
        // An empty item adds no marker, because match() answers 0 for an empty field whatever the
        // list holds.
        if (item == "''") item.clear();
        item = std::string(blanks_trimmed(item));
        if (!item.empty()) {
            if (item.size() > 64)
                throw std::invalid_argument("a marker of more than 64 bytes: '" + item + "'");
            m.markers_.push_back(item);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    m.index();
    return m;
}

const MissingMarkers& MissingMarkers::standard() {
    static const MissingMarkers set;
    return set;
}

int MissingMarkers::match(std::string_view text) const {
    const std::string_view t = blanks_trimmed(text);
    if (t.empty()) return 0;
    const auto b = static_cast<unsigned char>(t[0]);
    // The comparison is exact in case: "na" passes this filter through the n of "null", then finds
    // no equal marker.
    if (t.size() > longest_ || !(first_bytes_[b >> 6] >> (b & 63) & 1)) return -1;
    for (std::size_t i = 0; i < markers_.size(); ++i)
        if (markers_[i] == t) return static_cast<int>(i) + 1;
    return -1;
}

}  // namespace wk3export
