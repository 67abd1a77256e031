#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours shared by every editor of the family. Products may add accents of their
// own, but the framework draws only with these.
namespace tess
{
inline const juce::Colour kBg { 0xff10131cu };    // window background
inline const juce::Colour kPanel { 0xff181d2au }; // panels, button and combo bodies
inline const juce::Colour kCyan { 0xff19f0d8u };  // accent, lit buttons
inline const juce::Colour kCream { 0xfff7ecd2u }; // text
inline const juce::Colour kBlue { 0xff3d8bffu };  // lit power and companion buttons
} // namespace tess
