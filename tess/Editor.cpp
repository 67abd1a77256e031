#include "Editor.h"

#include "Controls.h"
#include "Neon.h"

#include <BinaryData.h>

#include <cmath>
#include <cstdlib>

namespace tess
{
namespace
{
// Placement inside a cell: a button or combo box keeps kCellInset from the cell's sides,
// a companion toggle is centred under its knob, a grouped button keeps a wider inset.
constexpr int kButtonHeight = 28;
constexpr int kComboHeight = 26;
constexpr int kCompanionWidth = 76;
constexpr int kCompanionHeight = 20;
constexpr int kGroupedButtonInset = 10;
constexpr int kLabelGap = 4; // between a button's name and its top edge

// The power button sits in the header with its right edge 8 px inside the grid's.
constexpr int kPowerButtonWidth = 98;
constexpr int kPowerButtonHeight = 24;
constexpr int kPowerButtonTop = 11;
constexpr int kPowerButtonRightInset = 8;

// A group's outline reaches 3 px into the cells at the sides, 1 px above the first
// cell's top and 9 px below its bottom.
constexpr int kGroupInset = 3;
constexpr int kGroupAbove = 1;
constexpr int kGroupBelow = 9;
} // namespace

juce::String latencyText (int latencySamples, double sampleRate)
{
    if (latencySamples <= 0)
        return "ZERO LATENCY";

    const double ms = sampleRate > 0.0 ? latencySamples * 1000.0 / sampleRate : 0.0;
    if (ms < 10.0)
        return "LATENCY " + juce::String (ms, 1) + " ms";
    return "LATENCY " + juce::String (juce::roundToInt (ms)) + " ms";
}

Editor::Editor (juce::AudioProcessor& processorToEdit, juce::AudioProcessorValueTreeState& state,
                juce::StringArray entries, juce::String titleText, juce::String caption,
                std::function<float()> levelFunction, float fullScale, std::function<juce::String()> textFunction, int,
                int)
    : AudioProcessorEditor (processorToEdit),
      apvts (state),
      title (std::move (titleText)),
      meterCaption (std::move (caption)),
      levelSource (std::move (levelFunction)),
      textSource (std::move (textFunction)),
      meterMax (fullScale)
{
    setLookAndFeel (&look);
    logo = juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize);

    const auto layout = layOutControls (entries, [this] (const juce::String& id) { return apvts.getParameter (id) != nullptr; });
    jassert (layout.unknownIds.empty()); // the control list names a parameter that the tree does not have
    columns = layout.columns;
    sections = layout.sections;
    groups = layout.groups;

    if (layout.powerId.isNotEmpty())
        buildPowerButton (*this, *apvts.getParameter (layout.powerId), powerButton, powerAttachment);

    for (const auto& cell : layout.cells)
    {
        auto& control = *controls.add (std::make_unique<Control>());
        control.x = cell.x;
        control.y = cell.y;
        control.height = cell.height;
        control.grouped = cell.grouped;
        if (cell.entry.kind == ControlEntry::Kind::reset)
        {
            buildResetButton (*this, apvts, control, cell.entry);
        }
        else
        {
            control.paramID = cell.entry.id;
            buildControl (*this, apvts, control, cell.entry);
        }
    }

    // The controls were built before they had a parent, so with the default look: let
    // them take this editor's (slider text boxes, for one, are made by the look).
    sendLookAndFeelChange();

    setFocusOrder();
    addAndMakeVisible (accessibleMeter);

    if (std::getenv ("TESS_NEON") != nullptr)
        setNeonBackdrop (false);

    setSize (layout.width, layout.height);
    startTimer (kTimerPeriodMs);
}

Editor::~Editor()
{
    setLookAndFeel (nullptr);
    stopTimer();
}

void Editor::setFocusOrder()
{
    // Tab follows the list (a knob before its companion toggle), then the power button,
    // whatever the grid's rows would suggest. A click on the panel's background gives
    // the focus to the panel itself, from where Tab starts at the first control.
    setWantsKeyboardFocus (true);
    int order = 0;
    for (auto* control : controls)
        for (juce::Component* component : { (juce::Component*) control->slider.get(), (juce::Component*) control->combo.get(),
                                            (juce::Component*) control->button.get() })
            if (component != nullptr)
                component->setExplicitFocusOrder (++order);
    if (powerButton != nullptr)
        powerButton->setExplicitFocusOrder (++order);
}

