#pragma once

#include "FocusRing.h"
#include "Layout.h"
#include "Look.h"
#include "Meter.h"
#include "Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tess
{
// A complete parameter panel built from a compact list of control entries: labelled
// knobs, faders, combo boxes and buttons on a fixed grid, a header with title, latency
// readout and power button, a level meter, section headings and framed groups.
//
// Control list, one string per entry, checked in this order:
//   "#Text"          section heading
//   "!id"            header power button for a two-state parameter (takes no cell)
//   "_"              empty cell
//   "*Caption:a,b"   button that resets the listed parameters to their defaults
//   anything else    a control: ["["][mark]id[">"companion]["]"]
// with the marks "=" (always a combo box), "~" (inverted toggle, or a cycle button for
// three choices), "|" (tall cell; a fader for a continuous parameter) and "?" (the knob
// starts dormant until clicked). "[" opens a framed group, "]" closes it. A ">companion"
// puts a toggle for a second parameter under a knob; while it is on the knob is dimmed.
//
// An entry that names a parameter missing from the tree is a programming error: it
// asserts in debug builds and is left out of the panel in release builds.
//
// The work is split by concern: Layout lays the list out on the grid (no components),
// Controls builds and attaches the controls, Meter keeps the level meter, and this
// class is the component that holds them, places them and paints the panel.
//
// Keyboard: Tab moves through the controls in list order, then to the power button; the
// panel itself takes the focus from a click on its background, so that Tab then starts
// at the first control. The controls' own keys are described in Controls.h.
class Editor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    struct Control
    {
        int x = 0; // left edge of the cell relative to the grid origin (column × column width)
        int y = 0; // top edge of the cell relative to the grid origin
        int height = grid::kCellHeight; // grid::kTallCellHeight for a tall cell
        juce::String paramID;
        bool dormant = false;
        bool grouped = false;
        juce::RangedAudioParameter* companion = nullptr;

        // Components come before their attachments, so the attachments go first.
        juce::Label label;
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<juce::ComboBox> combo;
        std::unique_ptr<juce::TextButton> button;
        std::unique_ptr<juce::ParameterAttachment> buttonAttachment;
        bool hasCompanion = false;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> comboAttachment;
    };

    struct EnableWhen
    {
        juce::String paramID;
        std::function<bool()> condition;
        int lastState = -1; // -1 until first evaluated, then 0 or 1
    };

    using Section = tess::Section;

    // levelSource returns the meter value in 0..meterMax and must be callable.
    // textSource may be empty; otherwise it replaces the meter's two texts
    // ("readout\ncaption", or just "readout"). The two trailing integers are unused.
    Editor (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts, juce::StringArray entries,
            juce::String title, juce::String meterCaption, std::function<float()> levelSource, float meterMax,
            std::function<juce::String()> textSource, int, int);
    ~Editor() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Registers a rule that enables and undims the knobs of paramID while condition()
    // is true, evaluated on every timer tick. Rules cannot be removed.
    void setEnabledWhen (const juce::String& paramID, std::function<bool()> condition);

    // Installs the neon backdrop behind the panel, rendered once per size into a cache.
    // The argument selects a scene variant; there is one scene, drawn for both values.
    void setNeonBackdrop (bool variant);

    // Grid constants, shared by layout and painting (all of them in Layout.h).
    static constexpr int kLeftPanelWidth = grid::kLeftPanelWidth;
    static constexpr int kHeaderHeight = grid::kHeaderHeight;
    static constexpr int kColumnWidth = grid::kColumnWidth;
    static constexpr int kCellHeight = grid::kCellHeight;
    static constexpr int kTallCellHeight = grid::kTallCellHeight;
    static constexpr int kRowHeight = grid::kRowHeight;
    static constexpr int kTallRowHeight = grid::kTallRowHeight;
    static constexpr int kMeterStripWidth = grid::kMeterStripWidth;
    static constexpr int kLabelHeight = grid::kLabelHeight;
    static constexpr int kMaxColumns = grid::kMaxColumns;
    static constexpr int kTimerPeriodMs = 33;

    int getColumns() const { return columns; }
    const std::vector<Section>& getSections() const { return sections; }
    const std::vector<std::pair<int, int>>& getGroups() const { return groups; }
    juce::Rectangle<int> getMeterBounds() const { return meterBounds; }
    float getMeterLevel() const { return level; }
    juce::TextButton* getPowerButton() const { return powerButton.get(); }
    bool hasBackdrop() const { return backdrop != nullptr; }
    const juce::Image& getBackdropCache() const { return backdropCache; }
    int getShownLatency() const { return shownLatency; }
    const FocusRing& getFocusRing() const { return focusRing; }
    juce::Component& getAccessibleMeter() { return accessibleMeter; }

    // The area a timer tick repaints around the meter: the bar plus its two texts.
    static juce::Rectangle<int> meterRepaintArea (juce::Rectangle<int> meterBounds);

private:
    void setFocusOrder();
    void applyRules();
    meter::Reading meterReading() const;
    void paintGroupOutline (juce::Graphics& g, const Control& first, const Control& last, bool tabShape) const;

    // Declaration order is destruction order in reverse: every attachment is destroyed
    // before the component it drives, the look after every component that uses it.
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> backdrop;
    juce::Image backdropCache;
    Look look;
    juce::AudioProcessorValueTreeState& apvts;

public:
    // One entry per control and reset button, in list order. A product may restyle
    // the components after construction.
    juce::OwnedArray<Control> controls;

private:
    std::unique_ptr<juce::TextButton> powerButton;
    std::unique_ptr<juce::ParameterAttachment> powerAttachment;
    juce::Image logo;
    int shownLatency = -1;
    juce::String title;
    int titleWidth = -1; // of the title in its font; measured by the first paint that draws it
    juce::String meterCaption;
    std::function<float()> levelSource;
    std::function<juce::String()> textSource;
    float meterMax = 1.0f;
    float level = 0.0f;
    juce::Rectangle<int> meterBounds;
    std::vector<EnableWhen> enables;

public:
    // true: the meter bar rises from the bottom; false: it hangs from the top.
    bool meterFromBottom = false;

private:
    int columns = 1;
    std::vector<Section> sections;
    std::vector<std::pair<int, int>> groups;

    // Neither paints anything at rest: the ring shows only around a control focused from
    // the keyboard, and the meter's stand-in only speaks to screen readers.
    FocusRing focusRing { *this };
    meter::AccessibleMeter accessibleMeter { [this] { return meterReading(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

// The header's latency readout for a latency in samples at a sample rate.
juce::String latencyText (int latencySamples, double sampleRate);
} // namespace tess
