#include "tools/wk3export/inference/value_syntax.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"

namespace wk3export {
namespace {

TEST(ValueSyntax, Numbers) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A text is read whole or not at all: "12abc" and "1e" give nullopt, not 12 or 1. Spaces
    // around the number and a leading plus are taken, while "inf" and "nan", which from_chars
    // would accept, are refused. "1e999" is beyond a double's range and must not come back as
    // infinity.
    for (Case c :
         {Case{"42", 42.0}, Case{"-2.5", -2.5}, Case{"+3", 3.0}, Case{" 7 ", 7.0}, Case{".5", 0.5},
          Case{"5.", 5.0}, Case{"1e3", 1000.0}, Case{"2.5E-1", 0.25}, Case{"", std::nullopt},
          Case{".", std::nullopt}, Case{"-", std::nullopt}, Case{"1e", std::nullopt},
          Case{"0x10", std::nullopt}, Case{"inf", std::nullopt}, Case{"nan", std::nullopt},
          Case{"1,5", std::nullopt}, Case{"12abc", std::nullopt}, Case{"1e999", std::nullopt}})
        EXPECT_EQ(parse_number(c.text), c.value) << c.text;
}

TEST(ValueSyntax, IntegersANumberCannotHoldExactlyAreIdentifiers) {
    // Up to 2^53 = 9007199254740992 a double holds every integer. One further, 9007199254740993
    // would be rounded to a neighbour, so reading it as a number would change the digits. Sign and
    // surrounding spaces make no difference.
    for (const char* t : {"1234567890123456789", "-9007199254740993", " 12345678901234567 ",
                          "123456789012345678901234567890"})
        EXPECT_TRUE(inexact_integer(t)) << t;
    // 15 digits always fit; longer ones that a double holds exactly are numbers.
    for (const char* t :
         {"999999999999999", "9007199254740992", "1000000000000000000", "0000000000000000001",
          "1234567890123456.5", "12345678901234567e0", "abc", ""})
        EXPECT_FALSE(inexact_integer(t)) << t;
}

TEST(ValueSyntax, LeadingZeroBeforeADigitIsAnIdentifiersForm) {
    // What counts is a zero directly followed by another digit, after any spaces and sign. So
    // "00.5" qualifies while "0.5", "0,5" and "0e5" do not, and in "$05" the symbol comes first.
    // This only classifies the text: parse_any_currency_number still reads "007" as 7.
    for (const char* t : {"02134", "00501", "007", "-01", "+00", " 0123 ", "00.5"})
        EXPECT_TRUE(leading_zero(t)) << t;
    for (const char* t : {"0", "0.5", "-0.25", "10", "", "-", "0e5", "0,5", "$05"})
        EXPECT_FALSE(leading_zero(t)) << t;
}

constexpr auto point = DecimalSeparator::point;
constexpr auto comma = DecimalSeparator::comma;
constexpr auto plain = NumberStyle::plain;
constexpr auto grouped = NumberStyle::grouped;
constexpr auto percent = NumberStyle::percent;
constexpr auto currency = NumberStyle::currency;

TEST(ValueSyntax, NumbersAsPeopleWriteThem) {
    struct Case {
        const char* text;
        DecimalSeparator decimal;
        double value;
        // One style for a text, even where two would fit: percent and currency go before grouped,
        // so "1,200%" is percent and "$1,234.50" is currency.
        NumberStyle style;
        // Digits written behind the decimal separator, not those of the value. "12.5%" has 1
        // although its value 0.125 has three, "$1,234.50" keeps its trailing zero and has 2, and
        // "2,5e3" has 1 although it is 2500.
        int decimals;
    };
    // With a decimal comma the two separators trade places: "1.234,56" is 1234.56, and "1,99" is
    // 1.99, not a broken group. A sign goes before the currency symbol, and parentheses around a
    // currency amount make it negative.
    const Case cases[] = {
        {"1234.5", point, 1234.5, plain, 1},
        {"-2", point, -2, plain, 0},
        {"1e3", point, 1000, plain, 0},
        {"1,234,567", point, 1234567, grouped, 0},
        {"-1,234.50", point, -1234.5, grouped, 2},
        {" 999,999 ", point, 999999, grouped, 0},
        {"12.5%", point, 0.125, percent, 1},
        {"-3%", point, -0.03, percent, 0},
        {"100 %", point, 1, percent, 0},
        {"1,200%", point, 12, percent, 0},
        {"$1,234.50", point, 1234.5, currency, 2},
        {"$5", point, 5, currency, 0},
        {"-$5.00", point, -5, currency, 2},
        {"($5.00)", point, -5, currency, 2},
        {"+$0.99", point, 0.99, currency, 2},
        {"1,99", comma, 1.99, plain, 2},
        {"1.234,56", comma, 1234.56, grouped, 2},
        {"-1.234.567", comma, -1234567, grouped, 0},
        {"12,5%", comma, 0.125, percent, 1},
        {"$1.234,50", comma, 1234.5, currency, 2},
        {"2,5e3", comma, 2500, plain, 1},
    };
    for (const Case& c : cases) {
        auto n = parse_written_number(c.text, c.decimal);
        // Asserted, since the checks below dereference the result.
        ASSERT_TRUE(n) << c.text;
        // Allows four units in the last place, so the last bit of a scaled value such as a
        // percentage is not pinned here. The tests of bare numbers below compare bit for bit.
        EXPECT_DOUBLE_EQ(n->value, c.value) << c.text;
        EXPECT_EQ(n->style, c.style) << c.text;
        EXPECT_EQ(n->decimals, c.decimals) << c.text;
    }
}

// The form alone agrees with the full reading: the same numbers, styles and
// decimals, also where only a conversion tells (out of range).
TEST(ValueSyntax, NumberFormAgreesWithTheFullReading) {
    // The first is 1e-401, far below the smallest double, and the second is near 1e320, above the
    // largest. The third is 1e-291: almost as long a text, but well within range. Length therefore
    // cannot stand in for the range check.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::string huge = std::string(320, '9');
    const std::string long_but_fine = "0." + std::string(290, '0') + "1";
    // The runs of 300 and 301 sevens lie either side of the length at which read_field_number
    // gives up, while both values still fit a double. The form must accept both all the same.
    for (const std::string& t : {std::string("42"),
                                 std::string(" -2.5 "),
                                 std::string("+3.250"),
                                 std::string("5."),
                                 std::string("1e3"),
                                 std::string("1e999"),
                                 std::string("1e-999"),
                                 std::string("1e"),
                                 std::string("inf"),
                                 std::string(""),
                                 std::string("1,234.5"),
                                 std::string("12%"),
                                 std::string("$5.00"),
                                 std::string("1,5"),
                                 std::string("-0"),
                                 std::string("-"),
                                 std::string("-.5"),
                                 std::string(".5"),
                                 std::string("00.5"),
                                 std::string("123.456"),
                                 std::string("1.5 "),
                                 std::string("-1.5%"),
                                 std::string("12.5.1"),
                                 std::string(300, '7'),
                                 std::string(301, '7'),
                                 tiny,
                                 huge,
                                 long_but_fine})
        for (DecimalSeparator d : {point, comma}) {
            auto full = parse_written_number(t, d);
            auto form = written_number_form(t, d);
            // The refusals have to agree too, under both separators. "1,5" is a number with a
            // decimal comma and none with a decimal point, so the same text tests both outcomes.
            ASSERT_EQ(form.has_value(), full.has_value()) << t;
            if (!full) continue;
            EXPECT_EQ(form->style, full->style) << t;
            EXPECT_EQ(form->decimals, full->decimals) << t;
        }
    // Agreement would also hold if both readings were wrong in the same way, so the three extreme
    // texts are pinned outright.
    EXPECT_FALSE(written_number_form(tiny));
    EXPECT_FALSE(written_number_form(huge));
    EXPECT_TRUE(written_number_form(long_but_fine));
}

// The quick reading of a bare number gives the full reading's value, bit for
// bit, and leaves everything else to it.
TEST(ValueSyntax, AnyCurrencyNumberReadsBareNumbersAsTheFullReading) {
    // Among the bare numbers are 5e-324, which reads as the smallest subnormal, and texts with
    // more digits than a double can carry, where correct rounding shows in the last bit. The
    // others carry a space, a plus, grouping, a percent sign or a currency symbol, or are no
    // numbers at all; they must come out the same by either route.
    for (const char* t : {"42",
                          "-0",
                          "0.1",
                          "-2.5",
                          "5.",
                          "1e3",
                          "-1.5E-7",
                          "5e-324",
                          "1e400",
                          "1e-400",
                          "123456789012345678901234567890",
                          "0.30000000000000004",
                          "-",
                          "-.5",
                          ".5",
                          " 7",
                          "7 ",
                          "+7",
                          "1,234.5",
                          "12.5%",
                          "-$5.00",
                          "inf",
                          "nan",
                          "0x10",
                          "1_000"}) {
        const auto full = parse_written_number(t, point);
        const auto quick = parse_any_currency_number(t, point);
        ASSERT_EQ(quick.has_value(), full.has_value()) << t;
        if (!full) continue;
        // Compared as bits because -0.0 == 0.0 holds for doubles: a sign lost from "-0" would pass
        // a plain comparison.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*quick), std::bit_cast<std::uint64_t>(full->value))
            << t;
    }
}

// With a decimal comma the point groups thousands: the reading at once takes
// nothing, and the forms and values are the full syntax's.
// A record's fields read at once in one call are what each gives read alone.
TEST(ValueSyntax, FieldsReadTogetherAreWhatEachIsAlone) {
    // The texts mix kinds and lengths on purpose, so that a field's result cannot depend on its
    // neighbours unnoticed. The two long ones have 15 and 16 digits, either side of the limit for
    // the quick arithmetic.
    const std::vector<std::string> texts = {
        "1",   "-2.5", "x", "", "007", "1e5", ".5", "3.", "123456789012345", "1234567890123456",
        "1,5", "-"};
    std::vector<FieldView> fields(texts.size());
    for (std::size_t k = 0; k < texts.size(); ++k) fields[k].text = texts[k];
    for (const auto decimal : {DecimalSeparator::point, DecimalSeparator::comma}) {
        std::vector<FieldNumber> together(fields.size());
        // Writes one result for each field, in the same order, so the output array must already
        // have as many elements as there are fields.
        read_field_numbers(fields.data(), fields.size(), decimal, together.data());
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const FieldNumber alone = read_field_number(texts[k], decimal);
            EXPECT_EQ(together[k].valued, alone.valued) << texts[k];
            EXPECT_EQ(together[k].decimals, alone.decimals) << texts[k];
            // The value is compared even where `valued` is false, so the two calls must also leave
            // the same bits behind for a field they did not read.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(together[k].value),
                      std::bit_cast<std::uint64_t>(alone.value))
                << texts[k];
        }
    }
}

