// The LV2 libraries (serd, sord, sratom, lilv) that JUCE's LV2 hosting is built on,
// compiled for the test programs alongside JuceHosting.cpp.
#include <juce_audio_processors/juce_audio_processors_lv2_libs.cpp>
