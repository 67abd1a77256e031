// The audio systems the Standalone offers: the shared code library is what the
// Standalone's device manager is built from.

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

TEST (AudioDevices, StandaloneOffersJackBesideAlsa)
{
#if ! JUCE_LINUX
    GTEST_SKIP() << "JACK and ALSA are the Linux build's audio systems";
#endif
    juce::AudioDeviceManager manager;
    juce::OwnedArray<juce::AudioIODeviceType> types;
    manager.createAudioDeviceTypes (types);
    juce::StringArray names;
    for (auto* type : types)
        names.add (type->getTypeName());
    EXPECT_EQ (names.joinIntoString (","), "ALSA,JACK");
}
