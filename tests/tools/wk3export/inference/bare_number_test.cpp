// The bare-number shortcut against the full number syntax: whatever text the
// shortcut accepts, parse_written_number reads as a plain number with as many
// decimals and the same value, to the bit. Each scan the shortcut may use on
// this machine is held to it.
#include "tools/wk3export/inference/bare_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/wk3export/inference/value_syntax.h"

namespace wk3export {
namespace {

using Scan = FieldNumber (*)(std::string_view);

struct ScanUnderTest {
    const char* name;
    Scan read;
};

#if defined(__x86_64__)
// The text loaded whole, with bytes after it that would read as more of a
// number, or as no number, wherever a lane past its end were taken in.
FieldNumber read_before_slack(std::string_view text) {
    const std::string held = std::string(text) + "9.-0e5,7 %1.2-38";
    return read_loaded_number(std::string_view(held).substr(0, text.size()), held);
}
#endif

// The word scan everywhere; the vector ones where the processor has them.
std::vector<ScanUnderTest> scans() {
    std::vector<ScanUnderTest> out{{"word scan", read_bare_number}};
#if defined(__x86_64__)
    if (shuffled_reading_available()) {
        out.push_back({"vector scan", read_shuffled_number});
        out.push_back({"vector scan, text loaded whole", read_before_slack});
    }
#endif
    return out;
}

// Whether the scan took `t`; when it did, what the full syntax says of it.
bool expect_agreement(Scan read, const std::string& t) {
    const FieldNumber number = read(t);
    if (number.decimals < 0 && !number.valued) return false;
    const auto full = parse_written_number(t);
    EXPECT_TRUE(full) << "'" << t << "' the full syntax refuses";
    if (!full) return true;
    EXPECT_EQ(full->style, NumberStyle::plain) << t;
    if (number.decimals >= 0) {
        EXPECT_EQ(full->decimals, number.decimals) << t;
    }
    // Plain: no zero leads a digit, and an integer of more than 15 bytes is not.
    const std::size_t first = t[0] == '-' ? 1 : 0;
    const bool leading_zero = t[first] == '0' && t.size() > first + 1 && t[first + 1] != '.';
    EXPECT_EQ(number.plain,
              number.decimals >= 0 && !leading_zero && !(number.decimals == 0 && t.size() > 15))
        << t;
    if (number.valued) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(full->value),
                  std::bit_cast<std::uint64_t>(number.value))
            << t;
    }
    return true;
}

TEST(BareNumber, AgreesWithTheNumberSyntaxOnACaseTable) {
    const struct {
        std::string text;
        bool taken;
    } cases[] = {
        {"0", true},
        {"-0", true},
        {"007", true},  // the syntax's number; the leading zero is inference's concern
        {"1.", true},
        {"-3.25", true},
        {"123456789012345", true},   // 15 digits: the two-word reading
        {"1234567890123456", true},  // 16: from_chars
        {"9007199254740993", true},  // beyond a double's integers
        {"0.1000000000000000055511151231257827", true},
        {"1e5", true},  // from_chars reads an exponent for the value
        {std::string(300, '9'), true},
        {"1" + std::string(299, '0') + ".5", true},
        {std::string(301, '9'), true},
        {".5", false},
        {"+5", false},
        {" 5", false},
        {"1,234", false},
        {"5%", false},
        {"$5", false},
        {"1.2.3", false},
        {"-", false},
        {"", false},
    };
    for (const auto& scan : scans()) {
        SCOPED_TRACE(scan.name);
        for (const auto& c : cases)
            EXPECT_EQ(expect_agreement(scan.read, c.text), c.taken) << c.text;
    }
}

