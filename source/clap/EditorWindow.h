#pragma once

// The editor that hosts receive (the product's editor in the window-scaling wrapper),
// embedded in a window of the host's as an X11 child window. Its size is one of the
// scaled editor's three sizes: the scale button in the editor, or a host that lets the
// user drag the window's size, picks among them.

#include "tess/ScaledEditor.h"

#include <functional>

namespace tessclap
{
class EditorWindow final : private juce::ComponentListener
{
public:
    // requestResize is called when the editor changes its own size (the scale button);
    // the host is asked to follow.
    EditorWindow (juce::AudioProcessor& processor, std::function<void (int width, int height)> requestResize);
    ~EditorWindow() override;

    juce::Point<int> size() const;

    // The size of the largest scale that fits in the given size, or the smallest scale's.
    juce::Point<int> sizeWithin (int width, int height) const;

    // Takes the scale of that size; false for a size that is none of the three.
    bool setSize (int width, int height);

    void attachTo (unsigned long parentWindow);
    void setVisible (bool shown);

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    tess::ScaledEditor* scaled = nullptr;
    std::function<void (int, int)> requestResize;
    bool resizingForHost = false;
};
} // namespace tessclap
