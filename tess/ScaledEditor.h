#pragma once

#include "Controls.h"
#include "FocusRing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace tess
{
// The per-user file that remembers the window scale ("100", "85" or "75"). Creates nothing.
juce::File uiScaleFile();

// The editor a host receives: it draws another editor scaled to 100 %, 85 % or 75 %
// under a 26 px strip whose button steps through the three factors. The inner editor
// keeps its own size and layout; a component transform scales its drawing and maps
// mouse positions back, so its controls work at every factor.
//
// The factor is read from the window-size file once per construction and written each
// time the button is pressed, so the next window opens at the size chosen last.
class ScaledEditor : public juce::AudioProcessorEditor
{
public:
    // Takes ownership of inner; remembers the factor in uiScaleFile().
    ScaledEditor (juce::AudioProcessor& processor, juce::AudioProcessorEditor* inner);

    // Takes ownership of inner; remembers the factor in sizeFile instead.
    ScaledEditor (juce::AudioProcessor& processor, juce::AudioProcessorEditor* inner, juce::File sizeFile);

    ~ScaledEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

    float getScale() const { return scale; }

    // The factors the window offers, largest first.
    static constexpr std::array<float, 3> kScales { 1.0f, 0.85f, 0.75f };

    // Sets one of kScales, as the button would, and remembers it; any other factor is
    // ignored. Hosts that let the user drag the window's size choose a factor this way.
    void setScale (float newScale);

    // The size of this editor at a factor: the inner editor scaled, and the strip.
    juce::Point<int> sizeAt (float factor) const;

    juce::TextButton& getScaleButton() { return scaleButton; }
    juce::AudioProcessorEditor& getInner() { return *inner; }

    static constexpr int kStripHeight = 26;

private:
    void apply();
    void stepScale();
    void remember();

    std::unique_ptr<juce::AudioProcessorEditor> inner;
    ControlButton scaleButton { nullptr, false };
    float scale = 1.0f;
    bool applying = false; // apply() moves the inner editor, which must not call apply() again
    juce::File sizeFile;
    FocusRing focusRing { *this }; // around the scale button, the last stop of Tab

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
};
} // namespace tess
