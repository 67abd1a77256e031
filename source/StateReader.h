#pragma once

// The reader of saved state blocks. A block is what hosts store for the plug-in: "VC2!",
// a 32-bit little-endian length N, N bytes of XML text in UTF-8, and a zero byte. The text
// is one small document (an optional XML declaration, then a root element holding one
// PARAM element per parameter), so it is read here, by a strict reader that only ever
// looks at the bytes it is given, rather than by a general XML parser.
//
// The reader takes well-formed UTF-8 XML made of elements, attributes in single or double
// quotes, character data, comments, the five predefined entities (&amp; &lt; &gt; &quot;
// &apos;) and decimal or hexadecimal character references of characters XML allows, each
// ended by its ';'. An XML declaration may open the text, and whitespace and comments may
// stand before and after the root element. Everything else is refused: processing
// instructions, CDATA sections, document types, other entities, control characters,
// malformed or overlong UTF-8, end tags that do not match, a second root element, text
// outside the root, and elements nested deeper than kDeepest. Names are ASCII.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace state
{
// Elements may nest this deep, the root being the first level; a saved state has two.
inline constexpr int kDeepest = 32;

struct Element
{
    std::string tag;
    // The attributes in the order they are written, a repeated name included.
    std::vector<std::pair<std::string, std::string>> attributes;

    // The value of the first attribute with this name, or null.
    const std::string* find (std::string_view name) const;
};

// The parts of a document that restoring a state uses: the root element and its child
// elements. Deeper elements are read and checked like the rest, then dropped, and
// character data and comments are skipped.
struct Document
{
    Element root;
    std::vector<Element> children;
};

// The document of an XML text, or nothing when the text is not one the reader takes.
std::optional<Document> readXml (std::string_view text);

// The document of a state block: nothing unless the block is longer than 8 bytes, starts
// with "VC2!" and gives a length N above 0 (read as a signed value); the text is then the
// min(N, size - 8) bytes after the header, up to its first zero byte, which is where the
// block's own terminating zero ends it.
std::optional<Document> readBlock (const void* data, std::size_t size);
} // namespace state