// Every text of up to five bytes from the bytes that make or nearly make a
// number, and the first place they part is named.
TEST(BareNumber, AgreesWithTheNumberSyntaxOnEveryShortText) {
    const std::string alphabet = "019.-+e ,%$";
    for (const auto& scan : scans()) {
        SCOPED_TRACE(scan.name);
        std::string t;
        std::size_t taken = 0;
        for (std::size_t length = 1; length <= 5; ++length) {
            std::size_t count = 1;
            for (std::size_t i = 0; i < length; ++i) count *= alphabet.size();
            t.assign(length, ' ');
            for (std::size_t n = 0; n < count; ++n) {
                std::size_t rest = n;
                for (char& c : t) c = alphabet[rest % alphabet.size()], rest /= alphabet.size();
                taken += expect_agreement(scan.read, t);
                if (::testing::Test::HasFailure()) return;
            }
        }
        EXPECT_GT(taken, 1000u);  // the sweep reaches what the shortcut takes
    }
}

// Longer texts of digits, points and signs, around the two words it reads at
// once and past them.
TEST(BareNumber, AgreesWithTheNumberSyntaxOnRandomDigits) {
    const char alphabet[] = "01234567890123456789.-";
    for (const auto& scan : scans()) {
        SCOPED_TRACE(scan.name);
        std::mt19937 random(20);
        std::string t;
        for (int round = 0; round < 200000; ++round) {
            t.assign(1 + random() % 40, '0');
            for (char& c : t) c = alphabet[random() % (sizeof alphabet - 1)];
            if (round % 2 == 0) t[0] = '-';
            expect_agreement(scan.read, t);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Numbers of every size the scans read at once, with the point at every place:
// the vector scan takes its shuffle by size and place, so each pair is met.
TEST(BareNumber, AgreesWithTheNumberSyntaxAtEverySizeAndPoint) {
    std::mt19937 random(23);
    for (const auto& scan : scans()) {
        SCOPED_TRACE(scan.name);
        for (std::size_t size = 1; size <= 17; ++size)
            for (std::size_t point = 0; point <= size; ++point)
                for (int round = 0; round < 50; ++round) {
                    std::string t;
                    for (std::size_t i = 0; i < size; ++i)
                        t += static_cast<char>('0' + random() % 10);
                    t[0] = static_cast<char>('1' + random() % 9);
                    if (point < size) t[point] = '.';
                    if (round % 2 == 1) t.insert(t.begin(), '-');
                    expect_agreement(scan.read, t);
                    if (::testing::Test::HasFailure()) return;
                }
    }
}

#if defined(__x86_64__)
// A text is loaded 16 bytes at once only where all 16 are of the readable
// bytes: at the end of an allocation of just those bytes, or standing before
// or after them, it is read without them (AddressSanitizer sees any byte
// read past the allocation), and reads as the scan of its own bytes does.
TEST(BareNumber, ReadsNoByteOutsideTheReadableOnes) {
    if (!shuffled_reading_available()) GTEST_SKIP() << "no SSSE3";
    const std::string number = "-12345.678901234567";
    for (std::size_t bytes = 1; bytes <= 20; ++bytes)
        for (std::size_t size = 1; size <= bytes; ++size) {
            const auto held = std::make_unique<char[]>(bytes);
            for (std::size_t i = 0; i < bytes; ++i) held[i] = number[i % number.size()];
            const std::string_view all(held.get(), bytes);
            const std::string_view text = all.substr(bytes - size);
            const FieldNumber expected = read_shuffled_number(text);
            const std::string_view readable_sets[] = {
                all, all.substr(0, bytes - size), all.substr(bytes - size + 1), {}};
            for (const std::string_view readable : readable_sets) {
                const FieldNumber got = read_loaded_number(text, readable);
                EXPECT_EQ(got.decimals, expected.decimals) << text;
                EXPECT_EQ(got.valued, expected.valued) << text;
                EXPECT_EQ(got.plain, expected.plain) << text;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value),
                          std::bit_cast<std::uint64_t>(expected.value))
                    << text;
            }
        }
}
#endif

}  // namespace
}  // namespace wk3export
