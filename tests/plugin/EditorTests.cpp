/*
 * Checks an editor built from a list of text entries: where controls land, how they and their
 * parameters drive each other, what a timer tick changes and what gets painted. The interactive
 * tests make a Panel, act on it through a click, a parameter change or a direct call to
 * timerCallback, and read the outcome at once, with no message loop in between. The painting tests
 * render into an image and sample its pixels. TESS_NEON is state of the whole process, so the
 * tests that depend on it set or clear it before they build an editor.
 */
#include "EditorHelpers.h"

#include "tess/Neon.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
enum class Kind
{
    knob,
    fader,
    combo,
    toggle,
    cycle,
    companionKnob,
    reset
};

// Names the kind from the components a control owns, so the order of the checks matters. A
// companion knob also has a slider and must be caught before the slider's style is read. The empty
// ID of a reset button must be caught before the lookup, which would find no parameter and call it
// a toggle.
Kind kindOf (const tess::Editor::Control& control, juce::AudioProcessorValueTreeState& apvts)
{
    if (control.slider != nullptr)
    {
        if (control.hasCompanion)
            return Kind::companionKnob;
        return control.slider->getSliderStyle() == juce::Slider::LinearVertical ? Kind::fader : Kind::knob;
    }
    if (control.combo != nullptr)
        return Kind::combo;
    if (control.paramID.isEmpty())
        return Kind::reset;
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (apvts.getParameter (control.paramID));
    // Only buttons get this far, so "speed" as a combo box and "~speed" as a cycle button stay
    // distinct though both have three choices. A bool parameter fails the cast and counts as a
    // toggle.
    return choice != nullptr && choice->choices.size() == 3 ? Kind::cycle : Kind::toggle;
}

// x and y are relative to the control grid, not the editor: the first cell is at 0, 0 whatever the
// left panel and header take up.
struct ExpectedControl
{
    const char* id;
    int x;
    int y;
    int height;
    Kind kind;
    bool grouped = false;
};

// controls lists the cells in entry order, without headings, spacers, the power button or entries
// with unknown IDs. sections holds a title and its y in the grid; groups holds the indices of the
// first and last control of a group, so { 0, 2 } spans three.
struct ConstructionCase
{
    const char* name;
    std::vector<const char*> entries;
    int columns;
    int width;
    int height;
    std::vector<ExpectedControl> controls;
    std::vector<std::pair<const char*, int>> sections;
    std::vector<std::pair<int, int>> groups;
    size_t unknownIds = 0;
};

// In these cases the columns are the cell count, spacers included, held between 1 and 5, and the
// width is 260 plus 104 per column, so 5 give 780. A row is 4 px longer than its tallest cell: 122
// gives 126, 206 gives 210. The height is the bottom of the last row plus 60, but at least 220:
// 336 + 122 + 60 = 518. A heading takes 30 px, with 10 more above it when something comes before:
// 126 + 10 = 136, and the next row starts at 166.
const ConstructionCase kConstructionCases[] {
    { "empty list", {}, 1, 364, 220, {}, {}, {} },
    { "headings only", { "#One", "#Two" }, 1, 364, 220, {}, { { "One", 0 }, { "Two", 40 } }, {} },
    { "every kind of control; a tall cell makes its row 210 high",
      { "!power", "gain", "|size", "=hold", "hold", "~speed", "speed", "~band", "shape", "?mix", "gain>hold",
        "*Reset:gain" },
      5,
      780,
      518,
      {
          { "gain", 0, 0, 122, Kind::knob },
          { "size", 104, 0, 206, Kind::fader },
          { "hold", 208, 0, 122, Kind::combo },
          { "hold", 312, 0, 122, Kind::toggle },
          { "speed", 416, 0, 122, Kind::cycle },
          { "speed", 0, 210, 122, Kind::combo }, // three choices without "~"
          { "band", 104, 210, 122, Kind::cycle },
          { "shape", 208, 210, 122, Kind::combo },
          { "mix", 312, 210, 122, Kind::knob },
          { "gain", 416, 210, 122, Kind::companionKnob },
          { "", 0, 336, 122, Kind::reset },
      },
      {},
      {} },
    { "a heading ends the row; a spacer takes a cell",
      { "gain", "_", "#Section", "mix" },
      3,
      572,
      348,
      { { "gain", 0, 0, 122, Kind::knob }, { "mix", 0, 166, 122, Kind::knob } },
      { { "Section", 136 } },
      {} },
    { "a group of three adds 7 to the height",
      { "[gain", "mix", "size]", "gain", "mix", "size" },
      5,
      780,
      315,
      {
          { "gain", 0, 0, 122, Kind::knob, true },
          { "mix", 104, 0, 122, Kind::knob, true },
          { "size", 208, 0, 122, Kind::knob, true },
          { "gain", 312, 0, 122, Kind::knob },
          { "mix", 416, 0, 122, Kind::knob },
          { "size", 0, 126, 122, Kind::knob },
      },
      {},
      { { 0, 2 } } },
    { "a group of one", { "[gain]" }, 1, 364, 220, { { "gain", 0, 0, 122, Kind::knob, true } }, {}, { { 0, 0 } } },
    { "entries naming unknown parameters are left out",
      { "!nothere", "nothere", "gain", "mix>nothere" },
      1,
      364,
      220,
      { { "gain", 0, 0, 122, Kind::knob } },
      {},
      {},
      3 },
};