TEST(ValueSyntax, WithADecimalCommaNothingIsReadAtOnce) {
    const struct {
        const char* text;
        double value;
        NumberStyle style;
        int decimals;
    } cases[] = {
        {"1.500", 1500, NumberStyle::grouped, 0},
        {"-12.345.678", -12345678, NumberStyle::grouped, 0},
        {"1.234,5", 1234.5, NumberStyle::grouped, 1},
        {"1,25", 1.25, NumberStyle::plain, 2},
        {"42", 42, NumberStyle::plain, 0},
    };
    for (const auto& c : cases) {
        // Even "42", which means the same under either separator, is left unread: `valued` false
        // and -1 decimals. A 42 taken here would be right, but "1.500" taken the same way would be
        // 1.5 where 1500 is meant.
        const FieldNumber at_once = read_field_number(c.text, DecimalSeparator::comma);
        EXPECT_FALSE(at_once.valued) << c.text;
        EXPECT_EQ(at_once.decimals, -1) << c.text;
        const auto form = written_number_form(c.text, DecimalSeparator::comma);
        ASSERT_TRUE(form) << c.text;
        EXPECT_EQ(form->style, c.style) << c.text;
        EXPECT_EQ(form->decimals, c.decimals) << c.text;
        EXPECT_EQ(parse_any_currency_number(c.text, DecimalSeparator::comma), c.value) << c.text;
    }
}

