// The method-call context the host builds for the engine's methods.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/data_model.h"
#include "host/host.h"

namespace standin {

// A method-call context with its physical-name record and column descriptors,
// laid out at the host's offsets.
class Context {
public:
    Context(Host& host, const std::string& physical_name, const std::vector<Column>& columns);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    void* get();  // the pointer handed to the methods

    void set_header_row(bool on);
    void set_rows_expected(std::int32_t rows);
    void set_row_cap(std::uint32_t cap);
    void set_request(std::int32_t code);
    void set_output_count(std::int32_t count);        // defaults to the number of selected columns
    void set_physical_name(const std::string& name);  // blank padded to 256

    // Puts one row's values (one per output column) and their lengths into the context.
    void set_row(const std::vector<Value>& values);
    // The same, with the texts read where `values` holds them rather than
    // copied: `values` must stay as it is until the methods that read the row
    // have returned.
    void lend_row(const std::vector<Value>& values);
    // The 8 bytes of value k after a method ran (the engine converts dates in place).
    double number_value(std::size_t k) const;

    std::string physical_name() const;  // the 256-byte text
    std::string file_name() const;      // the file-name field up to its NUL
    void* control_block() const;
    std::uint32_t option_flags() const;
    unsigned char* bytes();            // the raw context
    unsigned char* descriptor(int i);  // the raw descriptor i

private:
    template <bool copied>
    void put_row(const std::vector<Value>& values);

    std::vector<unsigned char> context_;
    std::vector<unsigned char> name_record_;
    std::vector<unsigned char> descriptors_;
    std::vector<std::vector<unsigned char>> value_storage_;  // of texts
    std::vector<unsigned char> number_slots_;                // 8 bytes per value
    std::vector<void*> value_pointers_;
    std::vector<std::int32_t> value_lengths_;
};

}  // namespace standin