juce::StringArray listOf (const std::vector<const char*>& entries)
{
    juce::StringArray list;
    for (const auto* entry : entries)
        list.add (entry);
    return list;
}

// Calls the handler directly, without JUCE's own click handling, so a toggle state seen afterwards
// was set by the editor's code. A button with no handler would throw here, as an empty
// std::function does.
void click (juce::Button& button) { button.onClick(); }

// Components keep their alpha as a byte.
constexpr float kAlphaStep = 1.0f / 255.0f;
} // namespace

TEST (Editor, ConstructionFromControlLists)
{
    for (const auto& test : kConstructionCases)
    {
        SCOPED_TRACE (test.name);

        // The layout alone, before any component exists...
        PanelProcessor processor;
        const auto layout = tess::layOutControls (listOf (test.entries), [&processor] (const juce::String& id)
                                                  { return processor.apvts.getParameter (id) != nullptr; });
        EXPECT_EQ (layout.columns, test.columns);
        EXPECT_EQ (layout.width, test.width);
        EXPECT_EQ (layout.height, test.height);
        EXPECT_EQ (layout.unknownIds.size(), test.unknownIds);
        // The loop below indexes both lists, so a size mismatch has to stop here. ASSERT leaves
        // the whole test, and the remaining cases are not run.
        ASSERT_EQ (layout.cells.size(), test.controls.size());
        for (size_t i = 0; i < layout.cells.size(); ++i)
        {
            const auto& cell = layout.cells[i];
            const auto& expected = test.controls[i];
            SCOPED_TRACE (i);
            EXPECT_EQ (cell.entry.id, expected.id);
            EXPECT_EQ (cell.x, expected.x);
            EXPECT_EQ (cell.y, expected.y);
            EXPECT_EQ (cell.height, expected.height);
            EXPECT_EQ (cell.grouped, expected.grouped);
        }
        ASSERT_EQ (layout.sections.size(), test.sections.size());
        for (size_t i = 0; i < test.sections.size(); ++i)
        {
            EXPECT_EQ (layout.sections[i].title, test.sections[i].first);
            EXPECT_EQ (layout.sections[i].y, test.sections[i].second);
        }
        EXPECT_EQ (layout.groups, test.groups);

        // ...and the editor built on it: the same places, with the components of each kind.
        Panel panel (listOf (test.entries));
        auto& editor = panel.editor;
        EXPECT_EQ (editor.getColumns(), layout.columns);
        EXPECT_EQ (editor.getWidth(), layout.width);
        EXPECT_EQ (editor.getHeight(), layout.height);
        ASSERT_EQ (editor.controls.size(), (int) layout.cells.size());
        for (int i = 0; i < editor.controls.size(); ++i)
        {
            const auto& control = *editor.controls[i];
            const auto& cell = layout.cells[(size_t) i];
            SCOPED_TRACE (i);
            EXPECT_EQ (control.paramID, cell.entry.id);
            EXPECT_EQ (juce::Point<int> (control.x, control.y), juce::Point<int> (cell.x, cell.y));
            EXPECT_EQ (control.height, cell.height);
            EXPECT_EQ (control.grouped, cell.grouped);
            EXPECT_EQ (kindOf (control, panel.processor.apvts), test.controls[(size_t) i].kind);
        }
        ASSERT_EQ (editor.getSections().size(), layout.sections.size());
        for (size_t i = 0; i < layout.sections.size(); ++i)
            EXPECT_EQ (editor.getSections()[i].y, layout.sections[i].y);
        EXPECT_EQ (editor.getGroups(), layout.groups);
    }
}

