#pragma once

// A check of XML text from outside the plug-in before JUCE's XML reader sees it: a saved
// state, and the XML chunks of audio files that tess-render reads. That reader trusts its
// input in three ways that untrusted text can exploit:
// - it steps over a multi-byte character by its lead byte alone, so malformed UTF-8 at
//   the end of the text takes it past the end of its buffer;
// - it descends recursively into nested elements, so deep enough nesting exhausts the
//   stack;
// - it loops for ever on a processing instruction followed by text inside an element.
// The text is checked up to its first zero byte (where the reader stops) or its length.

#include <cstddef>

// True for text that is strict UTF-8 (every lead byte followed by as many continuation
// bytes as it announces, no overlong two-byte forms), nested no deeper than `deepest`
// elements, and with "<?" only at its start (after blanks and a byte-order mark), where
// an XML declaration stands.
bool isSafeXmlText (const char* text, std::size_t length, int deepest);