// Numbers of up to 15 digits, the quick reading's own arithmetic, against
// from_chars: every digit count, every place of the point, both signs.
TEST(ValueSyntax, ShortDecimalsReadBitForBitAsFromChars) {
    std::mt19937_64 random(20261223);
    std::string t;
    for (int round = 0; round < 200000; ++round) {
        // 1 to 17 digits.
        const int digits = 1 + static_cast<int>(random() % 17);  // 16 and 17 take the long way
        // Ranges from -1 to `digits`. With 3 digits the remainder is 0 to 4, so dot_at is -1 to 3:
        // 1 and 2 put the point between digits, 3 puts it behind the last one as in "123.", and
        // both -1 and 0 leave it out, since the loop skips a point before the first digit.
        const int dot_at = static_cast<int>(random() % (digits + 2)) - 1;  // -1: none
        t.clear();
        // Only a minus is tried, as from_chars does not accept a leading plus.
        if (random() % 2) t += '-';
        for (int d = 0; d < digits; ++d) {
            if (d == dot_at && d > 0) t += '.';
            t += static_cast<char>('0' + random() % 10);
        }
        if (dot_at == digits) t += '.';
        double expected = 0;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), expected);
        // Checks the yardstick itself: had from_chars stopped early, `expected` would be the value
        // of a shorter text than the one given to the quick reading.
        ASSERT_TRUE(error == std::errc() && end == t.data() + t.size()) << t;
        const auto quick = parse_any_currency_number(t, point);
        ASSERT_TRUE(quick) << t;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*quick), std::bit_cast<std::uint64_t>(expected))
            << t;
    }
}

