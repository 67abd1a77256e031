#pragma once

// Snapshots: the editor a host shows, drawn headless into a PNG.

#include "Processor.h"

namespace tessrender
{
// Draws the editor a host receives (the scaled editor with its strip) for the
// processor's current parameters into a PNG of exactly the window's size, after a
// moment of the demo signal so that the screen and the meter show something. The
// scale comes from scalePercent (100, 85 or 75); the user's window-size file is
// neither read nor written. Prints the file's path and size unless quiet.
void snapshot (ModulationProcessor& processor, const juce::File& output, int scalePercent, bool quiet);
} // namespace tessrender
