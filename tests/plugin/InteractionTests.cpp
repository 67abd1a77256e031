// The editor as a musician uses it: drags, the wheel, the keyboard, screen readers and
// the host's menu, on the editor a host opens, in a window of its own.
#include "EditorHelpers.h"
#include "Entry.h"
#include "ModEditor.h"
#include "PluginHelpers.h"

#include "tess/Controls.h"
#include "tess/ScaledEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the host hears from the processor: gestures and value changes, by parameter ID,
// with runs of changes of one parameter written once.
struct HostLog : juce::AudioProcessorListener
{
    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("set ", index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin ", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end ", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { events.push_back ("processor"); }

    void add (const char* what, int index)
    {
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        const auto event = what + parameter->getParameterID().toStdString();
        if (events.empty() || events.back() != event || event.rfind ("set ", 0) != 0)
            events.push_back (event);
    }

    juce::AudioProcessor& processor;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The editor a host opens, at 100 %, in a window on the (virtual) screen: keyboard focus
// and accessibility handlers need one. It has seen its first timer tick.
struct OpenEditor
{
    explicit OpenEditor (ModulationProcessor& p) : processor (p), editor (createHostEditor (p, juce::File()))
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        panel().timerCallback();
    }

    tess::ScaledEditor& scaled() const { return dynamic_cast<tess::ScaledEditor&> (*editor); }
    tess::Editor& panel() const { return *panelOf (scaled().getInner()); }

    // A control's focusable component by parameter ID; "bypass" is the power button,
    // "window" the scale button, "meter" and "screen" the two pictures.
    juce::Component& operator[] (const juce::String& name) const
    {
        if (name == "bypass")
            return *panel().getPowerButton();
        if (name == "window")
            return scaled().getScaleButton();
        if (name == "meter")
            return panel().getAccessibleMeter();
        if (name == "screen")
            return *screenOf (scaled().getInner());
        for (auto* control : panel().controls)
            if (control->paramID == name)
                return control->slider != nullptr ? (juce::Component&) *control->slider
                       : control->combo != nullptr ? (juce::Component&) *control->combo
                                                   : (juce::Component&) *control->button;
        throw std::runtime_error ("no control " + name.toStdString());
    }

    void press (const juce::KeyPress& key) const { editor->getPeer()->handleKeyPress (key); }

    // The controls that show a focus ring anywhere in the window.
    std::vector<juce::Component*> ringed() const
    {
        std::vector<juce::Component*> targets;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* ring = dynamic_cast<tess::FocusRing*> (&c); ring != nullptr && ring->getTarget() != nullptr)
                targets.push_back (ring->getTarget());
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (*editor);
        return targets;
    }

    ModulationProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

juce::String nameOf (const OpenEditor& open, const juce::Component* component)
{
    for (const char* name : { "bypass", "window" })
        if (&open[name] == component)
            return name;
    for (auto* control : open.panel().controls)
        if (control->slider.get() == component || control->combo.get() == component || control->button.get() == component)
            return control->paramID;
    if (component == &open.panel())
        return "panel";
    return component == nullptr ? juce::String ("nothing")
                                : juce::String ("a ") + typeid (*component).name() + " in "
                                      + (component->getParentComponent() != nullptr ? nameOf (open, component->getParentComponent()) : "");
}

const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys kShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys kCommand { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier };
const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };

constexpr float kNotch = 50.0f / 256.0f; // one notch of a mouse wheel, as JUCE reports it on Linux

juce::MouseWheelDetails wheel (float deltaY) { return { 0.0f, deltaY, false, false, false }; }
} // namespace

TEST (Interaction, OpeningAndClosingTellTheHostNothing)
{
    // Values off the controls' own steps, as automation leaves them: a control that wrote
    // back what it shows would round them.
    ModulationProcessor processor;
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.3141f);
    processor.outputLevelDb = -6.0f;
    const auto before = snapshot (processor);

    HostLog log (processor);
    for (int opening = 0; opening < 2; ++opening)
    {
        OpenEditor open (processor);
        for (int tick = 0; tick < 3; ++tick)
            open.panel().timerCallback();
        render (*open.editor);
        open.scaled().getScaleButton().onClick(); // a new size lays everything out again
    }

    EXPECT_EQ (log.events, Events {});
    EXPECT_EQ (snapshot (processor), before);
}

