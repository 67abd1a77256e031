#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tess
{
// The ring around the control that has the keyboard focus. It shows while the user moves
// the focus with the keyboard (Tab, Shift-Tab) and hides at any mouse click in its owner,
// so a picture that was clicked never carries it. The ring is a small child component of
// the owner that lies over the control; the look draws it (Look::drawFocusRing).
class FocusRing : public juce::Component, private juce::ComponentListener
{
public:
    // Adds itself to owner as a hidden child and listens to the owner's mouse clicks.
    explicit FocusRing (juce::Component& owner);
    ~FocusRing() override;

    // A control calls this when it gains or loses the keyboard focus; the ring among the
    // children of its nearest ancestor that has one follows it.
    static void controlFocusChanged (juce::Component& control, bool gained, FocusChangeType cause);

    // The control the ring is shown around, or null while it is hidden.
    juce::Component* getTarget() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    static constexpr int kMargin = 3; // between the control's edge and the ring's outer edge

private:
    void show (juce::Component* control);
    void place();
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::Component& owner;
    juce::Component::SafePointer<juce::Component> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusRing)
};
} // namespace tess
