#pragma once

// Quietens libjack for the Standalone. libjack prints every failed attempt to reach a
// JACK server to standard error, five lines each; probing JACK and ALSA's JACK device
// at start-up would print twenty on a machine where no server runs, which is the
// normal case on a desktop without JACK. JUCE replaces libjack's error handler once it
// has connected, so this only silences what comes before. Does nothing where libjack
// is not installed. Call it before the Standalone's audio devices are opened, and
// never from a plug-in, where the host owns libjack's handlers.
void quietenJackMessages();