TEST (Interaction, KnobDrags)
{
    // A drag of 250 px covers the range; Shift or Ctrl/Cmd make it ten times finer, also
    // when pressed during the drag; the right button never drags.
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::ModifierKeys, float>> moves; // modifiers and pixels upwards
        float depth;
        Events events;
    };
    const Events gesture { "begin depth", "set depth", "end depth" };
    const Case cases[] {
        { "plain", { { kLeft, 100.0f } }, 90.0f, gesture },
        { "shift", { { kShift, 100.0f } }, 54.0f, gesture },
        { "ctrl or cmd", { { kCommand, 100.0f } }, 54.0f, gesture },
        { "shift pressed half way", { { kLeft, 50.0f }, { kShift, 50.0f } }, 72.0f, gesture },
        { "shift released half way", { { kShift, 50.0f }, { kLeft, 50.0f } }, 72.0f, gesture },
        { "down, fine", { { kShift, -100.0f } }, 46.0f, gesture },
        { "right button", { { kRight, 100.0f } }, 50.0f, {} },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        ModulationProcessor processor;
        OpenEditor open (processor);
        auto& knob = open["depth"];
        HostLog log (processor);

        juce::Point<float> position { 52.0f, 52.0f };
        knob.mouseDown (mouseEventAt (knob, position, test.moves.front().first));
        for (const auto& [mods, pixels] : test.moves)
            for (int step = 0; step < 10; ++step)
                knob.mouseDrag (mouseEventAt (knob, position += { 0.0f, -pixels / 10.0f }, mods));
        knob.mouseUp (mouseEventAt (knob, position, test.moves.back().first));

        EXPECT_FLOAT_EQ (processor.rawValue (params::depth), test.depth);
        EXPECT_EQ (log.events, test.events);
    }
}

TEST (Interaction, DoubleClickAndWheel)
{
    ModulationProcessor processor;
    OpenEditor open (processor);
    HostLog log (processor);

    // A double click returns a knob to its default, as one gesture.
    setParameter (processor, "depth", 80.0f);
    log.events.clear();
    auto& depth = open["depth"];
    depth.mouseDoubleClick (mouseEventAt (depth, { 52.0f, 52.0f }, kLeft));
    EXPECT_EQ (processor.rawValue (params::depth), 50.0f);
    EXPECT_EQ (log.events, (Events { "begin depth", "set depth", "end depth" }));

    // A notch of the wheel moves a knob by about 3 % of its travel, a notch back returns it.
    const auto start = juce::Time::getCurrentTime();
    log.events.clear();
    depth.mouseWheelMove (mouseEventAt (depth, { 52.0f, 52.0f }, {}, start), wheel (kNotch));
    EXPECT_EQ (processor.rawValue (params::depth), 53.0f);
    EXPECT_EQ (log.events, (Events { "begin depth", "set depth", "end depth" }));
    depth.mouseWheelMove (mouseEventAt (depth, { 52.0f, 52.0f }, {}, start + juce::RelativeTime (0.1)), wheel (-kNotch));
    EXPECT_EQ (processor.rawValue (params::depth), 50.0f);

    // Over a combo box every notch steps to the next choice (down) or the previous (up).
    auto& mode = open["mode"];
    const std::pair<float, float> notches[] { { -kNotch, 1.0f }, { -kNotch, 2.0f }, { kNotch, 1.0f }, { kNotch, 0.0f }, { kNotch, 0.0f } };
    for (const auto& [delta, index] : notches)
    {
        mode.mouseWheelMove (mouseEventAt (mode, juce::Point<float> (40.0f, 13.0f)), wheel (delta));
        EXPECT_EQ (processor.rawValue (params::mode), index);
    }
    // A touchpad's small movements add up to a step.
    mode.mouseWheelMove (mouseEventAt (mode, juce::Point<float> (40.0f, 13.0f)), wheel (-0.1f));
    EXPECT_EQ (processor.rawValue (params::mode), 0.0f);
    mode.mouseWheelMove (mouseEventAt (mode, juce::Point<float> (40.0f, 13.0f)), wheel (-0.1f));
    EXPECT_EQ (processor.rawValue (params::mode), 1.0f);
}

