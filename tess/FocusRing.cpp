/*
 * Keeps an outline around the control that took the focus by Tab. Controls report focus changes to
 * the static entry point, which finds the nearest ring and passes it a target or null through
 * show(). That method moves the component listener along with the target, so place() runs again
 * when the control moves or resizes.
 */
#include "FocusRing.h"

#include "Look.h"

namespace tess
{
FocusRing::FocusRing (juce::Component& ownerToWatch) : owner (ownerToWatch)
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false); // the focused control speaks for itself
    setAlwaysOnTop (true);
    owner.addChildComponent (this);
    // True includes nested children, so a click on a control deep inside the owner also reaches
    // mouseDown().
    owner.addMouseListener (this, true);
}

FocusRing::~FocusRing()
{
    owner.removeMouseListener (this);
    if (auto* control = target.getComponent())
        control->removeComponentListener (this);
}

void FocusRing::controlFocusChanged (juce::Component& control, bool gained, FocusChangeType cause)
{
    for (auto* ancestor = control.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
    {
        for (auto* child : ancestor->getChildren())
        {
            if (auto* ring = dynamic_cast<FocusRing*> (child))
            {
                // A gain by other means than Tab hides the ring; a loss from a control that is not
                // the target leaves it alone.
                if (gained)
                    ring->show (cause == focusChangedByTabKey ? &control : nullptr);
                else if (ring->target == &control)
                    ring->show (nullptr);
                return;
            }
        }
    }
}

juce::Component* FocusRing::getTarget() const { return isVisible() ? target.getComponent() : nullptr; }

void FocusRing::show (juce::Component* control)
{
    if (auto* previous = target.getComponent(); previous != nullptr && previous != control)
        previous->removeComponentListener (this);

    target = control;
    if (control == nullptr)
    {
        setVisible (false);
        return;
    }

    control->addComponentListener (this);
    place();
    setVisible (true);
}

void FocusRing::place()
{
    // A 40 by 20 control at (10, 10) in the owner gives the ring (7, 7, 46, 26).
    if (auto* control = target.getComponent())
        setBounds (owner.getLocalArea (control, control->getLocalBounds()).expanded (kMargin));
}

void FocusRing::componentMovedOrResized (juce::Component&, bool, bool) { place(); }

void FocusRing::paint (juce::Graphics& g) { Look::drawFocusRing (g, getLocalBounds().toFloat()); }

void FocusRing::mouseDown (const juce::MouseEvent&) { show (nullptr); }
} // namespace tess
