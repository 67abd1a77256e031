#include "NumberReader.h"

#include <cmath>
#include <system_error>

#include <version>

#if defined(__cpp_lib_to_chars)
    #include <charconv>
    #define TESS_FLOATING_FROM_CHARS 1
#else
    #include <locale>
    #include <sstream>
    #include <string>
#endif

namespace
{
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits and returns how many there were.
size_t skipDigits (std::string_view text, size_t& position)
{
    const size_t start = position;
    while (position < text.size() && isDigit (text[position]))
        ++position;
    return position - start;
}

// True when the whole text is one decimal number as described in the header. The
// grammar is checked here rather than left to the library, so that what counts as a
// number is the same with every standard library.
bool isDecimalNumber (std::string_view text)
{
    size_t position = 0;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        ++position;
    const size_t whole = skipDigits (text, position);
    size_t fraction = 0;
    if (position < text.size() && text[position] == '.')
    {
        ++position;
        fraction = skipDigits (text, position);
    }
    if (whole + fraction == 0)
        return false;
    if (position < text.size() && (text[position] == 'e' || text[position] == 'E'))
    {
        ++position;
        if (position < text.size() && (text[position] == '+' || text[position] == '-'))
            ++position;
        if (skipDigits (text, position) == 0)
            return false;
    }
    return position == text.size();
}
} // namespace

std::optional<double> readNumber (std::string_view text)
{
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isSpace (text.back()))
        text.remove_suffix (1);
    if (! isDecimalNumber (text))
        return std::nullopt;

    // The conversion takes no leading '+'.
    if (text.front() == '+')
        text.remove_prefix (1);

    double value = 0.0;
#if TESS_FLOATING_FROM_CHARS
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt; // out of range either way
#else
    // Standard libraries without a floating-point from_chars: a stream in the classic
    // locale, which fails on overflow and underflow alike.
    std::istringstream stream { std::string (text) };
    stream.imbue (std::locale::classic());
    stream >> value;
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof())
        return std::nullopt;
#endif
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}