TEST (Interaction, KeysChangeTheFocusedControl)
{
    struct Case
    {
        const char* control;
        juce::KeyPress key;
        const char* parameter;
        float value; // from the defaults
    };
    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
    const Case cases[] {
        // Knobs: arrows 1 % of the travel, Shift 0.1 % but at least one step of the
        // parameter, pages 10 %, Home and End the ends.
        { "depth", juce::KeyPress (juce::KeyPress::upKey), "depth", 51.0f },
        { "depth", juce::KeyPress (juce::KeyPress::leftKey), "depth", 49.0f },
        { "depth", juce::KeyPress (juce::KeyPress::upKey, shift, 0), "depth", 51.0f },
        { "depth", juce::KeyPress (juce::KeyPress::pageUpKey), "depth", 60.0f },
        { "depth", juce::KeyPress (juce::KeyPress::pageDownKey), "depth", 40.0f },
        { "depth", juce::KeyPress (juce::KeyPress::endKey), "depth", 100.0f },
        { "out", juce::KeyPress (juce::KeyPress::rightKey), "out", 0.4f },
        { "out", juce::KeyPress (juce::KeyPress::rightKey, shift, 0), "out", 0.1f },
        { "out", juce::KeyPress (juce::KeyPress::homeKey), "out", -24.0f },
        // Combo boxes step through the choices.
        { "mode", juce::KeyPress (juce::KeyPress::downKey), "mode", 1.0f },
        { "wave", juce::KeyPress (juce::KeyPress::rightKey), "wave", 1.0f },
        { "note", juce::KeyPress (juce::KeyPress::upKey), "note", 5.0f },
        // Space and Enter click a button.
        { "sync", juce::KeyPress (juce::KeyPress::spaceKey), "sync", 1.0f },
        { "sync", juce::KeyPress (juce::KeyPress::returnKey), "sync", 1.0f },
        { "bypass", juce::KeyPress (juce::KeyPress::spaceKey), "bypass", 1.0f },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (juce::String (test.control) + " " + test.key.getTextDescription());
        ModulationProcessor processor;
        OpenEditor open (processor);
        open[test.control].grabKeyboardFocus();
        ASSERT_TRUE (open[test.control].hasKeyboardFocus (false));
        HostLog log (processor);

        open.press (test.key);
        EXPECT_NEAR (processor.rawValue ((params::Index) params::indexOf (test.parameter)), test.value, 1e-4f);
        const auto id = std::string (test.parameter);
        EXPECT_EQ (log.events, (Events { "begin " + id, "set " + id, "end " + id }));
    }

    // Enter or Space opens a focused combo box.
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        ModulationProcessor processor;
        OpenEditor open (processor);
        auto& mode = dynamic_cast<juce::ComboBox&> (open["mode"]);
        mode.grabKeyboardFocus();
        open.press (juce::KeyPress (key));
        EXPECT_TRUE (mode.isPopupActive()) << key;
    }
}

