// A second statement of every place in the host's records, written down from
// the host's description and not from engine/host_layout.h: the engine, the
// stand-in and the other tests all read that header, so an offset wrong there
// would be wrong for all of them alike and pass everything else.
#include "engine/host_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

namespace layout = wk3::layout;

// One fact about the layout, stated twice. Offsets, widths, sizes, flags and request numbers all
// share this form, which is why the constants of other types are cast to std::size_t in the tables
// below. The rows need no live host record, because they compare constants and read no memory.
struct Place {
    // Becomes part of a test name through label, so it must be unique within its table and consist
    // of ASCII letters, digits, underscores and dots. The part before the dot names the record,
    // the part after it the field.
    const char* name;
    // Always taken from the constant in the header, so that a change there reaches the comparison.
    std::size_t in_header;
    // Must be a plain number: a constant from the header here would compare the header with
    // itself. The rows can be checked against each other when one changes. context.file_name
    // starts at 600 and is 256 wide, which ends at 856, the stated context.size; name_record.text
    // at 4 plus a width of 256 gives 260. Likewise main_object.pool at 272 plus an 8-byte pointer
    // gives the size 280.
    std::size_t stated;
};

// Offsets and values the host's description gives.
const Place described[] = {
    {"vector.tables", layout::vector::tables, 0},
    {"vector.usage_flags", layout::vector::usage_flags, 8},
    {"vector.main_object", layout::vector::main_object, 32},
    {"vector.wide_memory", layout::vector::wide_memory, 40},
    {"vector.upcase_table", layout::vector::upcase_table, 48},
    {"vector.locale_object", layout::vector::locale_object, 104},
    {"vector.alt_mode", layout::vector::alt_mode, 760},
    {"main_object.pool", layout::main_object::pool, 272},
    {"locale_object.charset", layout::locale_object::charset, 24},
    {"charset.dbcs", layout::charset::dbcs, 72},
    {"memory_table.alloc", layout::memory_table::alloc, 0},
    {"memory_table.free", layout::memory_table::free, 8},
    {"call_alloc_flags", layout::call_alloc_flags, 8194},
    {"call_free_flags", layout::call_free_flags, 0},
    {"wide_alloc_flags", layout::wide_alloc_flags, 8198},
    {"wide_free_flags", layout::wide_free_flags, 4},
    {"context.row_cap", layout::context::row_cap, 272},
    {"context.descriptor_count", layout::context::descriptor_count, 316},
    {"context.output_count", layout::context::output_count, 320},
    {"context.name_record", layout::context::name_record, 344},
    {"context.descriptors", layout::context::descriptors, 352},
    {"context.call_memory", layout::context::call_memory, 408},
    {"context.rows_expected", layout::context::rows_expected, 416},
    {"context.request", layout::context::request, 556},
    {"context.values", layout::context::values, 560},
    {"context.lengths", layout::context::lengths, 568},
    {"context.control_block", layout::context::control_block, 576},
    {"context.option_flags", layout::context::option_flags, 584},
    {"context.header_row", layout::context::header_row, 596},
    {"context.file_name", layout::context::file_name, 600},
    {"context.file_name_width", layout::context::file_name_width, 256},
    {"option_nulls", layout::option_nulls, 4},
    {"request.close", static_cast<std::size_t>(layout::request::close), 0},
    {"request.refused", static_cast<std::size_t>(layout::request::refused), 1},
    {"request.end_of_data", static_cast<std::size_t>(layout::request::end_of_data), 2},
    {"request.put_row", static_cast<std::size_t>(layout::request::put_row), 3},
    {"name_record.text", layout::name_record::text, 4},
    {"name_record.width", layout::name_record::width, 256},
    {"descriptor.name", layout::descriptor::name, 0},
    {"descriptor.name_width", layout::descriptor::name_width, 40},
    {"descriptor.format", layout::descriptor::format, 58},
    {"descriptor.format_width", layout::descriptor::format_width, 12},
    {"descriptor.type", layout::descriptor::type, 79},
    {"descriptor.length", layout::descriptor::length, 80},
    {"descriptor.decimals", layout::descriptor::decimals, 88},
    {"descriptor.selected", layout::descriptor::selected, 92},
    {"descriptor.format_type", layout::descriptor::format_type, 96},
    {"descriptor.special", layout::descriptor::special, 98},
    {"descriptor.size", layout::descriptor::size, 100},
    // The write entry, then the two end-of-file entries that follow it.
    {"operations.write", layout::operations::write, 0},
    {"operations.end_prepare", layout::operations::end_prepare, 8},
    {"operations.end_complete", layout::operations::end_complete, 16},
    {"own_table.write", layout::own_table::write, 0},
    {"write_mode", static_cast<std::size_t>(layout::write_mode), 2},
    {"info_record.path", layout::info_record::path, 0},
    {"info_record.path_length", layout::info_record::path_length, 8},
    {"info_record.scratch_size", layout::info_record::scratch_size, 40},
    {"info_user_fileref", static_cast<std::size_t>(layout::info_user_fileref), 4095},
    {"info_engine_fileref", static_cast<std::size_t>(layout::info_engine_fileref), 1},
    {"info_output_handle", static_cast<std::size_t>(layout::info_output_handle), 32},
    {"engine_record.method_table", layout::engine_record::method_table, 392},
    {"method_entry.open", layout::method_entry::open, 0},
    {"method_entry.assign", layout::method_entry::assign, 8},
    {"method_entry.io", layout::method_entry::io, 16},
    {"image_info.tag", layout::image_info::tag, 0},
    {"image_info.host_value", layout::image_info::host_value, 24},
    {"image_info.version", layout::image_info::version, 32},
    {"image_info.release", layout::image_info::release, 38},
    {"image_info.build_date", layout::image_info::build_date, 58},
    {"image_info.module_list", layout::image_info::module_list, 88},
    {"image_info.legal_notice", layout::image_info::legal_notice, 96},
    {"image_info.level", layout::image_info::level, 104},
    {"image_info.size", layout::image_info::size, 112},
    {"module_desc.name", layout::module_desc::name, 12},
    {"module_desc.install", layout::module_desc::install, 24},
    {"module_desc.size", layout::module_desc::size, 48},
    {"build_info_size", layout::build_info_size, 208},
    {"open_options.kind", layout::open_options::kind, 0},
    {"open_options.mode", layout::open_options::mode, 4},
    {"open_options.buffer_size", layout::open_options::buffer_size, 8},
    {"open_options.reserved", layout::open_options::reserved, 16},
    {"open_options.size", layout::open_options::size, 24},
    {"open_options.kind_value", layout::open_options::kind_value, 4258},
    {"open_options.mode_value", layout::open_options::mode_value, 66},
};

