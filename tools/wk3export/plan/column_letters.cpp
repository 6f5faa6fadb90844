/*
 * Builds the letters from the last to the first: index 27 gives B, then A: AB.
 */
#include "tools/wk3export/plan/column_letters.h"

namespace wk3export {

std::string column_letters(std::size_t index) {
    std::string letters;
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

}  // namespace wk3export
