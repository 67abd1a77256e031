#include "Editor.h"

#include "Neon.h"

#include <BinaryData.h>

#include <cmath>
#include <cstdlib>

namespace tess
{
namespace
{
const juce::Colour kCycleOrange { 0xffff9f43u }; // the last state of an Off/A/B cycle
const juce::Colour kFaderTrack { 0xff3a3f4du };
const juce::Colour kOffCompanion { 0xff3a4050u }; // a companion whose "on" means "off"

// One entry of the control list, taken apart.
struct Entry
{
    enum class Kind
    {
        heading,
        power,
        spacer,
        reset,
        control
    };

    Kind kind = Kind::control;
    juce::String text; // heading text, or the whole reset entry
    juce::String id;   // power and control entries
    juce::String companionId;
    juce::juce_wchar mark = 0;
    bool opensGroup = false;
    bool closesGroup = false;
};

Entry parseEntry (const juce::String& text)
{
    Entry entry;
    if (text.startsWith ("#"))
    {
        entry.kind = Entry::Kind::heading;
        entry.text = text.substring (1);
    }
    else if (text.startsWith ("!"))
    {
        entry.kind = Entry::Kind::power;
        entry.id = text.substring (1);
    }
    else if (text == "_")
    {
        entry.kind = Entry::Kind::spacer;
    }
    else if (text.startsWith ("*"))
    {
        entry.kind = Entry::Kind::reset;
        entry.text = text;
    }
    else
    {
        auto rest = text;
        if (rest.startsWith ("["))
        {
            entry.opensGroup = true;
            rest = rest.substring (1);
        }
        if (text.endsWith ("]"))
        {
            entry.closesGroup = true;
            rest = rest.dropLastCharacters (1);
        }
        // One mark at most: a second one is simply part of the ID.
        if (rest.isNotEmpty() && juce::String ("=~|?").containsChar (rest[0]))
        {
            entry.mark = rest[0];
            rest = rest.substring (1);
        }
        entry.id = rest.upToFirstOccurrenceOf (">", false, false);
        entry.companionId = rest.fromFirstOccurrenceOf (">", false, false);
    }
    return entry;
}

// Whether every parameter an entry names exists in the tree.
bool namesKnownParameters (const Entry& entry, juce::AudioProcessorValueTreeState& apvts)
{
    switch (entry.kind)
    {
        case Entry::Kind::power:
            return apvts.getParameter (entry.id) != nullptr;
        case Entry::Kind::control:
            return apvts.getParameter (entry.id) != nullptr
                   && (entry.companionId.isEmpty() || apvts.getParameter (entry.companionId) != nullptr);
        case Entry::Kind::heading:
        case Entry::Kind::spacer:
        case Entry::Kind::reset: // a reset button skips unknown IDs when clicked
            break;
    }
    return true;
}

int nearestChoice (float value, int numChoices)
{
    return juce::jlimit (0, numChoices - 1, static_cast<int> (std::nearbyint (value)));
}

void setTextIfChanged (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text); // repaints
}

juce::String oneDecimal (double value)
{
    // Never show "-0.0".
    const auto rounded = std::round (value * 10.0) / 10.0;
    return juce::String (rounded == 0.0 ? 0.0 : rounded, 1);
}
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

juce::String meterReadout (float level, float meterMax) { return oneDecimal (level - meterMax) + " dB"; }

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

    std::vector<Entry> parsed;
    for (const auto& text : entries)
    {
        auto entry = parseEntry (text);
        if (! namesKnownParameters (entry, apvts))
        {
            jassertfalse; // the control list names a parameter that the tree does not have
            continue;
        }
        parsed.push_back (std::move (entry));
    }

    int cellEntries = 0;
    for (const auto& entry : parsed)
        if (entry.kind != Entry::Kind::heading && entry.kind != Entry::Kind::power)
            ++cellEntries;
    columns = juce::jlimit (1, kMaxColumns, cellEntries);

    // The grid walk: c is the column, height the running top of the current row and
    // rowHeight that row's height, which a tall cell raises.
    int c = 0;
    int height = 0;
    int rowHeight = kRowHeight;
    bool groupOpen = false;