TEST (Editor, ControlsFollowTheirParametersBothWays)
{
    // "hold" and "~hold" sit on the same parameter with opposite lighting: at 0 (Free) the plain
    // one is dark and the inverted one lit, and one click has to flip both.
    Panel panel ({ "gain", "shape", "hold", "~hold" });
    auto& p = panel.processor;
    auto* knob = panel.editor.controls[0]->slider.get();
    auto* combo = panel.editor.controls[1]->combo.get();
    auto* toggle = panel.editor.controls[2]->button.get();
    auto* inverted = panel.editor.controls[3]->button.get();

    EXPECT_EQ (panel.editor.controls[0]->label.getText(), "Gain");
    EXPECT_EQ (combo->getNumItems(), 4);

    knob->setValue (70.0, juce::sendNotificationSync);
    EXPECT_EQ (p.get ("gain"), 70.0f);
    p.set ("gain", 20.0f);
    EXPECT_EQ (knob->getValue(), 20.0);

    // Combo box IDs start at 1 because JUCE reserves 0 for no selection, while choice values start
    // at 0: ID 3 is value 2, and value 1 selects ID 2.
    combo->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (p.get ("shape"), 2.0f);
    p.set ("shape", 1.0f);
    EXPECT_EQ (combo->getSelectedId(), 2);

    EXPECT_EQ (toggle->getButtonText(), "Free");
    EXPECT_FALSE (toggle->getToggleState());
    EXPECT_TRUE (inverted->getToggleState());
    click (*toggle);
    EXPECT_EQ (p.get ("hold"), 1.0f);
    EXPECT_EQ (toggle->getButtonText(), "Hold");
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_FALSE (inverted->getToggleState());
    p.set ("hold", 0.0f);
    EXPECT_EQ (toggle->getButtonText(), "Free");
    EXPECT_FALSE (toggle->getToggleState());
}

TEST (Editor, ControlsTakeTheEditorsLook)
{
    // Text boxes are made by the look when a slider first sees it; the editor's look
    // must have replaced the default one by the end of construction.
    Panel panel ({ "gain" });
    juce::Label* textBox = nullptr;
    for (auto* child : panel.editor.controls[0]->slider->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            textBox = label;
    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), tess::kCream);
}

TEST (Editor, CycleButtons)
{
    const juce::Colour orange { 0xffff9f43u };
    struct Step
    {
        const char* text;
        bool lit;
        juce::Colour onColour;
    };
    // Steps are the states seen before a click and after each one. By choice index, speed goes 0,
    // 2, 1, 0 and band 0, 1, 2, 0; band has no "Off", so it is lit throughout. The on-colour is
    // compared for dark steps too, and the orange has to be taken back after "Fast".
    const std::pair<const char*, std::vector<Step>> cases[] {
        // With "Off": Off -> third -> second -> Off, the third in orange.
        { "~speed",
          { { "Off", false, tess::kCyan }, { "Fast", true, orange }, { "Slow", true, tess::kCyan }, { "Off", false, tess::kCyan } } },
        { "~band",
          { { "Low", true, tess::kCyan }, { "Mid", true, tess::kCyan }, { "High", true, tess::kCyan }, { "Low", true, tess::kCyan } } },
    };

    for (const auto& [entry, steps] : cases)
    {
        SCOPED_TRACE (entry);
        Panel panel ({ entry });
        auto& button = *panel.editor.controls[0]->button;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            SCOPED_TRACE (i);
            if (i > 0)
                click (button);
            EXPECT_EQ (button.getButtonText(), steps[i].text);
            EXPECT_EQ (button.getToggleState(), steps[i].lit);
            EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), steps[i].onColour);
        }
    }

    Panel panel ({ "~speed" });
    panel.processor.set ("speed", 1.0f);
    EXPECT_EQ (panel.editor.controls[0]->button->getButtonText(), "Slow");
}