void Editor::setEnabledWhen (const juce::String& paramID, std::function<bool()> condition)
{
    enables.push_back ({ paramID, std::move (condition), -1 });
}

void Editor::setNeonBackdrop (bool variant)
{
    juce::ignoreUnused (variant);
    backdropCache = {};
    backdrop = [this] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        const int width = area.getWidth();
        const int height = area.getHeight();
        if (width <= 0 || height <= 0)
            return;

        // The scene is a few thousand path points and twenty gradients: render it once
        // per size at twice the density, so it stays sharp on high-density screens, and
        // afterwards only draw the image.
        if (! backdropCache.isValid() || backdropCache.getWidth() != 2 * width || backdropCache.getHeight() != 2 * height)
        {
            juce::Image image (juce::Image::ARGB, 2 * width, 2 * height, true);
            juce::Graphics imageGraphics (image);
            imageGraphics.addTransform (juce::AffineTransform::scale (2.0f));
            neon::paintScene (imageGraphics, area.withZeroOrigin().toFloat());
            backdropCache = image;
        }

        const auto toArea = juce::AffineTransform::scale ((float) width / (float) backdropCache.getWidth(),
                                                          (float) height / (float) backdropCache.getHeight())
                                .translated ((float) area.getX(), (float) area.getY());
        g.drawImageTransformed (backdropCache, toArea, false);
    };
    repaint();
}

void Editor::mouseMove (const juce::MouseEvent&) { setMouseCursor (juce::MouseCursor::NormalCursor); }

void Editor::mouseDown (const juce::MouseEvent& event)
{
    // Clicks reach the editor itself only through knobs that do not take them: dormant
    // knobs and knobs dimmed by their companion. The first such knob under the click
    // is woken or released; the click does not turn it.
    const auto position = event.getPosition();
    for (auto* control : controls)
    {
        if (control->slider == nullptr || ! control->slider->getBounds().contains (position))
            continue;

        if (control->dormant)
        {
            control->dormant = false;
            control->slider->setAlpha (1.0f);
            control->label.setAlpha (1.0f);
            control->slider->setInterceptsMouseClicks (true, true);
            return;
        }

        if (control->companion != nullptr && control->companion->getValue() > 0.5f && control->buttonAttachment != nullptr)
        {
            control->buttonAttachment->setValueAsCompleteGesture (0.0f);
            return;
        }
    }
}

void Editor::mouseDrag (const juce::MouseEvent&) {}

void Editor::mouseUp (const juce::MouseEvent&) {}