    auto endRow = [&]
    {
        height += rowHeight;
        c = 0;
        rowHeight = kRowHeight;
    };
    auto nextCell = [&]
    {
        if (++c == columns)
            endRow();
    };

    for (const auto& entry : parsed)
    {
        switch (entry.kind)
        {
            case Entry::Kind::heading:
                if (c > 0)
                    endRow();
                if (height > 0 || ! sections.empty())
                    height += 10;
                sections.push_back ({ entry.text, height });
                height += 30;
                break;

            case Entry::Kind::power:
                addPowerButton (*apvts.getParameter (entry.id));
                break;

            case Entry::Kind::spacer:
                nextCell();
                break;

            case Entry::Kind::reset:
                addResetButton (entry.text, c * kColumnWidth, height);
                nextCell();
                break;

            case Entry::Kind::control:
            {
                if (entry.opensGroup)
                {
                    groupOpen = true;
                    groups.emplace_back (controls.size(), controls.size());
                }

                auto& control = addControl (entry.id, c * kColumnWidth, height);
                if (groupOpen)
                {
                    control.grouped = true;
                    groups.back().second = controls.size() - 1;
                    if (entry.closesGroup)
                        groupOpen = false;
                }

                if (entry.mark == '|')
                {
                    control.height = kTallCellHeight;
                    rowHeight = kTallRowHeight;
                }
                nextCell();

                buildControl (control, *apvts.getParameter (entry.id), entry.mark, entry.companionId);
                break;
            }
        }
    }
    if (c > 0)
        height += rowHeight; // the last, partly filled row counts in full

    // The controls were built before they had a parent, so with the default look: let
    // them take this editor's (slider text boxes, for one, are made by the look).
    sendLookAndFeelChange();

    if (std::getenv ("TESS_NEON") != nullptr)
        setNeonBackdrop (false);

    setSize (columns * kColumnWidth + 260, juce::jmax (220, height + 56 + (groups.empty() ? 0 : 7)));
    startTimer (kTimerPeriodMs);
}

Editor::~Editor()
{
    setLookAndFeel (nullptr);
    stopTimer();
}

void Editor::buildControl (Control& control, juce::RangedAudioParameter& parameter, juce::juce_wchar mark,
                           const juce::String& companionId)
{
    control.label.setText (parameter.getName (64), juce::dontSendNotification);
    control.label.setJustificationType (juce::Justification::centred);
    control.label.setFont (juce::FontOptions (13.0f));
    addAndMakeVisible (control.label);

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        // Two-state switches and "~" three-state cycles are buttons; every other choice,
        // or any with the "=" mark, is a combo box.
        const int numChoices = choice->choices.size();
        const bool cycle = numChoices == 3 && mark == '~';
        if (mark == '=' || ! (numChoices == 2 || cycle))
        {
            control.combo = std::make_unique<juce::ComboBox>();
            control.combo->addItemList (choice->getAllValueStrings(), 1);
            addAndMakeVisible (*control.combo);
            control.comboAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                apvts, parameter.getParameterID(), *control.combo);
        }
        else
        {
            addChoiceButton (control, *choice, mark == '~', cycle);
        }
        return;
    }

    addSlider (control, parameter, mark == '|');
    if (companionId.isNotEmpty())
        control.slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 76, 18); // the companion shows the value

    if (mark == '?')
    {
        control.dormant = true;
        control.slider->setAlpha (0.38f);
        control.label.setAlpha (0.55f);
        control.slider->setInterceptsMouseClicks (false, false);
    }
    if (companionId.isNotEmpty())
        addCompanion (control, *apvts.getParameter (companionId));
}

