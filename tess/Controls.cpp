/*
 * Builds the editor's controls and ties each one to its parameter in both directions. buildControl
 * picks a knob, combo box or button from the parameter's type and the entry's mark, and stores the
 * widget with its attachment in the given Editor::Control. Input on a widget goes through its
 * attachment to the parameter, and a parameter change comes back through the attachment to the
 * widget. Companion lambdas capture the Control by reference, so it must stay at its address while
 * its widgets live. The widget classes add keys, wheel, fine drag and accessibility to JUCE's own.
 */
#include "Controls.h"

#include "FocusRing.h"
#include "Palette.h"

#include <cmath>
#include <utility>

namespace tess
{
namespace
{
const juce::Colour kCycleOrange { 0xffff9f43u }; // the last state of an Off/A/B cycle
const juce::Colour kFaderTrack { 0xff3a3f4du };
const juce::Colour kOffCompanion { 0xff3a4050u }; // a companion whose "on" means "off"

constexpr int kTextBoxWidth = 76;
constexpr int kTextBoxHeight = 18;

int nearestChoice (float value, int numChoices)
{
    return juce::jlimit (0, numChoices - 1, static_cast<int> (std::nearbyint (value)));
}

// Callers run on value changes that often leave the caption as it is: a companion's fixed caption,
// for instance, stays up while its knob is automated.
void setTextIfChanged (juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
        button.setButtonText (text); // repaints
}

// Shift, or Ctrl (Cmd on macOS): the keys with which JUCE's sliders would switch to
// their velocity mode, which the knobs replace by a fine drag.
bool isFineDrag (const juce::ModifierKeys& mods) { return mods.isShiftDown() || mods.isCommandDown(); }

} // namespace

void controlFocusChanged (juce::Component& control, bool hasFocus, juce::Component::FocusChangeType cause)
{
    FocusRing::controlFocusChanged (control, hasFocus, cause);
}

// Returns true only if a menu was shown, so that the caller can tell whether the click was used.
bool showHostMenu (const juce::MouseEvent& event, juce::AudioProcessorParameter& parameter)
{
    // Hosts give their context to the editor they created, which may wrap the one that
    // holds the control: look outwards, and place the menu in that editor's coordinates.
    for (auto* component = event.eventComponent; component != nullptr; component = component->getParentComponent())
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (component))
        {
            // An editor without a host context does not end the search; the loop goes on to the
            // components around it.
            if (auto* context = editor->getHostContext())
            {
                if (auto menu = context->getContextMenuForParameter (&parameter))
                {
                    // The event's position is relative to the component that was clicked, hence
                    // the conversion to the editor's coordinates.
                    menu->showNativeMenu (editor->getLocalPoint (event.eventComponent, event.position).roundToInt());
                    return true;
                }
                // The nearest context decides: once one is found without a menu for this
                // parameter, no outer editor is asked.
                return false;
            }
        }
    }
    return false;
}

//==============================================================================
namespace
{
class KnobHandler final : public juce::AccessibilityHandler
{
public:
    // The base class is constructed before the member knob is bound, so the value interface gets
    // the constructor's argument instead of the member.
    explicit KnobHandler (Knob& knobToWrap)
        : AccessibilityHandler (knobToWrap, juce::AccessibilityRole::slider, {},
                                Interfaces { std::unique_ptr<juce::AccessibilityValueInterface> (new Value (knobToWrap)) }),
          knob (knobToWrap)
    {
    }

    juce::String getHelp() const override { return knob.getTooltip(); }

private:
    // As JUCE's own slider handler, but the value is read with its unit.
    struct Value final : public juce::AccessibilityValueInterface
    {
        explicit Value (Knob& k) : knob (k) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return knob.getValue(); }

        // The scoped notification brackets the change with a drag start and end, which the
        // slider's attachment passes to the host as one gesture. The synchronous update means the
        // parameter has its new value before this returns.
        void setValue (double newValue) override
        {
            const juce::Slider::ScopedDragNotification gesture (knob);
            knob.setValue (newValue, juce::sendNotificationSync);
        }

        juce::String getCurrentValueAsString() const override { return knob.getValueText(); }
        void setValueAsString (const juce::String& text) override { setValue (knob.getValueFromText (text)); }