void Editor::resized()
{
    const int originX = juce::jmin (getWidth(), kLeftPanelWidth);
    const int originY = juce::jmin (getHeight(), kHeaderHeight);

    if (powerButton != nullptr)
        powerButton->setBounds (kLeftPanelWidth + columns * kColumnWidth - kPowerButtonRightInset - kPowerButtonWidth,
                                kPowerButtonTop, kPowerButtonWidth, kPowerButtonHeight);

    meterBounds = meter::bounds ({ originX, originY, getWidth() - originX, getHeight() - originY }, kMeterStripWidth);
    accessibleMeter.setBounds (meterBounds);

    constexpr int kInnerWidth = kColumnWidth - 2 * grid::kCellInset;
    for (auto* control : controls)
    {
        const int x0 = originX + control->x;
        const int y0 = originY + control->y;
        const int labelHeight = juce::jmin (control->height, kLabelHeight);
        control->label.setBounds (x0, y0, kColumnWidth, labelHeight);

        const int bodyTop = y0 + labelHeight;
        int bodyHeight = control->height - labelHeight;
        // A button's name moves down to sit kLabelGap above the button's top.
        const int labelAboveButton = bodyTop + (bodyHeight - kLabelHeight) / 2
                                     - ((kButtonHeight - kLabelHeight) / 2 + kLabelHeight + kLabelGap);

        if (control->hasCompanion && control->slider != nullptr && control->button != nullptr)
        {
            const int buttonHeight = juce::jmin (bodyHeight, kCompanionHeight);
            bodyHeight -= buttonHeight;
            control->button->setBounds (x0 + (kColumnWidth - kCompanionWidth) / 2,
                                        bodyTop + bodyHeight - (kCompanionHeight - buttonHeight) / 2, kCompanionWidth,
                                        kCompanionHeight);
            control->slider->setBounds (x0, bodyTop, kColumnWidth, bodyHeight);
        }
        else
        {
            if (control->slider != nullptr)
                control->slider->setBounds (x0, bodyTop, kColumnWidth, bodyHeight);

            if (control->button != nullptr)
            {
                const int buttonTop = bodyTop + (bodyHeight - kButtonHeight) / 2;
                if (control->grouped)
                    control->button->setBounds (x0 + kGroupedButtonInset, buttonTop,
                                                kColumnWidth - 2 * kGroupedButtonInset, kButtonHeight);
                else
                    control->button->setBounds (x0 + grid::kCellInset, buttonTop, kInnerWidth, kButtonHeight);

                if (control->slider == nullptr || control->grouped)
                    control->label.setBounds (x0, labelAboveButton, kColumnWidth, kLabelHeight);
            }
        }

        if (control->combo != nullptr)
        {
            // The name sits 5 px above the box.
            control->combo->setBounds (x0 + grid::kCellInset, bodyTop + (bodyHeight - kComboHeight) / 2, kInnerWidth,
                                       kComboHeight);
            control->label.setBounds (x0, bodyTop + bodyHeight / 2 - (kComboHeight / 2 + kLabelHeight + 5), kColumnWidth,
                                      kLabelHeight);
        }
    }
}

void Editor::timerCallback()
{
    if (processor.getLatencySamples() != shownLatency)
        repaint (0, 0, getWidth(), juce::jmin (getHeight(), kHeaderHeight));

    applyRules();

    level = meter::nextLevel (level, levelSource());
    repaint (meterRepaintArea (meterBounds));
}

juce::Rectangle<int> Editor::meterRepaintArea (juce::Rectangle<int> bounds) { return meter::repaintArea (bounds); }

meter::Reading Editor::meterReading() const
{
    return meter::reading (level, meterMax, meterFromBottom, meterCaption, textSource);
}

void Editor::applyRules()
{
    for (auto& rule : enables)
    {
        const bool on = rule.condition();
        if ((on ? 1 : 0) == rule.lastState)
            continue;
        rule.lastState = on ? 1 : 0;

        // Only knobs and faders are dimmed; the rule still tracks its state for others.
        for (auto* control : controls)
        {
            if (control->paramID != rule.paramID || control->slider == nullptr)
                continue;

            control->slider->setEnabled (on);
            control->slider->setAlpha (on ? 1.0f : 0.3f);
            control->label.setAlpha (on ? 1.0f : 0.45f);
            if (control->button != nullptr)
            {
                control->button->setEnabled (on);
                control->button->setAlpha (on ? 1.0f : 0.3f);
            }
        }
    }
}