void Editor::addPowerButton (juce::RangedAudioParameter& parameter)
{
    // A later "!" entry replaces an earlier one: drop the old attachment first.
    powerAttachment.reset();
    powerButton = std::make_unique<juce::TextButton> ("BYPASS");
    powerButton->getProperties().set ("tessFlat", true);
    powerButton->getProperties().set ("tessPower", true);
    powerButton->setColour (juce::TextButton::buttonOnColourId, kBlue);
    powerButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (*powerButton);

    auto* button = powerButton.get();
    powerAttachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [button] (float value) { button->setToggleState (value > 0.5f, juce::dontSendNotification); },
        nullptr);
    button->onClick = [this, &parameter]
    { powerAttachment->setValueAsCompleteGesture (parameter.getValue() > 0.5f ? 0.0f : 1.0f); };
    powerAttachment->sendInitialUpdate();
}

void Editor::addResetButton (const juce::String& entry, int x, int y)
{
    auto& control = *controls.add (std::make_unique<Control>());
    control.x = x;
    control.y = y;
    control.button = std::make_unique<juce::TextButton> (entry.substring (1).upToFirstOccurrenceOf (":", false, false));
    addAndMakeVisible (*control.button);

    const auto ids = juce::StringArray::fromTokens (entry.fromFirstOccurrenceOf (":", false, false), ",", {});
    control.button->onClick = [this, ids]
    {
        for (const auto& id : ids)
        {
            if (auto* parameter = apvts.getParameter (id.trim()))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
                parameter->endChangeGesture();
            }
        }
    };
}

Editor::Control& Editor::addControl (const juce::String& id, int x, int y)
{
    auto& control = *controls.add (std::make_unique<Control>());
    control.x = x;
    control.y = y;
    control.paramID = id;
    return control;
}

void Editor::addChoiceButton (Control& control, juce::AudioParameterChoice& parameter, bool inverted, bool cycle)
{
    control.button = std::make_unique<juce::TextButton>();
    addAndMakeVisible (*control.button);
    auto* button = control.button.get();
    const auto choices = parameter.choices;
    juce::RangedAudioParameter& ranged = parameter; // getValue() is public only on the base

    if (cycle)
    {
        // With an "Off" entry the button steps Off -> third -> second -> Off and is unlit
        // on "Off"; otherwise it steps through the three entries in order.
        const bool hasOff = choices.contains ("Off");
        control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (
            parameter,
            [button, choices, hasOff] (float value)
            {
                const int index = nearestChoice (value, 3);
                button->setColour (juce::TextButton::buttonOnColourId, index == 2 && hasOff ? kCycleOrange : kCyan);
                button->setButtonText (choices[index]);
                button->setToggleState (choices[index] != "Off", juce::dontSendNotification);
                button->repaint();
            },
            nullptr);

        auto* attachment = control.buttonAttachment.get();
        button->onClick = [attachment, &ranged, hasOff]
        {
            static constexpr int kNextWithOff[] { 2, 0, 1 };
            static constexpr int kNextInOrder[] { 1, 2, 0 };
            const int index = nearestChoice (ranged.convertFrom0to1 (ranged.getValue()), 3);
            attachment->setValueAsCompleteGesture ((float) (hasOff ? kNextWithOff : kNextInOrder)[index]);
        };
    }
    else
    {
        control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (
            parameter,
            [button, choices, inverted] (float value)
            {
                const bool second = value > 0.5f;
                setTextIfChanged (*button, choices[second ? 1 : 0]);
                button->setToggleState (second != inverted, juce::dontSendNotification);
            },
            nullptr);

        auto* attachment = control.buttonAttachment.get();
        button->onClick = [attachment, &ranged]
        { attachment->setValueAsCompleteGesture (ranged.getValue() > 0.5f ? 0.0f : 1.0f); };
    }

    control.buttonAttachment->sendInitialUpdate();
}

void Editor::addSlider (Control& control, juce::RangedAudioParameter& parameter, bool fader)
{
    control.slider = std::make_unique<juce::Slider> (fader ? juce::Slider::LinearVertical
                                                           : juce::Slider::RotaryHorizontalVerticalDrag,
                                                     juce::Slider::TextBoxBelow);
    if (fader)
    {
        control.slider->setColour (juce::Slider::trackColourId, kCyan);
        control.slider->setColour (juce::Slider::backgroundColourId, kFaderTrack);
        control.slider->setColour (juce::Slider::thumbColourId, kCream);
    }
    control.slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 18);
    addAndMakeVisible (*control.slider);
    control.sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        apvts, parameter.getParameterID(), *control.slider);
}