// Places the description leaves to the host: the output handle's fields and
// the sizes of the records, which the stand-in makes just large enough for
// the last field the engine reads (and the room the engine lends for the
// information record). Pinned here so that a change to them is deliberate.
const Place chosen[] = {
    {"vector.size", layout::vector::size, 768},
    {"main_object.size", layout::main_object::size, 280},
    {"locale_object.size", layout::locale_object::size, 32},
    {"charset.size", layout::charset::size, 80},
    {"context.size", layout::context::size, 856},
    {"name_record.size", layout::name_record::size, 260},
    {"output_handle.operations", layout::output_handle::operations, 0},
    {"output_handle.private_data", layout::output_handle::private_data, 8},
    {"output_handle.own_table", layout::output_handle::own_table, 16},
    {"info_record.size", layout::info_record::size, 64},
    {"info_record.lent_size", layout::info_record::lent_size, 1024},
    {"engine_record.size", layout::engine_record::size, 400},
};

// The fixture has no state of its own; it only carries the Place under test. Each row runs as a
// separate test, so one wrong offset neither hides the others nor stops them from being checked.
class HostLayout : public ::testing::TestWithParam<Place> {};

// The same body serves both tables, so a new row in either becomes a test without further code.
// When a row fails, the two numbers printed are the header's value first and the stated one
// second.
TEST_P(HostLayout, MatchesTheSecondStatement) {
    // The name is repeated in the message because the generated test name has lost its dot: the
    // message says "vector.tables" where the test is called vector_tables.
    EXPECT_EQ(GetParam().in_header, GetParam().stated) << GetParam().name;
}

// GoogleTest accepts only ASCII letters, digits and underscores in parameter names, so
// "context.file_name_width" becomes "context_file_name_width". Underscores already present are
// kept, which means that two names differing only in where a dot or an underscore stands would
// collide, as "a.b_c" and "a_b.c" would. Duplicate names within one instantiation are refused by
// GoogleTest.
std::string label(const ::testing::TestParamInfo<Place>& info) {
    // Copies the characters, since the text behind the Place is constant and cannot be edited in
    // place.
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

// The prefix comes first in the full test name, giving
// Described/HostLayout.MatchesTheSecondStatement/vector_tables. That form can be given to
// --gtest_filter to run a single row.
INSTANTIATE_TEST_SUITE_P(Described, HostLayout, ::testing::ValuesIn(described), label);
INSTANTIATE_TEST_SUITE_P(Chosen, HostLayout, ::testing::ValuesIn(chosen), label);

}  // namespace