void Editor::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const int leftPanel = juce::jmin (width, kLeftPanelWidth);

    g.fillAll (kBg);
    if (backdrop)
        backdrop (g, getLocalBounds());

    // The meter's area is repainted on every tick; what lies outside a repainted area
    // is not drawn at all, which saves laying out its texts and scaling the logo.
    if (logo.isValid())
    {
        const juce::Rectangle<int> target { 12, 12, juce::jmax (0, leftPanel - 24), juce::jmax (0, height - 24) };
        if (! target.isEmpty() && g.clipRegionIntersects (target))
            g.drawImage (logo, target.toFloat(), juce::RectanglePlacement::centred, false);
    }

    shownLatency = processor.getLatencySamples();
    if (g.clipRegionIntersects ({ 0, 0, width, juce::jmin (height, kHeaderHeight) }))
    {
        const juce::Font titleFont { juce::FontOptions (22.0f, juce::Font::bold) };
        g.setColour (kCyan);
        g.setFont (titleFont);
        g.drawText (title,
                    juce::Rectangle<float> ((float) (leftPanel + 8), 0.0f, (float) juce::jmax (0, width - leftPanel - 8),
                                            (float) juce::jmin (height, 44)),
                    juce::Justification::centredLeft, true);

        if (titleWidth < 0) // the title never changes: lay it out once
            titleWidth = juce::roundToInt (juce::GlyphArrangement::getStringWidth (titleFont, title));
        g.setColour (kCream.withAlpha ((juce::uint8) 0x73));
        g.setFont (juce::FontOptions (10.5f, juce::Font::bold));
        g.drawText (latencyText (shownLatency, processor.getSampleRate()),
                    juce::Rectangle<float> ((float) (leftPanel + titleWidth + 22), 15.0f, 150.0f, 14.0f),
                    juce::Justification::centredLeft, true);
    }

    // Headings span the grid less the cells' inset at both ends, with a rule under them.
    const int sectionLeft = kLeftPanelWidth + grid::kCellInset;
    const int sectionWidth = columns * kColumnWidth - 2 * grid::kCellInset;
    for (const auto& section : sections)
    {
        const auto top = kHeaderHeight + section.y;
        g.setColour (kCyan);
        g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
        g.drawText (section.title.toUpperCase(),
                    juce::Rectangle<float> ((float) sectionLeft, (float) top, (float) sectionWidth, 24.0f),
                    juce::Justification::centredLeft, true);
        g.setColour (kCyan.withAlpha ((juce::uint8) 0x59));
        g.fillRect (sectionLeft, top + 23, sectionWidth, 1);
    }

    for (const auto& [first, last] : groups)
    {
        bool tabShape = last > first && controls[first]->slider != nullptr;
        for (int i = first + 1; tabShape && i <= last; ++i)
            tabShape = controls[i]->button != nullptr && controls[i]->slider == nullptr;
        paintGroupOutline (g, *controls[first], *controls[last], tabShape);
    }

    meter::paint (g, meterBounds, meterReading());
}

void Editor::paintGroupOutline (juce::Graphics& g, const Control& a, const Control& b, bool tabShape) const
{
    const float x = (float) (kLeftPanelWidth + kGroupInset + a.x);
    const float y = (float) (kHeaderHeight - kGroupAbove + a.y);
    const float right = x + (float) (b.x - a.x + kColumnWidth - 2 * kGroupInset);
    const float bottom = y + (float) (kGroupAbove + a.height + kGroupBelow);

    juce::Path outline;
    if (tabShape)
    {
        // A box around the knob that narrows, right of the knob, into a band around the
        // buttons, which sit at the height of the knob's body.
        const float knobCentreY = (float) (kHeaderHeight + a.y + kLabelHeight) + (float) (a.height - kLabelHeight) * 0.5f;
        const float bandTop = knobCentreY - 46.0f;
        const float bandBottom = knobCentreY + 26.0f;
        const float knobRight = (float) (kLeftPanelWidth + a.x + kColumnWidth - 8);
        const float bandLeft = knobRight + 40.0f;
        const float middle = knobRight + 20.0f;

        outline.startNewSubPath (x + 8.0f, y);
        outline.lineTo (knobRight, y);
        outline.cubicTo (middle, y, middle, bandTop, bandLeft, bandTop);
        outline.lineTo (right - 8.0f, bandTop);
        outline.quadraticTo (right, bandTop, right, bandTop + 8.0f);
        outline.lineTo (right, bandBottom - 8.0f);
        outline.quadraticTo (right, bandBottom, right - 8.0f, bandBottom);
        outline.lineTo (bandLeft, bandBottom);
        outline.cubicTo (middle, bandBottom, middle, bottom, knobRight, bottom);
        outline.lineTo (x + 8.0f, bottom);
        outline.quadraticTo (x, bottom, x, bottom - 8.0f);
        outline.lineTo (x, y + 8.0f);
        outline.quadraticTo (x, y, x + 8.0f, y);
        outline.closeSubPath();
    }
    else
    {
        outline.addRoundedRectangle (x, y, right - x, bottom - y, 8.0f);
    }

    g.setColour (kCyan.withAlpha ((juce::uint8) 0x08));
    g.fillPath (outline);
    g.setColour (kCyan.withAlpha ((juce::uint8) 0x2e));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void Editor::paintOverChildren (juce::Graphics&) {}
} // namespace tess
