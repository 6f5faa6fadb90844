/*
 * Makes the label decoder first, then reads the file and lays out its cells as CSV. Each stage has
 * its own status, so an unknown code page is told apart from a file that can't be read.
 */
#include "api/cells_text.h"

#include <memory>

#include "api/writer.h"
#include "include/kvlwk3/write.h"
#include "tools/wk3dump/cell_grid.h"
#include "tools/wk3dump/label_decoding.h"
#include "tools/wk3dump/wk3_reader.h"

namespace kvlwk3api {

std::string cells_text(const std::string& path, const std::string& code_page) {
    std::unique_ptr<wk3dump::LabelDecoder> labels;
    try {
        labels = wk3dump::make_label_decoder(code_page.empty() ? wk3dump::default_label_encoding
                                                               : code_page);
    } catch (const std::runtime_error& e) {
        throw Refusal(KVLWK3_BAD_ARGUMENT, e.what());
    }
    try {
        return wk3dump::shown_cell_grid(wk3dump::read_file(path), *labels, false);
    } catch (const wk3dump::FormatError& e) {
        // Here the path is added; other runtime errors pass with their own text.
        throw Refusal(KVLWK3_NOT_READABLE, path + ": " + e.what());
    } catch (const std::runtime_error& e) {
        throw Refusal(KVLWK3_NOT_READABLE, e.what());
    }
}

}  // namespace kvlwk3api
