// A row's values as the host hands them over.
#include "host/data_model.h"

namespace standin {

Value Value::number(double v) {
    Value value;
    value.num = v;
    value.length = 8;
    return value;
}

Value Value::text(const std::string& bytes) {
    return text(bytes, static_cast<std::int32_t>(bytes.size()));
}

Value Value::text(const std::string& bytes, std::int32_t length) {
    Value value;
    value.is_text = true;
    value.bytes = bytes;
    // The positive-length test comes first because the cast would turn a negative length into a
    // huge size. Bytes longer than length are kept whole, so only value.length tells how many
    // count.
    if (length > 0 && value.bytes.size() < static_cast<std::size_t>(length))
        value.bytes.resize(static_cast<std::size_t>(length), ' ');
    value.length = length;
    return value;
}

}  // namespace standin
