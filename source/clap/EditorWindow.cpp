/*
 * Wraps the processor's editor for embedding in a host window and keeps the two sizes in step.
 * Sizes asked for by the host pass through sizeWithin and setSize to a scale; a resize from the
 * editor's side comes back through the component listener to requestResize.
 */
#include "EditorWindow.h"

namespace tessclap
{
EditorWindow::EditorWindow (juce::AudioProcessor& processorToEdit, std::function<void (int, int)> resizeRequest)
    : processor (processorToEdit),
      editor (processor.createEditorIfNeeded()),
      scaled (dynamic_cast<tess::ScaledEditor*> (editor.get())),
      requestResize (std::move (resizeRequest))
{
    jassert (scaled != nullptr);
    editor->addComponentListener (this);
}

EditorWindow::~EditorWindow()
{
    // Both calls need the editor alive: the unique_ptr deletes it only after this body, by which
    // time the processor must have dropped its pointer to it.
    editor->removeComponentListener (this);
    processor.editorBeingDeleted (editor.get());
}

juce::Point<int> EditorWindow::size() const { return { editor->getWidth(), editor->getHeight() }; }

juce::Point<int> EditorWindow::sizeWithin (int width, int height) const
{
    if (scaled == nullptr)
        return size();
    // Starting from the last scale gives a result even when nothing fits; others replace it only
    // if they fit both ways and are wider.
    auto best = scaled->sizeAt (tess::ScaledEditor::kScales.back());
    for (const float scale : tess::ScaledEditor::kScales)
    {
        const auto candidate = scaled->sizeAt (scale);
        if (candidate.x <= width && candidate.y <= height && candidate.x > best.x)
            best = candidate;
    }
    return best;
}

bool EditorWindow::setSize (int width, int height)
{
    if (size() == juce::Point<int> (width, height))
        return true;
    if (scaled == nullptr)
        return false;
    for (const float scale : tess::ScaledEditor::kScales)
    {
        if (scaled->sizeAt (scale) == juce::Point<int> (width, height))
        {
            // Marks resizes made during setScale as the host's own, so that
            // componentMovedOrResized does not send them back as a new request.
            const juce::ScopedValueSetter<bool> forHost (resizingForHost, true);
            scaled->setScale (scale);
            return true;
        }
    }
    return false;
}

void EditorWindow::attachTo (unsigned long parentWindow)
{
    // JUCE creates its window as a child of the host's and handles its events itself.
    editor->addToDesktop (0, reinterpret_cast<void*> (parentWindow));
    editor->setVisible (true);
}

void EditorWindow::setVisible (bool shown) { editor->setVisible (shown); }

void EditorWindow::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! resizingForHost && requestResize != nullptr)
        requestResize (editor->getWidth(), editor->getHeight());
}
} // namespace tessclap
