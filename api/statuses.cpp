// Each status of the C API by its name and in words, for callers that show
// a status they did not expect.
#include "include/kvlwk3/write.h"

namespace {

struct StatusWords {
    int status;
    const char* name;
    const char* text;
};

constexpr StatusWords statuses[] = {
    {KVLWK3_OK, "KVLWK3_OK", "success"},
    {KVLWK3_BAD_ARGUMENT, "KVLWK3_BAD_ARGUMENT",
     "a null pointer, an unknown type or an option value the library does not take"},
    {KVLWK3_BAD_STATE, "KVLWK3_BAD_STATE",
     "a call out of order: a column after the first value, "
     "a value before any column, an incomplete row"},
    {KVLWK3_BAD_NAME, "KVLWK3_BAD_NAME",
     "a column name that is too long, given twice, or not in the code page"},
    {KVLWK3_BAD_FORMAT, "KVLWK3_BAD_FORMAT",
     "a display format that is unknown or cannot apply to its column"},
    {KVLWK3_BAD_VALUE, "KVLWK3_BAD_VALUE",
     "a value of the wrong kind for its column, out of range, or not in the code page"},
    {KVLWK3_TOO_MANY_COLUMNS, "KVLWK3_TOO_MANY_COLUMNS", "more columns than a worksheet has"},
    {KVLWK3_TOO_MANY_ROWS, "KVLWK3_TOO_MANY_ROWS",
     "the worksheet is full: finish it and write the rest to the next file"},
    {KVLWK3_NO_ENGINE, "KVLWK3_NO_ENGINE", "the engine library cannot be loaded"},
    {KVLWK3_ENGINE_FAILED, "KVLWK3_ENGINE_FAILED",
     "the engine or the host refused, or a file could not be written or put in place"},
    {KVLWK3_NO_MEMORY, "KVLWK3_NO_MEMORY", "out of memory"},
    {KVLWK3_NOT_READABLE, "KVLWK3_NOT_READABLE", "no such file, or no well-formed WK3 file"},
    {KVLWK3_END, "KVLWK3_END", "no cell is left"},
};

const StatusWords* find(int status) {
    for (const StatusWords& s : statuses)
        if (s.status == status) return &s;
    return nullptr;
}

}  // namespace

extern "C" {

const char* kvlwk3_status_name(int status) {
    const StatusWords* s = find(status);
    return s != nullptr ? s->name : "KVLWK3_UNKNOWN_STATUS";
}

const char* kvlwk3_status_text(int status) {
    const StatusWords* s = find(status);
    return s != nullptr ? s->text : "a status this library does not give";
}

const char* kvlwk3_version(void) { return KVLWK3_VERSION; }

}  // extern "C"