        AccessibleValueRange getRange() const override
        {
            // A continuous knob has an interval of 0, which would be useless as a step, so it
            // offers kKeyStep of the whole range instead. Unlike moveBy, this is a share of the
            // value range and not of the travel, so the two differ on a skewed knob.
            const auto interval = knob.getInterval();
            return { { knob.getMinimum(), knob.getMaximum() },
                     interval > 0.0 ? interval : (knob.getMaximum() - knob.getMinimum()) * Knob::kKeyStep };
        }

        Knob& knob;
    };

    Knob& knob;
};
} // namespace

Knob::Knob (SliderStyle style, juce::RangedAudioParameter& parameterToShow)
    : ParameterControl (&parameterToShow, style, juce::Slider::TextBoxBelow)
{
    // JUCE's sliders decline the keyboard focus by default, and keyPressed is reached only with
    // it.
    setWantsKeyboardFocus (true);
    // Tab stops at the knob and passes over its text box, which a double click edits.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // Ctrl and Cmd make a fine drag (mouseDrag) rather than switch to the velocity mode.
    setVelocityModeParameters (1.0, 1, 0.0, false);
}

// The slider holds the value in the parameter's own units, while getText expects it normalised,
// hence the conversion. The length 0 asks for unshortened text. A text of "440" with the label
// "Hz" reads "440 Hz"; without a label there is no trailing space.
juce::String Knob::getValueText() const
{
    const auto text = parameter->getText (parameter->convertTo0to1 ((float) getValue()), 0);
    const auto unit = parameter->getLabel();
    return unit.isEmpty() ? text : text + " " + unit;
}

// Returns false for keys it does not use, so that they travel on to the parent. The arrows are
// compared by key code alone, which lets Shift through for the fine step. The other keys are
// compared as a KeyPress, which matches only without modifiers, so Shift with Page Up is not
// taken. Home and End ask for the whole travel, and moveBy stops at the limit.
bool Knob::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false; // the host's shortcuts
    const bool fine = mods.isShiftDown();
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        moveBy (fine ? kFineKeyStep : kKeyStep);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        moveBy (fine ? -kFineKeyStep : -kKeyStep);
    else if (key == juce::KeyPress::pageUpKey)
        moveBy (kPageStep);
    else if (key == juce::KeyPress::pageDownKey)
        moveBy (-kPageStep);
    else if (key == juce::KeyPress::homeKey)
        moveBy (-1.0);
    else if (key == juce::KeyPress::endKey)
        moveBy (1.0);
    else
        return false;
    return true;
}

void Knob::moveBy (double proportion)
{
    // Steps are proportions of the travel, so a skewed range steps evenly along the arc;
    // a step smaller than the parameter's own (a coarse parameter) takes one of those.
    const double value = getValue();
    // The sum is limited before it is converted back, as 0.95 plus a step of 0.1 would otherwise
    // lie beyond the end of the travel.
    double target = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (value) + proportion));
    const double interval = getInterval();
    // With an interval of 1 and a value of 3, a target of 3.2 would snap back to 3 and the key
    // would seem dead; it becomes 4 instead.
    if (interval > 0.0 && std::abs (target - value) < interval)
        target = value + (proportion > 0.0 ? interval : -interval);
    // The interval may have led past the end: at a maximum of 10 the target becomes 11, is cut
    // back to 10 and equals the value, so the method returns without sending the host an empty
    // gesture.
    target = juce::jlimit (getMinimum(), getMaximum(), target);
    if (juce::exactlyEqual (target, value))
        return;

    const ScopedDragNotification gesture (*this);
    setValue (target, juce::sendNotificationSync);
}

// Must come before dragged and released: both pointers start at the press, and positions left from
// the previous drag would make the value jump at the first movement.
void Knob::pressed (const juce::MouseEvent& event)
{
    lastPointer = scaledPointer = event.position;
    juce::Slider::mouseDown (event);
}

void Knob::dragged (const juce::MouseEvent& event)
{
    // The slider follows a pointer of its own that moves by a tenth of the real movement
    // while the fine keys are held. It adds up the movements, so pressing or releasing a
    // key in the middle of a drag changes the pace and never makes the value jump.
    scaledPointer += (event.position - lastPointer) * (isFineDrag (event.mods) ? kFineDrag : 1.0f);
    // Stays the real position, so that the next difference is real movement too. If the fine pace
    // is a tenth, 10 pixels at full pace and then 20 fine ones put scaledPointer 12 pixels from
    // the press and lastPointer 30.
    lastPointer = event.position;
    juce::Slider::mouseDrag (event.withNewPosition (scaledPointer));
}