TEST (Editor, PowerButton)
{
    Panel panel ({ "!hold", "!power", "gain" });
    auto* power = panel.editor.getPowerButton();
    ASSERT_NE (power, nullptr);
    EXPECT_EQ (power->getButtonText(), "BYPASS");
    EXPECT_TRUE (power->getProperties().contains ("tessFlat"));
    EXPECT_TRUE (power->getProperties().contains ("tessPower"));
    EXPECT_EQ (power->findColour (juce::TextButton::buttonOnColourId), tess::kBlue);
    EXPECT_EQ (panel.editor.getColumns(), 1); // the power button takes no cell
    EXPECT_EQ (power->getBounds(), juce::Rectangle<int> (188, 11, 98, 24));

    // The later "!" entry wins.
    EXPECT_FALSE (power->getToggleState());
    click (*power);
    // The click must reach power alone; hold staying at 0 shows that the earlier entry has no part
    // in it.
    EXPECT_EQ (panel.processor.get ("power"), 1.0f);
    EXPECT_EQ (panel.processor.get ("hold"), 0.0f);
    EXPECT_TRUE (power->getToggleState());
    panel.processor.set ("power", 0.0f);
    EXPECT_FALSE (power->getToggleState());
}

TEST (Editor, CompanionToggles)
{
    // The caption of a switched-on companion is its second choice in capitals: Hold gives HOLD and
    // Off gives OFF. lock is a bool parameter without choices and gets BYPASS.
    const std::pair<const char*, const char*> captions[] { { "gain>hold", "HOLD" }, { "gain>mute", "OFF" }, { "gain>lock", "BYPASS" } };
    for (const auto& [entry, caption] : captions)
    {
        SCOPED_TRACE (entry);
        Panel panel ({ entry });
        auto& control = *panel.editor.controls[0];
        auto& companion = *control.companion;

        // The slider has no text box of its own; the companion button stands in for it, showing
        // the knob's value while off and the caption while on. 50 is gain's default.
        EXPECT_EQ (control.slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (control.button->getButtonText(), control.slider->getTextFromValue (50.0));
        EXPECT_FALSE (control.button->getToggleState());

        click (*control.button);
        EXPECT_GT (companion.getValue(), 0.5f);
        EXPECT_EQ (control.button->getButtonText(), caption);
        EXPECT_TRUE (control.button->getToggleState());
        EXPECT_NEAR (control.slider->getAlpha(), 0.35f, kAlphaStep);
        // Both flags start true, so the check fails unless the call clears them. With clicks
        // passing through the slider, the editor beneath gets them and can release the companion.
        bool clicksSelf = true, clicksChildren = true;
        control.slider->getInterceptsMouseClicks (clicksSelf, clicksChildren);
        EXPECT_FALSE (clicksSelf || clicksChildren);

        // A host change switches it back; the button shows the knob's value again.
        companion.setValueNotifyingHost (0.0f);
        EXPECT_NEAR (control.slider->getAlpha(), 1.0f, kAlphaStep);
        control.slider->setValue (80.0, juce::sendNotificationSync);
        EXPECT_EQ (control.button->getButtonText(), control.slider->getTextFromValue (80.0));
    }

    Panel muted ({ "gain>mute" });
    EXPECT_EQ (muted.editor.controls[0]->button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff3a4050u));

    // The companion's refresh overrides the dormant look; only the flag stays.
    Panel both ({ "?gain>hold" });
    EXPECT_TRUE (both.editor.controls[0]->dormant);
    EXPECT_NEAR (both.editor.controls[0]->slider->getAlpha(), 1.0f, kAlphaStep);
}

TEST (Editor, ResetButtonRestoresDefaultsAndSkipsUnknownIDs)
{
    // The unknown ID stands between two real ones, so giving up at it would leave mix at 90
    // instead of its default 25.
    Panel panel ({ "*Reset:gain, nothere,mix", "gain", "mix" });
    auto& reset = *panel.editor.controls[0];
    EXPECT_EQ (reset.button->getButtonText(), "Reset");
    EXPECT_FALSE (reset.label.isShowing() || reset.label.getParentComponent() != nullptr);

    panel.processor.set ("gain", 80.0f);
    panel.processor.set ("mix", 90.0f);
    click (*reset.button);
    EXPECT_EQ (panel.processor.get ("gain"), 50.0f);
    EXPECT_EQ (panel.processor.get ("mix"), 25.0f);
}

