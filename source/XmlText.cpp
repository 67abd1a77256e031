/*
 * Scans the text in two passes that share no state and change nothing. The first walks it
 * character by character and checks the UTF-8 byte patterns; the second runs only if that
 * succeeds, and counts tag openings and closings byte by byte. The deepest level it finds is then
 * held against the caller's limit.
 */
#include "XmlText.h"

#include <algorithm>

namespace
{
bool isValidUtf8 (const unsigned char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length && text[i] != 0;)
    {
        const unsigned char lead = text[i];
        // 4 marks a byte that cannot lead: a continuation byte, 0xc0, 0xc1, or above 0xf4.
        const std::size_t extra = lead < 0x80                   ? 0
                                  : lead >= 0xc2 && lead <= 0xdf ? 1
                                  : lead >= 0xe0 && lead <= 0xef ? 2
                                  : lead >= 0xf0 && lead <= 0xf4 ? 3
                                                                 : 4;
        // With length 3, a lead 0xe2 at index 1 needs index 3, so it is refused before any read
        // there.
        if (extra == 4 || (extra > 0 && i + extra >= length))
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((text[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// The deepest element nesting, or -1 for a "<?" anywhere but at the start. Comments,
// declarations and the like count as no level, which can only make the depth high,
// never low.
int nesting (const char* text, std::size_t length)
{
    std::size_t start = 0;
    if (length >= 3 && static_cast<unsigned char> (text[0]) == 0xef && static_cast<unsigned char> (text[1]) == 0xbb
        && static_cast<unsigned char> (text[2]) == 0xbf)
        start = 3;
    while (start < length && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' || text[start] == '\n'))
        ++start;

    int depth = 0, deepest = 0;
    for (std::size_t i = 0; i + 1 < length && text[i] != 0; ++i)
    {
        if (text[i] == '<')
        {
            const char next = text[i + 1];
            if (next == '?' && i != start)
                return -1;
            // "<a><b/></a>" goes 1, 2, 1, 0, so deepest is 2.
            if (next == '/')
                --depth;
            else if (next != '?' && next != '!')
                deepest = std::max (deepest, ++depth);
        }
        else if (text[i] == '/' && text[i + 1] == '>')
            --depth;
    }
    return deepest;
}
} // namespace

bool isSafeXmlText (const char* text, std::size_t length, int deepest)
{
    if (! isValidUtf8 (reinterpret_cast<const unsigned char*> (text), length))
        return false;
    // Text without elements has depth 0 and passes; the -1 fails whatever the limit.
    const int depth = nesting (text, length);
    return depth >= 0 && depth <= deepest;
}