// The slider has only seen the scaled pointer, so the release is reported there too; after a fine
// drag the real position can be far from it.
void Knob::released (const juce::MouseEvent& event)
{
    juce::Slider::mouseUp (event.withNewPosition (scaledPointer));
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    return std::make_unique<KnobHandler> (*this);
}

//==============================================================================
ChoiceBox::ChoiceBox (juce::RangedAudioParameter& parameterToShow) : ParameterControl (&parameterToShow) {}

// Space is passed on as Return, the key with which JUCE's combo box opens its list. Up and Left
// choose the previous entry, Down and Right the next. Comparing with a bare key code fails while a
// modifier is held, so such combinations go on to the parent.
bool ChoiceBox::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
        return juce::ComboBox::keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); // opens the list

    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
        step (-1);
    else if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
        step (1);
    else
        return false;
    return true;
}

void ChoiceBox::step (int delta)
{
    // JUCE's own stepping tells the attachment later, from the message loop; this one
    // sets the parameter at once, as one complete gesture.
    const int count = getNumItems();
    // An empty list would give jlimit an upper limit of -1, below its lower one.
    if (count == 0)
        return;
    // The ends do not wrap: in a list of five, a step of 1 from index 4 stays at 4 and sends
    // nothing. With nothing selected the index is -1, and a step in either direction selects the
    // first entry.
    const int index = juce::jlimit (0, count - 1, getSelectedItemIndex() + delta);
    if (index != getSelectedItemIndex())
        setSelectedItemIndex (index, juce::sendNotificationSync);
}

void ChoiceBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The text inside the box passes its wheel events up here and also reports them as
    // its listener; take each one once, as the box's own.
    if (event.eventComponent != this || isPopupActive())
        return;

    // The axis that moved further counts. Horizontal movement is negated, so a positive deltaX
    // goes down the list, and isReversed flips the sign for systems that scroll the other way.
    const float delta = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                        * (wheel.isReversed ? -1.0f : 1.0f);
    // The product is negative only when the signs differ, so the travel gathered one way need not
    // be undone before the list moves the other way.
    if (delta * wheelTravel < 0.0f)
        wheelTravel = 0.0f; // turned back
    wheelTravel += delta;
    // Trackpads send many small deltas, which are gathered until they amount to a step: events of
    // 0.4 times kWheelStep step on the third one. The remainder is dropped, so even a large delta
    // moves by one entry only.
    if (std::abs (wheelTravel) >= kWheelStep)
    {
        step (wheelTravel > 0.0f ? -1 : 1);
        wheelTravel = 0.0f;
    }
}

//==============================================================================
namespace
{
class ButtonHandler final : public juce::AccessibilityHandler
{
public:
    // The role, actions and interfaces are settled here once, through static functions that take
    // the argument, because the member button is not bound until the base class has been built.
    explicit ButtonHandler (ControlButton& buttonToWrap)
        : AccessibilityHandler (buttonToWrap,
                                buttonToWrap.isToggle() ? juce::AccessibilityRole::toggleButton
                                                        : juce::AccessibilityRole::button,
                                actionsFor (buttonToWrap), interfacesFor (buttonToWrap)),
          button (buttonToWrap)
    {
    }

    // Only a toggle reports itself as checkable and checked. A three-state cycle is lit in more
    // than one state, so its lit look is left out here and its entry is read through the value
    // interface.
    juce::AccessibleState getCurrentState() const override
    {
        auto state = AccessibilityHandler::getCurrentState();
        if (button.isToggle())
        {
            state = state.withCheckable();
            if (button.getToggleState())
                state = state.withChecked();
        }
        return state;
    }

    // A title set on the button wins over its caption; where none is set, the caption serves as
    // the name and changes with the button's text.
    juce::String getTitle() const override
    {
        const auto title = button.getTitle();
        return title.isNotEmpty() ? title : button.getButtonText();
    }