TEST (Editor, ShortCellsAndTinyEditors)
{
    Panel panel ({ "hold", "gain>hold" });
    auto& toggle = *panel.editor.controls[0];
    auto& knob = *panel.editor.controls[1];

    // A 25 px body puts the 28 px button 1 px above it (truncating division).
    toggle.height = 43;
    // A companion knob with a 12 px body: the button is centred on the body.
    knob.height = 30;
    // The heights were written straight into the controls, which moves nothing until resized runs.
    // Both cells start at y 48 and lose 18 px to the label, so the bodies start at 66: 66 + (25 -
    // 28) / 2 = 65 for the toggle, and 66 + 6 - 10 = 62 for the 20 px companion button.
    panel.editor.resized();
    EXPECT_EQ (toggle.button->getBounds(), juce::Rectangle<int> (196, 65, 92, 28));
    EXPECT_EQ (knob.button->getBounds(), juce::Rectangle<int> (308, 62, 76, 20));
    EXPECT_EQ (knob.slider->getHeight(), 0);

    // Narrower than the left panel and lower than the header: the grid origin moves to
    // the corner and the meter has no size, never a negative one.
    panel.editor.setSize (150, 40);
    // The corner is 150, 40, and the knob sits one column of 104 px to the right: 150 + 104 = 254.
    EXPECT_EQ (knob.label.getPosition(), juce::Point<int> (254, 40));
    EXPECT_EQ (panel.editor.getMeterBounds(), juce::Rectangle<int> (174, 58, 0, 0));
}

TEST (Editor, ClicksWakeDormantKnobsAndReleaseCompanions)
{
    Panel panel ({ "?gain", "mix>hold" });
    auto& editor = panel.editor;
    auto& dormant = *editor.controls[0];
    auto& released = *editor.controls[1];
    editor.setVisible (true); // hit tests see only visible components
    const auto dormantCentre = dormant.slider->getBounds().getCentre();
    const auto releasedCentre = released.slider->getBounds().getCentre();

    EXPECT_NEAR (dormant.slider->getAlpha(), 0.38f, kAlphaStep);
    EXPECT_NEAR (dormant.label.getAlpha(), 0.55f, kAlphaStep);
    EXPECT_EQ (editor.getComponentAt (dormantCentre), &editor); // the click reaches the editor

    // The first click only wakes the knob: its value stays at 50, and from then on a hit test
    // finds the slider or a child of it.
    editor.mouseDown (mouseEventAt (editor, dormantCentre));
    EXPECT_FALSE (dormant.dormant);
    EXPECT_NEAR (dormant.slider->getAlpha(), 1.0f, kAlphaStep);
    EXPECT_NEAR (dormant.label.getAlpha(), 1.0f, kAlphaStep);
    EXPECT_EQ (panel.processor.get ("gain"), 50.0f);
    EXPECT_TRUE (dormant.slider->isParentOf (editor.getComponentAt (dormantCentre))
                 || editor.getComponentAt (dormantCentre) == dormant.slider.get());

    // Switching the companion on makes the knob let clicks through, so this one lands on the
    // editor, which switches hold off and leaves mix at its 25.
    panel.processor.set ("hold", 1.0f);
    EXPECT_EQ (editor.getComponentAt (releasedCentre), &editor);
    editor.mouseDown (mouseEventAt (editor, releasedCentre));
    EXPECT_EQ (panel.processor.get ("hold"), 0.0f);
    EXPECT_EQ (panel.processor.get ("mix"), 25.0f);
    EXPECT_FALSE (released.button->getToggleState());

    // A click on an awake knob with its companion off changes nothing here.
    editor.mouseDown (mouseEventAt (editor, releasedCentre));
    EXPECT_EQ (panel.processor.get ("hold"), 0.0f);
}