void Editor::addCompanion (Control& control, juce::RangedAudioParameter& companion)
{
    control.companion = &companion;
    control.hasCompanion = true;
    control.button = std::make_unique<juce::TextButton>();
    control.button->setColour (juce::TextButton::buttonOnColourId, kBlue);
    control.button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (*control.button);

    juce::String onCaption = "BYPASS";
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&companion); choice != nullptr && choice->choices.size() > 1)
        onCaption = choice->choices[1].toUpperCase();
    if (onCaption == "OFF")
    {
        // "On" switches the knob's function off: a muted button rather than a lit one.
        control.button->setColour (juce::TextButton::buttonOnColourId, kOffCompanion);
        control.button->setColour (juce::TextButton::textColourOnId, kCream.withAlpha ((juce::uint8) 0xcc));
    }

    // While the companion is on the knob is dimmed and lets clicks through to the editor,
    // whose mouseDown switches the companion off again. Off, the button shows the value.
    auto refresh = [&control, onCaption]
    {
        const bool on = control.companion->getValue() > 0.5f;
        control.slider->setInterceptsMouseClicks (! on, ! on);
        setTextIfChanged (*control.button,
                          on ? onCaption : control.slider->getTextFromValue (control.slider->getValue()));
        control.button->setToggleState (on, juce::dontSendNotification);
        control.slider->setAlpha (on ? 0.35f : 1.0f);
    };

    control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (companion, [refresh] (float) { refresh(); },
                                                                            nullptr);
    control.slider->onValueChange = refresh;
    control.button->onClick = [&control]
    { control.buttonAttachment->setValueAsCompleteGesture (control.companion->getValue() > 0.5f ? 0.0f : 1.0f); };
    refresh();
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
        powerButton->setBounds (columns * kColumnWidth + 84, 11, 98, 24);

    const juce::Rectangle<int> area { originX, originY, getWidth() - originX, getHeight() - originY };
    const int strip = juce::jmin (area.getWidth(), kMeterStripWidth);
    meterBounds = { area.getRight() - strip + 24, originY + 18, juce::jmax (0, strip - 48),
                    juce::jmax (0, area.getHeight() - 44) };

    for (auto* control : controls)
    {
        const int x0 = originX + control->x;
        const int y0 = originY + control->y;
        const int labelHeight = juce::jmin (control->height, kLabelHeight);
        control->label.setBounds (x0, y0, kColumnWidth, labelHeight);

        const int bodyTop = y0 + labelHeight;
        int bodyHeight = control->height - labelHeight;
        const int labelAboveBody = bodyTop + (bodyHeight - 18) / 2 - 27; // 4 px above a 28 px button

        if (control->hasCompanion && control->slider != nullptr && control->button != nullptr)
        {
            const int buttonHeight = juce::jmin (bodyHeight, 20);
            bodyHeight -= buttonHeight;
            control->button->setBounds (x0 + 14, bodyTop + bodyHeight - (20 - buttonHeight) / 2, 76, 20);
            control->slider->setBounds (x0, bodyTop, kColumnWidth, bodyHeight);
        }
        else
        {
            if (control->slider != nullptr)
                control->slider->setBounds (x0, bodyTop, kColumnWidth, bodyHeight);

            if (control->button != nullptr)
            {
                const int buttonTop = bodyTop + (bodyHeight - 28) / 2;
                if (control->grouped)
                    control->button->setBounds (x0 + 10, buttonTop, 84, 28);
                else
                    control->button->setBounds (x0 + 6, buttonTop, 92, 28);

                if (control->slider == nullptr || control->grouped)
                    control->label.setBounds (x0, labelAboveBody, kColumnWidth, 18);
            }
        }

        if (control->combo != nullptr)
        {
            control->combo->setBounds (x0 + 6, bodyTop + (bodyHeight - 26) / 2, 92, 26);
            control->label.setBounds (x0, bodyTop + bodyHeight / 2 - 36, kColumnWidth, 18);
        }
    }
}

