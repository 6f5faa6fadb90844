// Any bytes as a WK3 file: the record reader, the listing, the cell grid
// with and without the formats, each either succeeding or refusing with the
// offset of the fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/encoding/label_decoding.h"
#include "core/reading/cell_grid.h"
#include "core/reading/column_formats.h"
#include "core/reading/record_listing.h"
#include "core/reading/wk3_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto labels = wk3dump::make_label_decoder(wk3dump::default_label_encoding);
    std::vector<wk3dump::Record> records;
    try {
        records = wk3dump::parse_records(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const wk3dump::FormatError&) {
        return 0;
    }
    try {
        for (const auto& record : records) (void)wk3dump::record_line(record);
    } catch (const wk3dump::FormatError&) {}
    try {
        // The grid spans every row and column up to the last cell's: kept small
        // here so that the runs go to the decoding.
        std::size_t rows = 0, columns = 0;
        for (const auto& c : wk3dump::cells(records)) {
            rows = std::max<std::size_t>(rows, c.row + 1u);
            columns = std::max<std::size_t>(columns, c.column + 1u);
        }
        if (rows * columns > 4096) return 0;
        const wk3dump::ColumnFormats formats = wk3dump::column_formats(records);
        wk3dump::CellShow show;
        show.labels = labels.get();
        (void)wk3dump::cell_grid_csv(wk3dump::cells(records), show);
        show.formats = &formats;
        (void)wk3dump::cell_grid_csv(wk3dump::cells(records), show);
    } catch (const wk3dump::FormatError&) {}
    return 0;
}