// The quick form test against its definition, spelled out: random texts of
// digits, points, signs and other bytes, of every length around the two
// words it tests and beyond them.
TEST(ValueSyntax, FieldNumberDecimalsAsDefined) {
    // An optional minus, at least one digit, then perhaps a point and further digits; -1 for any
    // other text. In "-12.50" the point is at index 3 and the end at 6, which gives 6 - 3 - 1 = 2.
    // "5." gives 0, the same as "5".
    auto defined = [](std::string_view t) {
        std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        // No digit before the point rules out "", "-" and ".5", although the full syntax reads
        // ".5" as 0.5. The quick form is narrower than the written numbers.
        if (i == start || t.size() > 300) return -1;
        if (i == t.size()) return 0;
        if (t[i] != '.') return -1;
        // Hides the constant of the same name inside this lambda. The increment steps past the
        // point, so the next loop starts at the first decimal.
        const std::size_t point = i++;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i == t.size() ? static_cast<int>(i - point - 1) : -1;
    };
    // The digits are listed four times over and the point twice, so that many of the random texts
    // are numbers or nearly so. '/' and ':' are the ASCII neighbours of '0' and '9' and catch a
    // range test that is off by one; 0x80 and 0xff catch one that goes wrong on bytes with the
    // high bit set.
    const char alphabet[] = "0123456789012345678901234567890123456789..-e ,/:\x00\x7f\x80\xff";
    std::mt19937 random(16);
    std::string t;
    for (int round = 0; round < 300000; ++round) {
        t.assign(random() % 22, '0');
        // sizeof counts the literal's closing NUL, which the -1 leaves out. The \x00 inside the
        // list can still be drawn; strlen would have ended the alphabet there.
        for (char& c : t) c = alphabet[random() % (sizeof alphabet - 1)];
        // A minus drawn by chance seldom lands in front, so a third of the rounds put one there.
        if (round % 3 == 0 && !t.empty()) t[0] = '-';
        ASSERT_EQ(read_field_number(t, DecimalSeparator::point).decimals, defined(t)) << t;
    }
    // In "12345678.0123456" the point comes right after the first eight bytes, in
    // "1234567.890123456" it is the eighth byte itself. The last text has more decimals than the
    // random ones can reach.
    for (const char* t : {"", "-", ".", "-.", "5.", "-0", "1234567890123456", "12345678.0123456",
                          "1234567.890123456", "1.2.3", "0.000000000000000000001"})
        EXPECT_EQ(read_field_number(t, DecimalSeparator::point).decimals, defined(t)) << t;
}

