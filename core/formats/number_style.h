// How a number was written, which the format that shows it again follows.
#pragma once

namespace wk3export {

enum class NumberStyle {
    plain,     // 1234.5, 1e3
    grouped,   // 1,234.5: thousands separated
    percent,   // 12.5%, its value 0.125
    currency,  // $1,234.50, -$5.00, ($5.00)
};

}  // namespace wk3export
