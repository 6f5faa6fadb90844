#include "api/cells_text.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "api/typed_cells.h"
#include "api/writer.h"
#include "core/reading/cell_grid.h"
#include "include/kvlwk3/write.h"

namespace kvlwk3api {

std::string cells_text(const std::string& path, const std::string& code_page) {
    const std::unique_ptr<wk3dump::LabelDecoder> labels = label_decoder_for(code_page);
    const std::vector<wk3dump::Record> records = records_of(path);
    try {
        return wk3dump::shown_cell_grid(records, *labels, false);
    } catch (const wk3dump::FormatError& e) {
        throw Refusal(KVLWK3_NOT_READABLE, path + ": " + e.what());
    } catch (const std::runtime_error& e) {
        throw Refusal(KVLWK3_NOT_READABLE, e.what());
    }
}

}  // namespace kvlwk3api