TEST (Editor, EnablingRules)
{
    Panel panel ({ "gain>hold", "mix", "shape", "size" });
    auto& editor = panel.editor;
    auto& gain = *editor.controls[0];
    auto& mix = *editor.controls[1];
    auto& shape = *editor.controls[2];
    auto& size = *editor.controls[3];

    bool gainOn = false;
    bool first = true;
    bool second = false;
    editor.setEnabledWhen ("gain", [&] { return gainOn; });
    editor.setEnabledWhen ("mix", [] { return true; });
    editor.setEnabledWhen ("shape", [] { return false; });
    // The two rules for size disagree in both rounds: true and false now, false and true later. A
    // knob obeying the first rule would fail twice.
    editor.setEnabledWhen ("size", [&] { return first; });
    editor.setEnabledWhen ("size", [&] { return second; });

    // Nothing happens before the first tick.
    EXPECT_TRUE (gain.slider->isEnabled());
    EXPECT_NEAR (gain.slider->getAlpha(), 1.0f, kAlphaStep);

    editor.timerCallback();
    EXPECT_FALSE (gain.slider->isEnabled());
    EXPECT_NEAR (gain.slider->getAlpha(), 0.3f, kAlphaStep);
    EXPECT_NEAR (gain.label.getAlpha(), 0.45f, kAlphaStep);
    // The label is dimmed but stays enabled, while the companion button is disabled together with
    // its knob.
    EXPECT_TRUE (gain.label.isEnabled());
    EXPECT_FALSE (gain.button->isEnabled());
    EXPECT_NEAR (gain.button->getAlpha(), 0.3f, kAlphaStep);
    EXPECT_TRUE (mix.slider->isEnabled());
    EXPECT_TRUE (shape.combo->isEnabled()); // only knobs and faders are governed
    EXPECT_NEAR (shape.combo->getAlpha(), 1.0f, kAlphaStep);
    EXPECT_FALSE (size.slider->isEnabled()); // the later rule for an ID decides

    // A rule that does not change leaves later changes by other code alone.
    mix.slider->setAlpha (0.5f);
    editor.timerCallback();
    EXPECT_NEAR (mix.slider->getAlpha(), 0.5f, kAlphaStep);

    gainOn = true;
    first = false;
    second = true;
    editor.timerCallback();
    EXPECT_TRUE (gain.slider->isEnabled());
    EXPECT_NEAR (gain.slider->getAlpha(), 1.0f, kAlphaStep);
    EXPECT_NEAR (gain.label.getAlpha(), 1.0f, kAlphaStep);
    EXPECT_TRUE (gain.button->isEnabled());
    EXPECT_TRUE (size.slider->isEnabled());
}

TEST (Editor, MeterBallistics)
{
    // A falling level keeps 0.8 of its distance to the source: from 60 towards 50 it is 50 + 0.8 *
    // 10 = 58. Negative sources count as 0 before that step, so 10 falls to 8, not to the 7 that a
    // target of -5 would give.
    const std::pair<std::vector<float>, std::vector<float>> cases[] {
        { { 60.0f, 0.0f, 0.0f, 0.0f }, { 60.0f, 48.0f, 38.4f, 30.72f } }, // instant rise, 0.8 per tick fall
        { { 60.0f, 50.0f }, { 60.0f, 58.0f } },
        { { -5.0f }, { 0.0f } },
        { { 10.0f, -5.0f }, { 10.0f, 8.0f } },
    };
    for (const auto& [source, levels] : cases)
    {
        // A new panel for each case, because the level carries over from tick to tick.
        Panel panel ({ "gain" });
        for (size_t i = 0; i < source.size(); ++i)
        {
            panel.source = source[i];
            panel.editor.timerCallback();
            EXPECT_FLOAT_EQ (panel.editor.getMeterLevel(), levels[i]) << i;
        }
    }
}