TEST(ValueSyntax, WhatIsNoWrittenNumber) {
    struct Case {
        const char* text;
        DecimalSeparator decimal;
    };
    // Groups need exactly three digits behind a separator and may not start from a lone zero,
    // which rules out "1,2345", "12,34,567" and "0,123". Grouping or a currency symbol excludes an
    // exponent, and currency excludes percent. Parentheses need a currency symbol and both their
    // ends, and a sign may not follow the symbol. With a decimal comma "1.5" is a group of one
    // digit, so it is refused, not read as 1.5. "€5" is refused here but read by
    // parse_any_currency_number, tested next.
    const Case cases[] = {
        {"1,5", point},      {"1,2345", point},  {"12,34,567", point}, {"0,123", point},
        {",123", point},     {"1,234e3", point}, {"$1e3", point},      {"5%e", point},
        {"%", point},        {"$", point},       {"(5.00)", point},    {"$-5.00", point},
        {"€5", point},       {"5$", point},      {"$5%", point},       {"1.5", comma},
        {"1,234.56", comma}, {"12abc", point},   {"--5", point},       {"1 234", point},
        {"($5.00", point},   {"5..0", point},    {"", point},          {"1e999", point},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(parse_written_number(c.text, c.decimal).has_value()) << c.text;
}

// What --type N reads beyond the written numbers.
TEST(ValueSyntax, NumbersWithOtherCurrencySymbols) {
    struct Case {
        const char* text;
        DecimalSeparator decimal;
        std::optional<double> value;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\xAC5" would be one escape, not the symbol's last byte and a 5. One symbol may stand before
    // the number or behind it, there also after a space; a second symbol, a percent sign, or a
    // sign after the symbol is refused. "\xC2\xA6" shares its first byte with the pound and yen
    // signs, so the whole symbol has to match.
    const Case cases[] = {
        {"\xE2\x82\xAC"
         "5",
         point, 5.0},
        {"-\xC2\xA3"
         "3.50",
         point, -3.5},
        {"12,50 \xE2\x82\xAC", comma, 12.5},
        {"1.234,50\xE2\x82\xAC", comma, 1234.5},
        {"\xC2\xA5"
         "1,000",
         point, 1000.0},
        {"$5", point, 5.0},
        {"007", point, 7.0},
        {"12.5%", point, 0.125},
        {"\xE2\x82\xAC", point, std::nullopt},
        {"\xE2\x82\xAC-5", point, std::nullopt},
        {"\xE2\x82\xAC"
         "5%",
         point, std::nullopt},
        {"\xE2\x82\xAC$5", point, std::nullopt},
        {"5 \xE2\x82\xAC \xE2\x82\xAC", point, std::nullopt},
        {"\xC2\xA6"
         "5",
         point, std::nullopt},
        {"EUR 5", point, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_any_currency_number(c.text, c.decimal), c.value) << c.text;
}

TEST(ValueSyntax, DatesInEachOrder) {
    constexpr auto ymd = DateOrder::ymd;
    constexpr auto dmy = DateOrder::dmy;
    constexpr auto mdy = DateOrder::mdy;
    struct Case {
        const char* text;
        DateOrder order;
        std::optional<CivilDate> date;
    };
    // A text with the year first reads the same under the three orders, while a numeric date with
    // the year last needs dmy or mdy and is refused under ymd. Month names settle the order
    // themselves. The separators within a date must match, so "31.12/2024" and "1-Jan 2000" fail.
    // With no pivot given, 29 becomes 2029 and 30 becomes 1930. February 29 exists in 2000 but not
    // in 1900, as a century year is a leap year only when 400 divides it.
    const Case cases[] = {
        {"2024-02-29", ymd, CivilDate{2024, 2, 29}},
        {"2000-02-29", ymd, CivilDate{2000, 2, 29}},
        {"1850-06-01", ymd, CivilDate{1850, 6, 1}},
        {"2024-05-07", dmy, CivilDate{2024, 5, 7}},
        {"2024-05-07", mdy, CivilDate{2024, 5, 7}},
        {"31.12.2024", dmy, CivilDate{2024, 12, 31}},
        {"31/12/2024", dmy, CivilDate{2024, 12, 31}},
        {"1.2.2024", dmy, CivilDate{2024, 2, 1}},
        {"12/31/2024", mdy, CivilDate{2024, 12, 31}},
        {"2/1/2024", mdy, CivilDate{2024, 2, 1}},
        {"05.07.2024", mdy, CivilDate{2024, 5, 7}},
        {"31.12.2024", ymd, std::nullopt},
        {"12/31/2024", ymd, std::nullopt},
        {"12/31/2024", dmy, std::nullopt},
        {"31/12/2024", mdy, std::nullopt},
        {"31.12/2024", dmy, std::nullopt},
        {"31.12.24", dmy, CivilDate{2024, 12, 31}},
        {"12/31/29", mdy, CivilDate{2029, 12, 31}},
        {"12/31/30", mdy, CivilDate{1930, 12, 31}},
        {"31.12.245", dmy, std::nullopt},
        {"2015/01/01", ymd, CivilDate{2015, 1, 1}},
        {"2015.1.31", dmy, CivilDate{2015, 1, 31}},
        {"2015/01.01", ymd, std::nullopt},
        {"Jan 1 2000", ymd, CivilDate{2000, 1, 1}},
        {"Jan 1, 2000", mdy, CivilDate{2000, 1, 1}},
        {"January 1, 2000", dmy, CivilDate{2000, 1, 1}},
        {"1 Jan 2000", ymd, CivilDate{2000, 1, 1}},
        {"01-Jan-2000", ymd, CivilDate{2000, 1, 1}},
        {"31-DEC-24", ymd, CivilDate{2024, 12, 31}},
        {"3 sept 1999", ymd, CivilDate{1999, 9, 3}},
        {"1 Janu 2000", ymd, std::nullopt},
        {"1-Jan 2000", ymd, std::nullopt},
        {"Jan 1,2000", ymd, std::nullopt},
        {"31 Feb 2000", ymd, std::nullopt},
        {"31.12.20245", dmy, std::nullopt},
        {"311.12.2024", dmy, std::nullopt},
        {"2023-02-29", ymd, std::nullopt},
        {"1900-02-29", ymd, std::nullopt},
        {"2024-13-01", ymd, std::nullopt},
        {"2024-00-10", ymd, std::nullopt},
        {"2024-04-31", ymd, std::nullopt},
        {"2024-4-1", ymd, CivilDate{2024, 4, 1}},
        {"20240401", ymd, std::nullopt},
        {"2024/04/01", ymd, CivilDate{2024, 4, 1}},
        {"2024-04-01x", ymd, std::nullopt},
        {"29.02.2023", dmy, std::nullopt},
        {"0.1.2024", dmy, std::nullopt},
    };
    for (const Case& c : cases) {
        auto d = parse_date(c.text, c.order);
        ASSERT_EQ(d.has_value(), c.date.has_value()) << c.text;
        if (!d) continue;
        EXPECT_EQ(d->year, c.date->year) << c.text;
        EXPECT_EQ(d->month, c.date->month) << c.text;
        EXPECT_EQ(d->day, c.date->day) << c.text;
    }
}

TEST(ValueSyntax, TwoDigitYearsFallInTheHundredFromThePivot) {
    // The second member is the first year of the hundred. From 1950 that hundred runs to 2049, so
    // 50 is 1950 and 49, which would fall before the pivot in the 1900s, becomes 2049.
    const DateForms dmy{DateOrder::dmy, 1950};
    EXPECT_EQ(parse_date("1.1.49", dmy)->year, 2049);
    EXPECT_EQ(parse_date("1.1.50", dmy)->year, 1950);
    EXPECT_EQ(parse_date("1-Jan-00", DateForms{DateOrder::ymd, 1900})->year, 1900);
    EXPECT_EQ(parse_date("1-Jan-99", DateForms{DateOrder::ymd, 2000})->year, 2099);
    // Looks at the date part even with a time behind it. In "2024-12-31" the two-digit parts are
    // month and day, so the answer is no.
    EXPECT_TRUE(two_digit_year("31-Dec-24 10:00"));
    EXPECT_FALSE(two_digit_year("31-Dec-2024"));
    EXPECT_FALSE(two_digit_year("2024-12-31"));
    // The comma and the spaces inside the date must not be mistaken for the break before the time.
    // 5:30 PM is hour 17.5, so 63000 seconds from midnight.
    const auto moment = parse_datetime("Jan 1, 2000 5:30 PM");
    ASSERT_TRUE(moment);
    EXPECT_EQ(moment->date.day, 1);
    EXPECT_EQ(moment->seconds, 17.5 * 3600);
    EXPECT_FALSE(parse_datetime("2015/01/01T10:00"));  // 'T' and zones are ISO's
}

TEST(ValueSyntax, ImpossibleDatesStillHaveADatesShape) {
    // The shape asks for the right parts and separators, not for a day the calendar has. That
    // keeps "2024-02-30" apart from a text such as "hello", though neither can be parsed as a
    // date.
    EXPECT_TRUE(date_shaped("2024-02-30"));
    EXPECT_TRUE(date_shaped("2024-13-45"));
    EXPECT_TRUE(date_shaped("31.02.2024", DateOrder::dmy));
    EXPECT_TRUE(date_shaped("13/13/2024", DateOrder::mdy));
    // The same text passes two lines up, where the order is given; without it a text with the day
    // first has no date's shape.
    EXPECT_FALSE(date_shaped("31.02.2024"));
    EXPECT_FALSE(date_shaped("2024-02-333"));
    EXPECT_TRUE(date_shaped("30 Feb 2024"));
    EXPECT_FALSE(date_shaped("hello"));
    EXPECT_TRUE(datetime_shaped("2024-02-30T10:00"));
    // The leniency covers the date part alone: the 30th of February passes, but hour 25 does not.
    EXPECT_FALSE(datetime_shaped("2024-02-30T25:00"));
    EXPECT_FALSE(parse_datetime("2024-02-30T10:00"));
}

TEST(ValueSyntax, Times) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // Seconds from midnight. With AM or PM the hour must be 1 to 12, and 12 counts as 0 before PM
    // adds its twelve hours: "12:00 AM" is 0 and "12:30 PM" is 45000. So "13:00 PM" and "0:30 AM"
    // are refused. The hour may have one digit but the minutes need two, at most one space stands
    // before AM or PM, and a bare time takes no zone.
    const Case cases[] = {
        {"12:00", 43200.0},
        {"23:59:59", 86399.0},
        {"00:00:01.25", 1.25},
        {"5:30", 5 * 3600 + 30 * 60.0},
        {"0:00", 0.0},
        {"5:30 PM", 17 * 3600 + 30 * 60.0},
        {"5:30pm", 17 * 3600 + 30 * 60.0},
        {"5:30:15 am", 5 * 3600 + 30 * 60 + 15.0},
        {"12:00 AM", 0.0},
        {"12:30 PM", 12 * 3600 + 30 * 60.0},
        {"11:59:59 PM", 86399.0},
        {"24:00", std::nullopt},
        {"12:60", std::nullopt},
        {"12:00:", std::nullopt},
        {"12:00:00.", std::nullopt},
        {"12.00", std::nullopt},
        {"123:00", std::nullopt},
        {"5:3", std::nullopt},
        {"13:00 PM", std::nullopt},
        {"0:30 AM", std::nullopt},
        {"5:30 PMX", std::nullopt},
        {"5:30  PM", std::nullopt},
        {"5 PM", std::nullopt},
        {"17:42Z", std::nullopt},
    };
    for (const Case& c : cases) {
        auto t = parse_time(c.text);
        ASSERT_EQ(t.has_value(), c.seconds.has_value()) << c.text;
        if (t) {
            EXPECT_DOUBLE_EQ(*t, *c.seconds) << c.text;
        }
    }
}

TEST(ValueSyntax, DatetimesWithZonesBecomeUtc) {
    struct Case {
        const char* text;
        DateOrder order;
        std::optional<double> host_seconds;  // from 1960-01-01 00:00:00 UTC
    };
    constexpr double day = 86400;
    // A zone's offset is subtracted to reach UTC: 06:00+02:00 is 21600 - 7200 = 14400 seconds into
    // the day, and 06:00-0130 is 21600 + 5400 = 27000. 01:00+05 is 3600 - 18000 = -14400, which
    // falls on the day before, and 23:00-02:00 on December 31 runs into the next year. Offsets
    // need two-digit hours, with the minutes optional. 'T' and zones go with dates that have the
    // year first, so both are refused in the dmy forms.
    const Case cases[] = {
        {"1960-01-02T06:00", DateOrder::ymd, day + 21600},
        {"1960-01-02 06:00:30.5", DateOrder::ymd, day + 21630.5},
        {"1960-01-02t6:00", DateOrder::ymd, day + 21600},
        {"1960-01-02 6:00 PM", DateOrder::ymd, day + 64800},
        {"1960-01-02T06:00Z", DateOrder::ymd, day + 21600},
        {"1960-01-02T06:00:00+02:00", DateOrder::ymd, day + 14400},
        {"1960-01-02T06:00-0130", DateOrder::ymd, day + 27000},
        {"1960-01-02T01:00+05", DateOrder::ymd, day - 14400},
        {"1960-01-01T01:00+05", DateOrder::ymd, -14400},
        {"1960-12-31T23:00-02:00", DateOrder::ymd, 366 * day + 3600},
        {"02.01.1960 06:00", DateOrder::dmy, day + 21600},
        {"01/02/1960 06:00", DateOrder::mdy, day + 21600},
        {"02.01.1960T06:00", DateOrder::dmy, std::nullopt},
        {"02.01.1960 06:00Z", DateOrder::dmy, std::nullopt},
        {"2024-05-06", DateOrder::ymd, std::nullopt},
        {"2024-05-06X07:08", DateOrder::ymd, std::nullopt},
        {"2024-05-06T07:08+2", DateOrder::ymd, std::nullopt},
        {"2024-05-06T07:08+24:00", DateOrder::ymd, std::nullopt},
        {"2024-05-06T07:08+02:60", DateOrder::ymd, std::nullopt},
        {"2024-05-06T07:08 Z", DateOrder::ymd, std::nullopt},
        {"2024-05-06T07:08ZZ", DateOrder::ymd, std::nullopt},
    };
    for (const Case& c : cases) {
        auto dt = parse_datetime(c.text, c.order);
        ASSERT_EQ(dt.has_value(), c.host_seconds.has_value()) << c.text;
        if (!dt) continue;
        EXPECT_DOUBLE_EQ(host_seconds(*dt), *c.host_seconds) << c.text;
        // The zone's shift has to be carried into the date, not left in the seconds.
        // "1960-01-01T01:00+05" must become December 31, 1959 with 72000 seconds, not January 1
        // with -14400. The sum from host_seconds would be the same for both, so it cannot show the
        // difference.
        EXPECT_GE(dt->seconds, 0) << c.text;
        EXPECT_LT(dt->seconds, day) << c.text;
    }
}

TEST(Calendar, HostDaysCountFrom1960) {
    struct Case {
        CivilDate date;
        long days;
    };
    // March 1, 1960 is 31 + 29 = 60 days on, 1960 being a leap year. January 1, 1900 is 60 * 365
    // days and 14 leap days back, 21914 in all, and March 1 of that year is 59 days later, not 60,
    // as 1900 had no February 29.
    for (Case c : {Case{{1960, 1, 1}, 0}, Case{{1959, 12, 31}, -1}, Case{{1960, 3, 1}, 60},
                   Case{{1900, 1, 1}, -21914}, Case{{1900, 3, 1}, -21855},
                   Case{{2099, 12, 31}, 51134}, Case{{2000, 1, 1}, 14610}})
        EXPECT_EQ(host_days(c.date), c.days)
            << c.date.year << "-" << c.date.month << "-" << c.date.day;
    // The first and last day a worksheet takes, then the day just outside at either end.
    EXPECT_TRUE(worksheet_date({1900, 1, 1}));
    EXPECT_TRUE(worksheet_date({2099, 12, 31}));
    EXPECT_FALSE(worksheet_date({1899, 12, 31}));
    EXPECT_FALSE(worksheet_date({2100, 1, 1}));
}

TEST(Calendar, RealDatesAndDaysLater) {
    // The days checked are those where the leap year rule decides, and the end of a year. The
    // refused dates below include zero, negative and far too large parts, which must not wrap
    // round into a real date.
    for (CivilDate d : {CivilDate{2024, 2, 29}, CivilDate{2000, 2, 29}, CivilDate{1900, 12, 31}})
        EXPECT_TRUE(real_date(d)) << d.year << "-" << d.month << "-" << d.day;
    for (CivilDate d : {CivilDate{2023, 2, 29}, CivilDate{1900, 2, 29}, CivilDate{2024, 4, 31},
                        CivilDate{2024, 0, 1}, CivilDate{2024, 13, 1}, CivilDate{2024, 1, 0},
                        CivilDate{2024, 1, 32}, CivilDate{2024, 1, 300}, CivilDate{2024, -1, 1}})
        EXPECT_FALSE(real_date(d)) << d.year << "-" << d.month << "-" << d.day;
    // Steps onto a leap day, and then with a negative count back over the start of a year, where
    // day, month and year change together.
    CivilDate next = days_later({2024, 2, 28}, 1);
    EXPECT_EQ(next.month, 2);
    EXPECT_EQ(next.day, 29);
    CivilDate back = days_later({2025, 1, 1}, -1);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 31);
}

}  // namespace
}  // namespace wk3export