    juce::String getHelp() const override { return button.getTooltip(); }

private:
    // Read-only, as the value is changed by the press action; setValueAsString is required by the
    // interface and does nothing.
    struct Value final : public juce::AccessibilityTextValueInterface
    {
        explicit Value (ControlButton& b) : button (b) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return button.valueText ? button.valueText() : juce::String(); }
        void setValueAsString (const juce::String&) override {}

        ControlButton& button;
    };

    // Both actions do the same click, so a toggle answers whichever of the two an accessibility
    // client sends. The captured reference holds because the handler belongs to the button's
    // component.
    static juce::AccessibilityActions actionsFor (ControlButton& button)
    {
        auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                               [&button] { button.triggerClick(); });
        if (button.isToggle())
            actions.addAction (juce::AccessibilityActionType::toggle, [&button] { button.triggerClick(); });
        return actions;
    }

    // valueText is examined only when the handler is created, so it has to be assigned before
    // that; the builders below set it before the button is added to its owner. The text itself is
    // fetched anew at each reading.
    static Interfaces interfacesFor (ControlButton& button)
    {
        if (! button.valueText)
            return {};
        return Interfaces { std::unique_ptr<juce::AccessibilityValueInterface> (new Value (button)) };
    }

    ControlButton& button;
};
} // namespace

ControlButton::ControlButton (juce::RangedAudioParameter* parameterToShow, bool isToggle, const juce::String& caption)
    : ParameterControl (parameterToShow, caption), toggle (isToggle)
{
}

bool ControlButton::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
    {
        // At once rather than through the message loop, as JUCE's Return would: the
        // click only sets a parameter, and the button follows it through its attachment.
        if (isEnabled() && onClick)
            onClick();
        // Taken even if the button is disabled or has no action, so that the key does not reach
        // the parent.
        return true;
    }
    return false;
}

std::unique_ptr<juce::AccessibilityHandler> ControlButton::createAccessibilityHandler()
{
    return std::make_unique<ButtonHandler> (*this);
}

//==============================================================================
namespace
{
juce::String valueTextOf (const juce::RangedAudioParameter& parameter) { return parameter.getCurrentValueAsText(); }

// Makes the button for a parameter of two choices, or of three if cycle is set. With inverted, a
// two-state button is lit on its first choice rather than its second; a cycle ignores that flag.
void addChoiceButton (juce::Component& owner, Editor::Control& control, juce::AudioParameterChoice& parameter,
                      bool inverted, bool cycle)
{
    juce::RangedAudioParameter& ranged = parameter; // getValue() is public only on the base
    auto owned = std::make_unique<ControlButton> (&parameter, ! cycle);
    owned->valueText = [&ranged] { return valueTextOf (ranged); };
    control.button = std::move (owned);
    owner.addAndMakeVisible (*control.button);
    // The lambdas below hold plain pointers to the button and its attachment, which use each other
    // and are both owned by control, so neither may be replaced on its own.
    auto* button = control.button.get();
    const auto choices = parameter.choices;

    if (cycle)
    {
        // With an "Off" entry the button steps Off -> third -> second -> Off and is unlit
        // on "Off"; otherwise it steps through the three entries in order.
        const bool hasOff = choices.contains ("Off");
        control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (
            parameter,
            [button, choices, hasOff] (float value)
            {
                // The attachment delivers the plain value, here 0, 1 or 2, and not the normalised
                // one.
                const int index = nearestChoice (value, 3);
                button->setColour (juce::TextButton::buttonOnColourId, index == 2 && hasOff ? kCycleOrange : kCyan);
                button->setButtonText (choices[index]);
                // Without an "Off" entry this holds for all three choices, so such a button stays
                // lit.
                button->setToggleState (choices[index] != "Off", juce::dontSendNotification);
                button->repaint();
            },
            nullptr);

        auto* attachment = control.buttonAttachment.get();
        button->onClick = [attachment, &ranged, hasOff]
        {
            // Both tables are indexed by the present entry and give the next one. The first turns
            // 0 into 2, 2 into 1 and 1 into 0, which relies on "Off" being entry 0.
            static constexpr int kNextWithOff[] { 2, 0, 1 };
            static constexpr int kNextInOrder[] { 1, 2, 0 };
            // Starts from the parameter and not from the button's look, so a click after
            // automation continues from the current entry. getValue is normalised: 0.5 of three
            // choices converts to index 1.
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
                // With inverted set, value 0 gives false != true, which is lit, and value 1 gives
                // true != true, which is unlit.
                button->setToggleState (second != inverted, juce::dontSendNotification);
            },
            nullptr);

        auto* attachment = control.buttonAttachment.get();
        // Two choices span the range 0 to 1, so the normalised and plain values coincide and no
        // conversion is needed in either direction.
        button->onClick = [attachment, &ranged]
        { attachment->setValueAsCompleteGesture (ranged.getValue() > 0.5f ? 0.0f : 1.0f); };
    }