TEST (Editor, TimerRepaintsTheMeterAndTheHeaderOnLatencyChanges)
{
    Panel panel ({ "gain", "mix" });
    auto& editor = panel.editor;
    const auto meterArea = tess::Editor::meterRepaintArea (editor.getMeterBounds()).getIntersection (editor.getLocalBounds());
    const juce::Rectangle<int> header { 0, 0, editor.getWidth(), 48 };
    // 30 px are added left and right and 22 above and below: 734 - 30 = 704, 66 - 22 = 44, 22 + 60
    // = 82, 342 + 44 = 386.
    EXPECT_EQ (tess::Editor::meterRepaintArea ({ 734, 66, 22, 342 }), juce::Rectangle<int> (704, 44, 82, 386));

    auto log = recordRepaints (editor);
    editor.timerCallback();
    // No latency has been painted yet, so the first tick asks for the header too. The vectors are
    // compared whole, which fixes the order and rules out any further repaint.
    EXPECT_EQ (*log, (std::vector<juce::Rectangle<int>> { header, meterArea }));

    // Painting records the latency shown, so the header is not repainted again...
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paint (g);
    EXPECT_EQ (editor.getShownLatency(), 0);
    log->clear();
    editor.timerCallback();
    EXPECT_EQ (*log, (std::vector<juce::Rectangle<int>> { meterArea }));

    // ...until the processor reports another latency.
    panel.processor.setLatencySamples (256);
    log->clear();
    editor.timerCallback();
    EXPECT_EQ (*log, (std::vector<juce::Rectangle<int>> { header, meterArea }));
}

TEST (Editor, Texts)
{
    // Zero and negative counts share one text. 441 / 44100 is 10 ms and shown without decimals;
    // 220 / 44100 is 4.99 ms and gets one, rounded to 5.0. A rate of 0 must give 0.0 ms and not a
    // division by zero.
    const std::tuple<int, double, const char*> latencies[] {
        { 0, 44100.0, "ZERO LATENCY" },     { -3, 44100.0, "ZERO LATENCY" },
        { 441, 44100.0, "LATENCY 10 ms" },  { 220, 44100.0, "LATENCY 5.0 ms" },
        { 100, 0.0, "LATENCY 0.0 ms" },     { 2205, 44100.0, "LATENCY 50 ms" },
    };
    for (const auto& [samples, rate, text] : latencies)
        EXPECT_EQ (tess::latencyText (samples, rate), text) << samples << " at " << rate;

    // The second argument of meterReadout is the level that stands for 0 dB, so a level of 48
    // reads 48 - 60 = -12.0. 59.99 is -0.01 dB, which must not come out as "-0.0".
    const std::tuple<float, const char*> readouts[] {
        { 60.0f, "0.0 dB" }, { 0.0f, "-60.0 dB" }, { 48.0f, "-12.0 dB" }, { 63.0f, "3.0 dB" }, { 59.99f, "0.0 dB" },
    };
    for (const auto& [level, text] : readouts)
        EXPECT_EQ (tess::meterReadout (level, 60.0f), text) << level;
}

namespace
{
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The right and bottom edges lie outside the area, so a width of 11 from x 0 covers columns 0 to
// 10.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> predicate)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += predicate (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}
} // namespace

TEST (Editor, Painting)
{
    // A value inherited from the environment would put the neon backdrop where plain background is
    // expected below.
    unsetenv ("TESS_NEON");
    Panel panel ({ "[gain", "hold]", "mix" });
    auto& editor = panel.editor;
    editor.meterFromBottom = true;
    panel.source = 30.0f; // half scale
    editor.timerCallback();

    auto image = render (editor);
    EXPECT_EQ (image.getPixelAt (2, 2), tess::kBg);
    EXPECT_EQ (image.getPixelAt (2, editor.getHeight() - 3), tess::kBg);

    // The logo, 166 px square, centred in the left panel.
    const int logoTop = 12 + (editor.getHeight() - 24 - 166) / 2;
    // 12 px are kept free above and below: at a height of 220 the logo starts at 12 + (220 - 24 -
    // 166) / 2 = 27. Over 2000 of the square's 27556 pixels must differ clearly from the
    // background, while the 11 px margin to its left must match it exactly.
    EXPECT_GT (countPixels (image, { 12, logoTop, 166, 166 }, [] (auto c) { return ! near (c, tess::kBg, 10); }), 2000);
    EXPECT_EQ (countPixels (image, { 0, 0, 11, editor.getHeight() }, [] (auto c) { return c != tess::kBg; }), 0);

    EXPECT_GT (countPixels (image, { 198, 0, 200, 44 }, [] (auto c) { return near (c, tess::kCyan, 30); }), 20);

    // The meter bar rises from the bottom.
    const auto meter = editor.getMeterBounds();
    // Both probes sit 6 px inside an end of the meter. At half scale just one end is lit, so
    // swapping the direction swaps the two colours.
    EXPECT_EQ (image.getPixelAt (meter.getCentreX(), meter.getBottom() - 6), tess::kCyan);
    EXPECT_EQ (image.getPixelAt (meter.getCentreX(), meter.getY() + 6), tess::kPanel);
    editor.meterFromBottom = false;
    image = render (editor);
    EXPECT_EQ (image.getPixelAt (meter.getCentreX(), meter.getBottom() - 6), tess::kPanel);
    EXPECT_EQ (image.getPixelAt (meter.getCentreX(), meter.getY() + 6), tess::kCyan);

    // A knob followed by buttons gets the tab outline: above the buttons' band there is
    // plain background, where a rounded box would lay its faint fill.
    EXPECT_GT (image.getPixelAt (193, 110).getGreen(), tess::kBg.getGreen() + 4);
    EXPECT_EQ (image.getPixelAt (380, 60), tess::kBg);
    // With two knobs in the group it gets the rounded box, and the same point is no longer plain
    // background.
    Panel boxed ({ "[gain", "mix]", "size" });
    EXPECT_NE (render (boxed.editor).getPixelAt (380, 60), tess::kBg);
}

