#include "StateReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace state
{
const std::string* Element::find (std::string_view name) const
{
    for (const auto& [attributeName, value] : attributes)
        if (attributeName == name)
            return &value;
    return nullptr;
}

namespace
{
// The characters XML allows in a document: no control characters but tab, line feed and
// carriage return, no surrogates, no U+FFFE and U+FFFF.
bool isXmlCharacter (std::uint32_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

// True when the whole text is UTF-8 in its shortest form and every character is one XML
// allows. Checked before anything else, so that the parser below can step through the text
// byte by byte: every byte of a multi-byte character is then 0x80 or above, and can never
// be taken for markup.
bool isXmlText (std::string_view text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        std::uint32_t c = 0;
        std::size_t extra = 0;
        if (lead < 0x80)
            c = lead;
        else if (lead >= 0xc2 && lead <= 0xdf)
            c = lead & 0x1fu, extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
            c = lead & 0x0fu, extra = 2;
        else if (lead >= 0xf0 && lead <= 0xf4)
            c = lead & 0x07u, extra = 3;
        else
            return false; // a continuation byte, an overlong two-byte lead, or beyond U+10FFFF

        if (extra > text.size() - i - 1)
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<unsigned char> (text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3fu);
        }
        if ((extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) || ! isXmlCharacter (c))
            return false;
        i += extra + 1;
    }
    return true;
}

bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isNameStart (char c) { return isLetter (c) || c == '_' || c == ':'; }
bool isNameCharacter (char c) { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

int hexDigit (char c)
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8 (std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char> (c);
    else if (c < 0x800)
    {
        out += static_cast<char> (0xc0 | (c >> 6));
        out += static_cast<char> (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char> (0xe0 | (c >> 12));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char> (0x80 | (c & 0x3f));
    }
    else
    {
        out += static_cast<char> (0xf0 | (c >> 18));
        out += static_cast<char> (0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char> (0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char> (0x80 | (c & 0x3f));
    }
}

// A reader over checked text (see isXmlText). Every look at the text goes through peek()
// and startsWith(), which stay inside it; the text holds no zero byte, so the zero that
// peek() gives past the end is never taken for a character. The nesting is followed with
// a fixed stack of open tags rather than by recursion.
class Parser
{
public:
    explicit Parser (std::string_view checkedText) : text (checkedText) {}

    std::optional<Document> document()
    {
        Document result;
        if (startsWith ("<?xml") && isSpace (peek (5)) && ! declaration())
            return {};
        if (! skipMisc() || peek() != '<')
            return {};

        std::array<std::string_view, kDeepest> open {};
        int depth = 0;
        do
        {
            if (atEnd())
                return {}; // an element left open
            if (peek() != '<')
            {
                // Character data, or a reference in it: only inside the root.
                if (peek() == '&')
                {
                    std::string ignored;
                    if (! reference (ignored))
                        return {};
                }
                else if (startsWith ("]]>"))
                    return {};
                else
                    ++position;
                continue;
            }
            if (startsWith ("<!--"))
            {
                if (! skipComment())
                    return {};
                continue;
            }
            if (startsWith ("</"))
            {
                if (depth == 0)
                    return {};
                position += 2;
                const auto closed = name();
                skipSpace();
                if (closed != open[static_cast<std::size_t> (depth - 1)] || ! skip (">"))
                    return {};
                --depth;
                continue;
            }
            if (peek (1) == '?' || peek (1) == '!')
                return {}; // a processing instruction, a CDATA section or a declaration

            ++position;
            const auto tag = name();
            if (tag.empty() || depth == kDeepest)
                return {};
            Element element { std::string (tag), {} };
            bool empty = false;
            if (! attributes (element, empty))
                return {};
            if (depth == 0)
                result.root = std::move (element);
            else if (depth == 1)
                result.children.push_back (std::move (element));
            if (! empty)
                open[static_cast<std::size_t> (depth++)] = tag;
        } while (depth > 0);

        if (! skipMisc() || ! atEnd())
            return {}; // anything after the root but whitespace and comments
        return result;
    }

private:
    bool atEnd() const { return position >= text.size(); }
    char peek (std::size_t ahead = 0) const { return ahead < text.size() - std::min (position, text.size()) ? text[position + ahead] : '\0'; }
    bool startsWith (std::string_view prefix) const { return text.substr (std::min (position, text.size())).substr (0, prefix.size()) == prefix; }

    bool skip (std::string_view prefix)
    {
        if (! startsWith (prefix))
            return false;
        position += prefix.size();
        return true;
    }

    bool skipSpace()
    {
        const auto start = position;
        while (isSpace (peek()))
            ++position;
        return position != start;
    }

    // After an attribute's name: '=' and the opening quote of its value, with spaces
    // around the '='. The quote character, or 0 when the text goes on otherwise.
    char openValue()
    {
        skipSpace();
        if (! skip ("="))
            return 0;
        skipSpace();
        const char quote = peek();
        if (quote != '"' && quote != '\'')
            return 0;
        ++position;
        return quote;
    }

    // A name: ASCII letters, digits and "_:.-", not starting with a digit, '-' or '.'.
    // Empty when there is none.
    std::string_view name()
    {
        if (! isNameStart (peek()))
            return {};
        const auto start = position;
        while (isNameCharacter (peek()))
            ++position;
        return text.substr (start, position - start);
    }

    // At "<!--": the comment must end with "-->" and hold no "--" before it.
    bool skipComment()
    {
        position += 4;
        const auto dashes = text.find ("--", position);
        if (dashes == std::string_view::npos || dashes + 2 >= text.size() || text[dashes + 2] != '>')
            return false;
        position = dashes + 3;
        return true;
    }

    // Whitespace and comments, as may stand around the root element.
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (! startsWith ("<!--"))
                return true;
            if (! skipComment())
                return false;
        }
    }

    // At "&": an entity or character reference, appended to out as UTF-8.
    bool reference (std::string& out)
    {
        ++position;
        static constexpr std::pair<std::string_view, char> kEntities[] {
            { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' }
        };
        for (const auto& [entity, character] : kEntities)
            if (skip (entity))
            {
                out += character;
                return true;
            }

        if (! skip ("#"))
            return false;
        const bool hexadecimal = skip ("x");
        const std::uint32_t base = hexadecimal ? 16 : 10;
        std::uint32_t code = 0;
        int digits = 0;
        for (;;)
        {
            const int digit = hexadecimal ? hexDigit (peek()) : (isDigit (peek()) ? peek() - '0' : -1);
            if (digit < 0)
                break;
            // Past the last character there is, the value only needs to stay too large.
            code = std::min<std::uint32_t> (code * base + static_cast<std::uint32_t> (digit), 0x110000);
            ++digits;
            ++position;
        }
        if (digits == 0 || ! skip (";") || ! isXmlCharacter (code))
            return false;
        appendUtf8 (out, code);
        return true;
    }

    // After a tag's name: its attributes, up to and including ">" or "/>" (then empty is
    // set). A name must be followed by whitespace before each attribute.
    bool attributes (Element& element, bool& empty)
    {
        for (;;)
        {
            const bool spaced = skipSpace();
            if (skip ("/>"))
            {
                empty = true;
                return true;
            }
            if (skip (">"))
                return true;

            const auto attributeName = name();
            if (! spaced || attributeName.empty())
                return false;
            const char quote = openValue();
            if (quote == 0)
                return false;

            std::string value;
            for (;;)
            {
                const char c = peek();
                if (atEnd() || c == '<')
                    return false;
                if (c == quote)
                {
                    ++position;
                    break;
                }
                if (c == '&')
                {
                    if (! reference (value))
                        return false;
                }
                else
                {
                    value += c;
                    ++position;
                }
            }
            element.attributes.emplace_back (attributeName, std::move (value));
        }
    }

    // At "<?xml" and a space: version="1.x", then optionally encoding="UTF-8" (in any letter
    // case, since the text is read as UTF-8 whatever it says) and standalone="yes" or "no",
    // in that order, each preceded by whitespace, then "?>".
    bool declaration()
    {
        position += 5;
        static constexpr std::string_view kNames[] { "version", "encoding", "standalone" };
        constexpr std::size_t kCount = std::size (kNames);
        std::size_t next = 0; // the first of kNames that may still come
        for (;;)
        {
            const bool spaced = skipSpace();
            if (skip ("?>"))
                return next > 0;
            const auto pseudoName = name();
            auto index = next;
            while (index < kCount && kNames[index] != pseudoName)
                ++index;
            if (! spaced || index == kCount || (next == 0 && index != 0))
                return false;
            const char quote = openValue();
            if (quote == 0)
                return false;
            const auto start = position;
            while (isNameCharacter (peek()))
                ++position;
            const auto value = text.substr (start, position - start);
            if (! skip (std::string_view (&quote, 1)) || ! isValidPseudoValue (kNames[index], value))
                return false;
            next = index + 1;
        }
    }

    static bool isValidPseudoValue (std::string_view pseudoName, std::string_view value)
    {
        if (pseudoName == "version")
            return value.size() > 2 && value.substr (0, 2) == "1."
                   && std::all_of (value.begin() + 2, value.end(), [] (char c) { return isDigit (c); });
        if (pseudoName == "encoding")
            return value.size() == 5 && (value[0] | 0x20) == 'u' && (value[1] | 0x20) == 't' && (value[2] | 0x20) == 'f'
                   && value.substr (3) == "-8";
        return value == "yes" || value == "no";
    }

    std::string_view text;
    std::size_t position = 0;
};
} // namespace

std::optional<Document> readXml (std::string_view text)
{
    if (! isXmlText (text))
        return {};
    return Parser (text).document();
}

std::optional<Document> readBlock (const void* data, std::size_t size)
{
    if (data == nullptr || size <= 8)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return {};
    const auto declared = static_cast<std::int32_t> (static_cast<std::uint32_t> (bytes[4]) | static_cast<std::uint32_t> (bytes[5]) << 8
                                                     | static_cast<std::uint32_t> (bytes[6]) << 16
                                                     | static_cast<std::uint32_t> (bytes[7]) << 24);
    if (declared <= 0)
        return {};

    std::string_view text (reinterpret_cast<const char*> (bytes + 8), std::min (static_cast<std::size_t> (declared), size - 8));
    text = text.substr (0, text.find ('\0'));
    return readXml (text);
}
} // namespace state
