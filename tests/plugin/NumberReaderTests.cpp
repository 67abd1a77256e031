// The reader of numbers that come from outside: saved states, text typed for a
// parameter, tess-render's command line.

#include "NumberReader.h"

#include <gtest/gtest.h>

#include <optional>

TEST (NumberReader, AcceptsPlainDecimalsOnly)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] {
        { "0.8", 0.8 },
        { " 1.5 ", 1.5 },
        { "\t-24\r\n", -24.0 },
        { "+2", 2.0 },
        { ".5", 0.5 },
        { "5.", 5.0 },
        { "-0", -0.0 },
        { "007", 7.0 },
        { "1e3", 1000.0 },
        { "2.5E-1", 0.25 },
        { "1e+2", 100.0 },
        { "1e30", 1.0e30 },
        // Too large or too small in magnitude for a double: no number rather than an
        // infinity or a silent zero.
        { "1e4011111111111111111111", std::nullopt },
        { "9e999999999", std::nullopt },
        { "-1e999", std::nullopt },
        { "1e-400", std::nullopt },
        { "nan", std::nullopt },
        { "inf", std::nullopt },
        { "-infinity", std::nullopt },
        { "", std::nullopt },
        { "   ", std::nullopt },
        { "1,5", std::nullopt },
        { "0x10", std::nullopt },
        { "1.5abc", std::nullopt },
        { "50 %", std::nullopt },
        { "1 2", std::nullopt },
        { "+-2", std::nullopt },
        { "--2", std::nullopt },
        { ".", std::nullopt },
        { "-", std::nullopt },
        { "1e", std::nullopt },
        { "1e+", std::nullopt },
        { "e5", std::nullopt },
        { "1.2.3", std::nullopt },
        { "\xef\xbc\x91", std::nullopt }, // a full-width digit one
    };
    for (const auto& c : cases)
        EXPECT_EQ (readNumber (c.text), c.value) << '"' << c.text << '"';

    // The text ends where its view ends, not at a terminating zero.
    EXPECT_EQ (readNumber (std::string_view ("12345", 2)), 12.0);
    EXPECT_EQ (readNumber (std::string_view ("1\0" "5", 3)), std::nullopt);
}