TEST (Editor, NeonBackdropIsCachedPerSize)
{
    unsetenv ("TESS_NEON");
    {
        Panel plain ({ "gain" });
        EXPECT_FALSE (plain.editor.hasBackdrop());
    }

    setenv ("TESS_NEON", "", 1); // present, even empty, switches it on
    Panel panel ({ "gain" });
    // The editor looks at the variable while it is constructed, so it can be cleared at once and
    // does not reach later tests.
    unsetenv ("TESS_NEON");
    auto& editor = panel.editor;
    ASSERT_TRUE (editor.hasBackdrop());
    // Construction leaves the cache empty; it takes a first paint to fill it, at twice the
    // editor's size in both directions.
    EXPECT_FALSE (editor.getBackdropCache().isValid());

    const auto first = render (editor);
    const auto cache = editor.getBackdropCache();
    EXPECT_EQ (cache.getWidth(), 2 * editor.getWidth());
    EXPECT_EQ (cache.getHeight(), 2 * editor.getHeight());
    EXPECT_NE (first.getPixelAt (editor.getWidth() - 60, 20), tess::kBg); // a glow in the top right

    render (editor);
    // Image equality means sharing the same pixel data, so a backdrop drawn anew would not match
    // even if it looked the same.
    EXPECT_TRUE (editor.getBackdropCache() == cache);

    editor.setSize (400, 300);
    render (editor);
    EXPECT_EQ (editor.getBackdropCache().getWidth(), 800);
    EXPECT_EQ (editor.getBackdropCache().getHeight(), 600);
}

TEST (Editor, NeonStrandsMeetAtTheirEnds)
{
    // In the third bundle both ends coincide, so there is no length to divide by; a NaN from that
    // would show in the finite check at the middle.
    const tess::neon::StrandBundle bundles[] {
        { { -50.0f, 344.0f }, { 186.0f, 420.0f }, 10.0f, 0.62f, 2.5f, 6, 34.0f, 0.4675f },
        { { 450.0f, 34.0f }, { 820.0f, 2.0f }, 11.0f, 1.0f, 0.3f, 6, 16.0f, 0.44f },
        { { 10.0f, 10.0f }, { 10.0f, 10.0f }, 11.0f, 1.0f, 0.3f, 6, 16.0f, 0.44f }, // no direction
    };
    for (const auto& bundle : bundles)
    {
        for (int k = 0; k < bundle.strands; ++k)
        {
            // Exact equality, as any sideways spread of a strand has to vanish at 0 and 1; only in
            // between may the strands part.
            EXPECT_EQ (tess::neon::strandPoint (bundle, k, 0.0f), bundle.p1);
            EXPECT_EQ (tess::neon::strandPoint (bundle, k, 1.0f), bundle.p2);
            const auto middle = tess::neon::strandPoint (bundle, k, 0.5f);
            EXPECT_TRUE (std::isfinite (middle.x) && std::isfinite (middle.y));
        }
    }
}