TEST (Interaction, TabFollowsTheGridAndOnlyTheKeyboardShowsTheRing)
{
    ModulationProcessor processor;
    OpenEditor open (processor);
    const auto resting = render (*open.editor);

    // A click on the panel's background gives it the focus, and Tab goes on from there.
    open.panel().grabKeyboardFocus();
    const char* order[] { "mode", "wave", "rate", "sync", "note", "depth", "feedback", "stereo", "tone", "mix", "out",
                          "bypass", "window", "panel", "mode" };
    for (const juce::String expected : order)
    {
        open.press (juce::KeyPress (juce::KeyPress::tabKey));
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_EQ (nameOf (open, focused), expected);
        EXPECT_EQ (open.ringed(), focused == &open.panel() ? std::vector<juce::Component*>()
                                                            : std::vector<juce::Component*> { (juce::Component*) focused });
    }
    open.press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (nameOf (open, juce::Component::getCurrentlyFocusedComponent()), "panel");

    // Disabled controls are skipped: synced, the rate knob is out of the way.
    setParameter (processor, "sync", 1.0f);
    open.panel().timerCallback();
    open[juce::String ("wave")].grabKeyboardFocus();
    open.press (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (nameOf (open, juce::Component::getCurrentlyFocusedComponent()), "sync");

    // The ring is drawn in the accent colour around the control, and nowhere else.
    setParameter (processor, "sync", 0.0f);
    open.panel().timerCallback();
    auto& depth = open["depth"];
    depth.grabKeyboardFocus();
    EXPECT_TRUE (open.ringed().empty()); // focused by the program, not by Tab
    open.press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    open.press (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_EQ (open.ringed(), std::vector<juce::Component*> { &depth });
    const auto ringArea = open.editor->getLocalArea (&depth, depth.getLocalBounds()).expanded (tess::FocusRing::kMargin);
    const auto ringed = render (*open.editor);
    int cyan = 0;
    for (int y = 0; y < ringed.getHeight(); ++y)
    {
        for (int x = 0; x < ringed.getWidth(); ++x)
        {
            if (ringed.getPixelAt (x, y) == resting.getPixelAt (x, y))
                continue;
            EXPECT_TRUE (ringArea.contains (x, y)) << x << ", " << y;
            cyan += ringed.getPixelAt (x, y) == tess::kCyan ? 1 : 0;
        }
    }
    EXPECT_GT (cyan, 2 * ringArea.getWidth());

    // A mouse click anywhere hides it; a click on a control does not take the focus.
    auto* peer = open.editor->getPeer();
    const auto mix = open.editor->getLocalArea (&open["mix"], open["mix"].getLocalBounds()).getCentre().toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, mix, kLeft, 1.0f, 0.0f, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, mix, {}, 1.0f, 0.0f, now + 10);
    EXPECT_TRUE (open.ringed().empty());
    EXPECT_TRUE (depth.hasKeyboardFocus (false));
    const auto clicked = render (*open.editor);
    int changed = 0;
    for (int y = 0; y < clicked.getHeight(); ++y)
        for (int x = 0; x < clicked.getWidth(); ++x)
            changed += clicked.getPixelAt (x, y) == resting.getPixelAt (x, y) ? 0 : 1;
    EXPECT_EQ (changed, 0);
}

TEST (Interaction, ScreenReadersHearNamesAndValues)
{
    struct Case
    {
        const char* name;
        const char* title;
        const char* value;
        juce::AccessibilityRole role;
    };
    using Role = juce::AccessibilityRole;
    const Case cases[] {
        { "mode", "Mode", "Chorus", Role::comboBox },
        { "wave", "Wave", "Sine", Role::comboBox },
        { "rate", "Rate", "0.80 Hz", Role::slider },
        { "sync", "Tempo Sync", "Free", Role::toggleButton },
        { "note", "Note", "1/4", Role::comboBox },
        { "depth", "Depth", "50 %", Role::slider },
        { "feedback", "Feedback", "0 %", Role::slider },
        { "stereo", "Stereo", "50 %", Role::slider },
        { "tone", "Tone", "0 %", Role::slider },
        { "mix", "Mix", "50 %", Role::slider },
        { "out", "Output", "0.0 dB", Role::slider },
        { "bypass", "Bypass", "Active", Role::toggleButton },
        { "window", "Window size", "100%", Role::button },
        { "meter", "Out", "-60.0 dB", Role::progressBar },
    };

    ModulationProcessor processor;
    OpenEditor open (processor);
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        auto* handler = open[test.name].getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getTitle(), test.title);
        EXPECT_EQ (handler->getRole(), test.role);
        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), test.value);
    }

    auto* screen = open["screen"].getAccessibilityHandler();
    ASSERT_NE (screen, nullptr);
    EXPECT_EQ (screen->getRole(), Role::image);
    EXPECT_EQ (screen->getDescription(), "Modulation display: Chorus, 0.80 Hz");

    // The values follow the parameters.
    setParameter (processor, "mode", tessdsp::flanger);
    setParameter (processor, "depth", 70.0f);
    setParameter (processor, "sync", 1.0f);
    setParameter (processor, "bypass", 1.0f);
    processor.outputLevelDb = -12.0f;
    open.panel().timerCallback();
    const std::pair<const char*, const char*> values[] {
        { "mode", "Flanger" }, { "depth", "70 %" }, { "sync", "Sync" }, { "bypass", "Bypass" }, { "meter", "-12.0 dB" },
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ (open[name].getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), value) << name;
    EXPECT_TRUE (open["sync"].getAccessibilityHandler()->getCurrentState().isChecked());
    EXPECT_EQ (screen->getDescription(), "Modulation display: Flanger, 1/4 @ 120.0 BPM, bypassed");
}

