#pragma once

// The one reader for numbers that arrive as text from outside the plug-in: the values in
// a saved state, text that a host or the editor sends for a parameter, and the values on
// tess-render's command line.
//
// It accepts a plain decimal number and nothing else: optional spaces or tabs around it,
// an optional sign, digits with an optional decimal point (".5" and "5." included), and
// an optional exponent ("e" or "E", an optional sign and digits). Anything else is no
// number: an empty text, a comma for the decimal point, hexadecimal, "inf" or "nan",
// text after the number, and a number too large or too small in magnitude for a double
// (such as "9e999999999"), which would otherwise become an infinity or a silent zero.
// The result, when there is one, is always finite. The reader does not depend on the
// C locale.

#include <optional>
#include <string_view>

std::optional<double> readNumber (std::string_view text);