    // Creating the attachment does not run its callback; this call gives the button its first
    // caption and lit state.
    control.buttonAttachment->sendInitialUpdate();
}

void addSlider (juce::Component& owner, juce::AudioProcessorValueTreeState& apvts, Editor::Control& control,
                juce::RangedAudioParameter& parameter, bool fader)
{
    control.slider = std::make_unique<Knob> (fader ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag,
                                             parameter);
    if (fader)
    {
        control.slider->setColour (juce::Slider::trackColourId, kCyan);
        control.slider->setColour (juce::Slider::backgroundColourId, kFaderTrack);
        control.slider->setColour (juce::Slider::thumbColourId, kCream);
    }
    control.slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, kTextBoxWidth, kTextBoxHeight);
    owner.addAndMakeVisible (*control.slider);
    // The attachment also gives the knob the parameter's range, interval, text conversion and
    // current value. Key steps, the accessible range and a companion's caption depend on these, so
    // nothing may use them before this point.
    control.sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        apvts, parameter.getParameterID(), *control.slider);
}

// Needs control.slider with its attachment in place, since the caption is taken from the slider's
// value. The companion is treated as a two-state parameter: above 0.5 it is on, and a click sends
// 0 or 1.
void addCompanion (juce::Component& owner, Editor::Control& control, juce::RangedAudioParameter& companion)
{
    control.companion = &companion;
    control.hasCompanion = true;
    auto owned = std::make_unique<ControlButton> (&companion, true);
    owned->valueText = [&companion] { return valueTextOf (companion); };
    control.button = std::move (owned);
    control.button->setColour (juce::TextButton::buttonOnColourId, kBlue);
    control.button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    owner.addAndMakeVisible (*control.button);

    juce::String onCaption = "BYPASS";
    // A choice parameter names its own "on" state: the choices "On" and "Off" give the caption
    // "OFF". Any other type, or a single choice, keeps "BYPASS".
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
        // Runs both when the companion changes and when the knob moves, so it reads both from
        // their sources and takes no value as an argument.
        const bool on = control.companion->getValue() > 0.5f;
        control.slider->setInterceptsMouseClicks (! on, ! on);
        setTextIfChanged (*control.button,
                          on ? onCaption : control.slider->getTextFromValue (control.slider->getValue()));
        control.button->setToggleState (on, juce::dontSendNotification);
        control.slider->setAlpha (on ? 0.35f : 1.0f);
    };

    control.buttonAttachment = std::make_unique<juce::ParameterAttachment> (companion, [refresh] (float) { refresh(); },
                                                                            nullptr);
    // Keeps the number on the button in step with the knob, whose own text box is hidden when it
    // has a companion.
    control.slider->onValueChange = refresh;
    control.button->onClick = [&control]
    { control.buttonAttachment->setValueAsCompleteGesture (control.companion->getValue() > 0.5f ? 0.0f : 1.0f); };
    // Sets the first state directly, as neither the attachment nor onValueChange has called it
    // yet.
    refresh();
}
} // namespace

