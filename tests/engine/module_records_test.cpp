// What the host sees of the library before the first data set: the records
// behind mcn_main and hbvercn1, read byte by byte at the host's offsets.
#include "engine/module_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <regex>
#include <string>

#include "engine/build_stamp.h"
#include "engine/bytes.h"
#include "engine/host_calls.h"
#include "engine/host_layout.h"
#include "engine/methods.h"

// Declared by hand with C linkage. The linker matches such functions by name alone, so a changed
// parameter list in the definition would not be reported here and both must be kept in step.
extern "C" const void* mcn_main(const void* vector, void* unused) noexcept;
extern "C" std::int32_t hbvercn1(void* destination) noexcept;

namespace {

using namespace wk3;

// Takes exactly width bytes, NULs included, so comparisons cover the padding as well as the text.
std::string field(const void* record, std::size_t offset, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(record) + offset, width);
}
// The text must not be longer than width, or the unsigned subtraction wraps round. The
// 22-character image tag, for instance, gets 2 NULs to fill 24 bytes.
std::string zero_filled(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), '\0');
}

TEST(McnMain, KeepsTheLatestVectorAndReturnsTheImageInformation) {
    // The two integers only supply distinct addresses to stand for vectors.
    int first = 0, second = 0;
    const void* image = mcn_main(&first, nullptr);
    EXPECT_EQ(image, &wk3_image_info);
    EXPECT_EQ(host_vector, &first);
    // Passing &first as the second argument shows that it does not affect which vector is kept.
    EXPECT_EQ(mcn_main(&second, &first), image);
    EXPECT_EQ(host_vector, &second);
    host_vector = nullptr;
}

TEST(ImageInformation, Bytes) {
    const void* image = mcn_main(nullptr, nullptr);
    namespace ii = layout::image_info;
    EXPECT_EQ(field(image, ii::tag, 24), zero_filled("KVL_Image_Information=", 24));
    EXPECT_EQ(load_u64(image, ii::host_value), 1u);
    EXPECT_EQ(field(image, ii::version, 6), zero_filled("1.00", 6));
    const std::string release = field(image, ii::release, 20);
    // The whole field must match: 11 characters, then NULs in all 9 remaining bytes.
    EXPECT_TRUE(std::regex_match(release, std::regex("1\\.00R[0-9]{6}\\0+")));
    const std::string date = field(image, ii::build_date, 30);
    EXPECT_EQ(date, zero_filled(WK3_BUILD_DATE, 30));
    EXPECT_TRUE(
        std::regex_match(date.substr(0, 11), std::regex("[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}")));
    EXPECT_EQ(field(image, ii::level, 8), zero_filled("001", 8));
    EXPECT_GT(std::strlen(load_ptr<const char>(image, ii::legal_notice)), 0u);

    // The list is an array of pointers closed by a null one, here with a single module before it.
    const void* list = load_ptr(image, ii::module_list);
    EXPECT_EQ(load_ptr(list, 0), &wk3_module_desc);
    EXPECT_EQ(load_ptr(list, 8), nullptr);
}

TEST(ModuleDescriptor, Bytes) {
    const void* d = &wk3_module_desc;
    EXPECT_EQ(load_u16(d, 0), 0x0000);
    EXPECT_EQ(load_u16(d, 2), 0xFFFF);
    EXPECT_EQ(load_u32(d, 4), 1024u);
    EXPECT_EQ(load_u32(d, 8), 1024u);
    // The name fills its 8 bytes completely, so no NUL ends it and the next field follows at 20.
    EXPECT_EQ(field(d, layout::module_desc::name, 8), "kvlwk3db");
    EXPECT_EQ(load_u32(d, 20), 0u);
    EXPECT_EQ(load_fn<services::install_fn>(d, layout::module_desc::install), &wk3_install);
    EXPECT_EQ(load_u32(d, 32), 2u);
    EXPECT_EQ(load_u32(d, 44), 15u);
}

TEST(Install, FillsTheFirstThreeEntriesOfTheDesignatedTable) {
    std::array<unsigned char, layout::engine_record::size> engine_record{};
    // One slot more than install fills. The marker left in the fourth shows that nothing is
    // written past the third.
    std::array<void*, 4> methods;
    int marker = 0;
    methods.fill(&marker);
    store_ptr(engine_record.data(), layout::engine_record::method_table, methods.data());

    // Fetches the function from the descriptor, so the stored pointer is exercised too.
    auto install = load_fn<services::install_fn>(&wk3_module_desc, layout::module_desc::install);
    EXPECT_EQ(install(&marker, engine_record.data()), 0);
    EXPECT_EQ(load_fn<services::method_fn>(methods.data(), layout::method_entry::open), &wk3_open);
    EXPECT_EQ(load_fn<services::method_fn>(methods.data(), layout::method_entry::assign),
              &wk3_assign);
    EXPECT_EQ(load_fn<services::method_fn>(methods.data(), layout::method_entry::io), &wk3_io);
    EXPECT_EQ(methods[3], &marker);
}

TEST(BuildInformation, CopiesExactly208Bytes) {
    std::array<unsigned char, 256> out;
    // Two different fills are needed, because a stray write of a byte equal to the fill would go
    // unseen in one pass but not in the other.
    for (int pass = 0; pass < 2; ++pass) {
        out.fill(pass == 0 ? 0xAA : 0x00);
        EXPECT_EQ(hbvercn1(out.data()), 0);
        EXPECT_EQ(std::memcmp(out.data(), &wk3_build_info, 208), 0);
        for (std::size_t i = 208; i < out.size(); ++i)
            ASSERT_EQ(out[i], pass == 0 ? 0xAA : 0x00) << "byte " << i;
    }
}

TEST(BuildInformation, Slots) {
    std::array<unsigned char, 208> out{};
    hbvercn1(out.data());
    // Reads a slot as a pointer to text. Null is turned into "<null>" to keep it apart from an
    // empty string.
    auto text = [&](int slot) -> std::string {
        const char* p = load_ptr<const char>(out.data(), 8u * slot);
        return p == nullptr ? "<null>" : p;
    };
    // Slot 3 holds a number and not a pointer, so it must not go through text.
    EXPECT_EQ(static_cast<std::int64_t>(load_u64(out.data(), 3 * 8)), WK3_BUILD_EPOCH);
    for (int slot : {2, 8, 11}) EXPECT_EQ(text(slot), "") << slot;
    EXPECT_EQ(text(9), "version");
    EXPECT_EQ(text(10), "::");
    for (int slot : {12, 14})
        EXPECT_TRUE(std::regex_match(text(slot), std::regex("[A-Z]+= +"))) << text(slot);
    EXPECT_TRUE(std::regex_match(text(16), std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] "
                                                      "[0-9]{2}:[0-9]{2}:[0-9]{2} UTC [0-9]{4}")))
        << text(16);
    for (int slot : {0, 1, 4, 5, 6, 7, 13, 15}) EXPECT_NE(text(slot), "") << slot;
    // 26 slots of 8 bytes make up the 208; the last nine are null.
    for (int slot = 17; slot < 26; ++slot) EXPECT_EQ(text(slot), "<null>") << slot;
}

}  // namespace