namespace
{
// A host that offers a menu for every parameter and notes where it was asked to show it.
struct FakeHost : juce::AudioProcessorEditorHostContext
{
    struct Menu : juce::HostProvidedContextMenu
    {
        Menu (const FakeHost& h, juce::String parameterId) : host (h), id (std::move (parameterId)) {}
        juce::PopupMenu getEquivalentPopupMenu() const override { return {}; }
        void showNativeMenu (juce::Point<int> position) const override { host.shown.emplace_back (id, position); }

        const FakeHost& host;
        juce::String id;
    };

    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter* p) const override
    {
        return std::make_unique<Menu> (*this, dynamic_cast<const juce::RangedAudioParameter&> (*p).getParameterID());
    }

    mutable std::vector<std::pair<juce::String, juce::Point<int>>> shown;
};
} // namespace

TEST (Interaction, RightClickOpensTheHostsMenu)
{
    ModulationProcessor processor;
    OpenEditor open (processor);
    FakeHost host;
    open.editor->setHostContext (&host);
    HostLog log (processor);

    // The menu of the control's parameter, at the click in the host's editor's coordinates.
    for (const char* name : { "depth", "mode", "sync", "bypass" })
    {
        auto& component = open[name];
        const auto centre = component.getLocalBounds().getCentre();
        component.mouseDown (mouseEventAt (component, centre.toFloat(), kRight));
        component.mouseUp (mouseEventAt (component, centre.toFloat(), kRight));
        ASSERT_EQ (host.shown.size(), 1u) << name;
        EXPECT_EQ (host.shown[0].first, name);
        EXPECT_EQ (host.shown[0].second, open.editor->getLocalPoint (&component, centre));
        host.shown.clear();
    }

    // At 75 % the position is scaled like the picture.
    open.scaled().getScaleButton().onClick();
    open.scaled().getScaleButton().onClick();
    auto& depth = open["depth"];
    depth.mouseDown (mouseEventAt (depth, { 10.0f, 21.0f }, kRight));
    const auto inPanel = depth.getPosition() + juce::Point<int> (10, 21);
    ASSERT_EQ (host.shown.size(), 1u);
    EXPECT_EQ (host.shown[0].second,
               juce::Point<float> ((float) inPanel.x * 0.75f, (float) (inPanel.y + 190) * 0.75f + 26.0f).roundToInt());

    // Without a host menu a right click does nothing at all: no drag, no click, no list.
    open.editor->setHostContext (nullptr);
    for (const char* name : { "depth", "sync", "mode" })
    {
        auto& component = open[name];
        component.mouseDown (mouseEventAt (component, { 20.0f, 20.0f }, kRight));
        component.mouseDrag (mouseEventAt (component, { 20.0f, -80.0f }, kRight));
        component.mouseUp (mouseEventAt (component, { 20.0f, -80.0f }, kRight));
    }
    EXPECT_FALSE (dynamic_cast<juce::ComboBox&> (open["mode"]).isPopupActive());
    EXPECT_EQ (log.events, Events {});
    EXPECT_EQ (snapshot (processor), snapshot (ModulationProcessor()));
}