void Editor::timerCallback()
{
    if (processor.getLatencySamples() != shownLatency)
        repaint (0, 0, getWidth(), juce::jmin (getHeight(), kHeaderHeight));

    applyRules();

    // The meter jumps up at once and falls back by a fifth of the distance per tick, a
    // time constant of about 150 ms at 33 ms per tick.
    const float value = juce::jmax (0.0f, levelSource());
    if (value > level)
        level = value;
    else
        level = 0.8f * level + 0.2f * value;

    repaint (meterRepaintArea (meterBounds));
}

juce::Rectangle<int> Editor::meterRepaintArea (juce::Rectangle<int> bounds) { return bounds.expanded (30, 22); }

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

    const float sectionWidth = (float) (columns * kColumnWidth - 12);
    for (const auto& section : sections)
    {
        const auto top = kHeaderHeight + section.y;
        g.setColour (kCyan);
        g.setFont (juce::FontOptions (15.0f, juce::Font::bold));
        g.drawText (section.title.toUpperCase(), juce::Rectangle<float> (196.0f, (float) top, sectionWidth, 24.0f),
                    juce::Justification::centredLeft, true);
        g.setColour (kCyan.withAlpha ((juce::uint8) 0x59));
        g.fillRect (196, top + 23, columns * kColumnWidth - 12, 1);
    }

    for (const auto& [first, last] : groups)
    {
        bool tabShape = last > first && controls[first]->slider != nullptr;
        for (int i = first + 1; tabShape && i <= last; ++i)
            tabShape = controls[i]->button != nullptr && controls[i]->slider == nullptr;
        paintGroupOutline (g, *controls[first], *controls[last], tabShape);
    }

    paintMeter (g);
}

void Editor::paintGroupOutline (juce::Graphics& g, const Control& a, const Control& b, bool tabShape) const
{
    const float x = (float) (193 + a.x);
    const float y = (float) (47 + a.y);
    const float right = x + (float) (b.x - a.x + 98);
    const float bottom = y + (float) (a.height + 10);

    juce::Path outline;
    if (tabShape)
    {
        // A box around the knob that narrows, right of the knob, into a band around the
        // buttons, which sit at the height of the knob's body.
        const float knobCentreY = (float) (kHeaderHeight + a.y + 18) + (float) (a.height - 18) * 0.5f;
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

void Editor::paintMeter (juce::Graphics& g) const
{
    const auto bounds = meterBounds.toFloat();
    g.setColour (kPanel);
    g.fillRoundedRectangle (bounds, 4.0f);

    const float fraction = meterMax > 0.0f ? juce::jlimit (0.0f, 1.0f, level / meterMax) : 0.0f;
    g.setColour (kCyan);
    if (meterFromBottom)
    {
        const float top = bounds.getY() + (1.0f - fraction) * bounds.getHeight();
        g.fillRoundedRectangle (bounds.getX(), top, bounds.getWidth(), juce::jmax (0.0f, bounds.getBottom() - top), 4.0f);
    }
    else
    {
        g.fillRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(),
                                juce::jmax (0.0f, fraction * bounds.getHeight()), 4.0f);
    }

    auto readout = meterReadout (level, meterMax);
    auto caption = meterCaption;
    if (textSource)
    {
        const auto text = textSource();
        readout = text.upToFirstOccurrenceOf ("\n", false, false);
        if (text.containsChar ('\n'))
            caption = text.fromFirstOccurrenceOf ("\n", false, false);
    }

    g.setColour (kCream);
    g.setFont (juce::FontOptions (12.0f));
    const float textWidth = juce::jmax (0.0f, bounds.getWidth() + 48.0f);
    g.drawText (caption, juce::Rectangle<float> (bounds.getX() - 24.0f, bounds.getBottom() + 2.0f, textWidth, 16.0f),
                juce::Justification::centred, true);
    g.drawText (readout, juce::Rectangle<float> (bounds.getX() - 24.0f, bounds.getY() - 18.0f, textWidth, 16.0f),
                juce::Justification::centred, true);
}

void Editor::paintOverChildren (juce::Graphics&) {}
} // namespace tess