// entry.id, and companionId if it is not empty, must name parameters of apvts, as getParameter
// returns null for an unknown id. The control is expected to be empty and is filled with one kind
// of widget.
void buildControl (juce::Component& owner, juce::AudioProcessorValueTreeState& apvts, Editor::Control& control,
                   const ControlEntry& entry)
{
    auto& parameter = *apvts.getParameter (entry.id);
    control.label.setText (parameter.getName (64), juce::dontSendNotification);
    control.label.setJustificationType (juce::Justification::centred);
    control.label.setFont (juce::FontOptions (13.0f));
    control.label.setAccessible (false); // the control itself carries the name
    owner.addAndMakeVisible (control.label);

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        // Two-state switches and "~" three-state cycles are buttons; every other choice,
        // or any with the "=" mark, is a combo box.
        const int numChoices = choice->choices.size();
        // So three choices make a cycle with "~" and a combo box without it, while two make a
        // button unless the mark is "=".
        const bool cycle = numChoices == 3 && entry.mark == '~';
        if (entry.mark == '=' || ! (numChoices == 2 || cycle))
        {
            control.combo = std::make_unique<ChoiceBox> (parameter);
            // Item ids start at 1 because a combo box uses 0 for "nothing selected". The items
            // must be in place before the attachment is made, as it selects the current one at
            // once, by its position in the list.
            control.combo->addItemList (choice->getAllValueStrings(), 1);
            owner.addAndMakeVisible (*control.combo);
            control.comboAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                apvts, parameter.getParameterID(), *control.combo);
        }
        else
        {
            // The "~" mark has two meanings: with two choices it inverts the lit state, with three
            // it asks for the cycle.
            addChoiceButton (owner, control, *choice, entry.mark == '~', cycle);
        }
        // Choice parameters end here, so the "|" and "?" marks and a companion take effect on
        // sliders only.
        return;
    }

    addSlider (owner, apvts, control, parameter, entry.mark == '|');
    const bool hasCompanion = entry.companionId.isNotEmpty();
    if (hasCompanion)
        control.slider->setTextBoxStyle (juce::Slider::NoTextBox, false, kTextBoxWidth, kTextBoxHeight); // the companion shows the value

    if (entry.mark == '?')
    {
        control.dormant = true;
        control.slider->setAlpha (0.38f);
        control.label.setAlpha (0.55f);
        control.slider->setInterceptsMouseClicks (false, false);
    }
    // Comes after addSlider, because the companion's refresh reads and changes the slider.
    if (hasCompanion)
        addCompanion (owner, control, *apvts.getParameter (entry.companionId));
}

// Makes a button that belongs to no parameter and sets the listed ones to their defaults; their
// widgets follow through their own attachments.
void buildResetButton (juce::Component& owner, juce::AudioProcessorValueTreeState& apvts, Editor::Control& control,
                       const ControlEntry& entry)
{
    control.button = std::make_unique<ControlButton> (nullptr, false, entry.text);
    owner.addAndMakeVisible (*control.button);

    // The ids are copied into the lambda, so the entry need not outlive this call; apvts is held
    // by reference and must outlive the button.
    control.button->onClick = [&apvts, ids = entry.resetIds]
    {
        for (const auto& id : ids)
        {
            // Blanks around an id are tolerated, and an id that names no parameter is skipped
            // without stopping the rest.
            if (auto* parameter = apvts.getParameter (id.trim()))
            {
                // Each parameter gets a gesture of its own, so the host sees separate complete
                // changes. The default value is already normalised, as setValueNotifyingHost
                // expects.
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
                parameter->endChangeGesture();
            }
        }
    };
}

// The caller owns the button and the attachment through the two pointers it passes in. The lambdas
// hold the objects and not those pointers, and each uses the other's object, so both must be kept
// or released together. The caption stays "BYPASS"; only the lit state follows the parameter.
void buildPowerButton (juce::Component& owner, juce::RangedAudioParameter& parameter,
                       std::unique_ptr<juce::TextButton>& powerButton,
                       std::unique_ptr<juce::ParameterAttachment>& powerAttachment)
{
    auto owned = std::make_unique<ControlButton> (&parameter, true, "BYPASS");
    owned->valueText = [&parameter] { return valueTextOf (parameter); };
    powerButton = std::move (owned);
    powerButton->getProperties().set ("tessFlat", true);
    powerButton->getProperties().set ("tessPower", true);
    powerButton->setColour (juce::TextButton::buttonOnColourId, kBlue);
    powerButton->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    owner.addAndMakeVisible (*powerButton);

    auto* button = powerButton.get();
    powerAttachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [button] (float value) { button->setToggleState (value > 0.5f, juce::dontSendNotification); },
        nullptr);
    auto* attachment = powerAttachment.get();
    button->onClick = [attachment, &parameter]
    { attachment->setValueAsCompleteGesture (parameter.getValue() > 0.5f ? 0.0f : 1.0f); };
    // Lights the button for the parameter's present value, since the callback has not run before
    // this.
    powerAttachment->sendInitialUpdate();
}
} // namespace tess
