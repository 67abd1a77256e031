/*
 * Opens the product's editor on a live processor without a window and checks its layout, colours,
 * enabling rules and meter. The fixture finds the screen and the panel inside the editor and looks
 * up controls by parameter id. No message loop runs during a test, so timer ticks are made by
 * calling the panel's callback directly, and anything driven by the timer changes only then. The
 * processor is declared before the fixture in each test, so the editor is destroyed first.
 */
#include "EditorHelpers.h"
#include "ModEditor.h"
#include "PluginHelpers.h"
#include "ScreenModel.h"

#include "tess/ScaledEditor.h"

#include <gtest/gtest.h>

#include <stdexcept>

// JUCE's plug-in wrappers create the processor through this function, so the first test takes the
// same path as a host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// JUCE stores a component's alpha in 8 bits, so 0.3 * 255 = 76.5 is rounded to a whole step and
// reads back slightly off.
constexpr float kAlphaStep = 1.0f / 255.0f;

// The product editor of ModulationProcessor::createEditor(): the screen and the panel.
struct ProductEditor
{
    // The caller owns what createEditor() returns, and the processor does not register it as its
    // active editor. That is what lets a test open two at once.
    explicit ProductEditor (ModulationProcessor& processor) : editor (processor.createEditor()) {}

    tess::Editor& panel() const { return *panelOf (*editor); }
    juce::Component& screen() const { return *screenOf (*editor); }

    tess::Editor::Control& control (const juce::String& id) const
    {
        for (auto* c : panel().controls)
            if (c->paramID == id)
                return *c;
        // Throwing makes a misspelt id fail the test with a message, where a returned reference
        // could not say that nothing was found.
        throw std::runtime_error ("no control " + id.toStdString());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST (ProductEditor, HostReceivesTheScaledEditor)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* scaled = dynamic_cast<tess::ScaledEditor*> (editor.get());
    ASSERT_NE (scaled, nullptr);
    // The scaled editor is 26 px taller than the inner one, which sits at its top. The size is the
    // unscaled one, which relies on main() having moved the user's folders to a scratch place,
    // away from any remembered window size.
    EXPECT_EQ (scaled->getBounds(), juce::Rectangle<int> (0, 0, 780, 650));
    EXPECT_EQ (scaled->getInner().getBounds(), juce::Rectangle<int> (0, 0, 780, 624));
}

TEST (ProductEditor, PanelAndScreen)
{
    ModulationProcessor processor;
    ProductEditor product (processor);
    auto& panel = product.panel();

    EXPECT_EQ (product.editor->getBounds(), juce::Rectangle<int> (0, 0, 780, 624));
    EXPECT_EQ (product.screen().getBounds(), juce::Rectangle<int> (0, 0, 780, 190));
    // The panel starts where the screen ends, and 190 + 434 fills the height of 624.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 190, 780, 434));
    EXPECT_EQ (panel.getColumns(), 5);
    ASSERT_EQ (panel.controls.size(), 11);
    EXPECT_TRUE (panel.getSections().empty());
    EXPECT_TRUE (panel.getGroups().empty());
    EXPECT_TRUE (panel.meterFromBottom);

    const std::pair<const char*, juce::Rectangle<int>> places[] {
        { "mode", { 196, 105, 92, 26 } }, { "rate", { 398, 66, 104, 104 } }, { "sync", { 508, 104, 92, 28 } },
        { "out", { 190, 318, 104, 104 } },
    };
    for (const auto& [id, bounds] : places)
    {
        auto& control = product.control (id);
        // A control holds a slider, a combo box or a button; the casts give the three branches the
        // common type that the conditional needs. The bounds are relative to the panel, and combo
        // boxes and buttons sit 6 px inside their 104 px cell, as in 190 + 6 = 196.
        juce::Component* component = control.slider != nullptr ? (juce::Component*) control.slider.get()
                                     : control.combo != nullptr ? (juce::Component*) control.combo.get()
                                                                : (juce::Component*) control.button.get();
        EXPECT_EQ (component->getBounds(), bounds) << id;
    }
    EXPECT_EQ (product.control ("mode").label.getBounds(), juce::Rectangle<int> (190, 82, 104, 18));
    EXPECT_EQ (product.control ("rate").label.getBounds(), juce::Rectangle<int> (398, 48, 104, 18));
    EXPECT_EQ (product.control ("sync").label.getBounds(), juce::Rectangle<int> (502, 82, 104, 18));
    EXPECT_EQ (product.control ("sync").button->getButtonText(), "Free");
    EXPECT_FALSE (product.control ("sync").button->getToggleState());
    EXPECT_NE (product.control ("note").combo, nullptr);
    EXPECT_NE (product.control ("wave").combo, nullptr);

    EXPECT_EQ (panel.getPowerButton()->getBounds(), juce::Rectangle<int> (604, 11, 98, 24));
    EXPECT_EQ (panel.getMeterBounds(), juce::Rectangle<int> (734, 66, 22, 342));
    // The area extends the meter by 30 px at each side and 22 px above and below: 734 - 30 = 704,
    // 66 - 22 = 44. Its right edge, 786, passes the panel's 780, so users have to clip it.
    EXPECT_EQ (tess::Editor::meterRepaintArea (panel.getMeterBounds()), juce::Rectangle<int> (704, 44, 82, 386));

    // The stereo knob and its label in the product's violet; the others keep the cyan.
    auto& stereo = product.control ("stereo");
    EXPECT_EQ (stereo.slider->findColour (juce::Slider::rotarySliderFillColourId), screen::kViolet);
    EXPECT_EQ (stereo.label.findColour (juce::Label::textColourId), screen::kViolet);
    // With no colour of its own, the knob gets the look's cyan arc.
    EXPECT_FALSE (product.control ("depth").slider->isColourSpecified (juce::Slider::rotarySliderFillColourId));
}

TEST (ProductEditor, TwoOpeningsAreIndependent)
{
    ModulationProcessor processor;
    auto first = std::make_unique<ProductEditor> (processor);
    ProductEditor second (processor);
    ASSERT_NE (&first->panel(), &second.panel());
    EXPECT_EQ (second.editor->getBounds(), first->editor->getBounds());
    EXPECT_EQ (second.control ("stereo").slider->findColour (juce::Slider::rotarySliderFillColourId), screen::kViolet);

    // Closing one leaves the other attached to the parameters.
    first.reset();
    setParameter (processor, "depth", 80.0f);
    EXPECT_EQ (second.control ("depth").slider->getValue(), 80.0);
    // The synchronous notification runs the listeners before setValue() returns, so the processor
    // already holds the new value on the next line.
    second.control ("depth").slider->setValue (30.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.rawValue (params::depth), 30.0f);
}

TEST (ProductEditor, EnablingRulesAtTheFirstTick)
{
    struct Case
    {
        float sync;
        float mode;
        bool rate, feedback, stereo, mix;
    };
    const Case cases[] {
        { 0.0f, 0.0f, true, true, true, true },     // free chorus: everything usable
        { 1.0f, 3.0f, false, false, true, false },  // synced tremolo
        { 0.0f, 4.0f, true, false, false, false },  // auto-pan has no stereo width
        { 1.0f, 2.0f, false, true, true, true },    // synced phaser
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE (juce::String (test.sync) + " " + juce::String (test.mode));
        ModulationProcessor processor;
        // The parameters are set before the editor opens, so the first tick has to apply the rules
        // to the state it finds, not only to later changes.
        setParameter (processor, "sync", test.sync);
        setParameter (processor, "mode", test.mode);
        ProductEditor product (processor);
        product.panel().timerCallback();

        const std::pair<const char*, bool> expected[] {
            { "rate", test.rate }, { "feedback", test.feedback }, { "stereo", test.stereo }, { "mix", test.mix },
            { "depth", true },
        };
        for (const auto& [id, enabled] : expected)
        {
            auto& control = product.control (id);
            EXPECT_EQ (control.slider->isEnabled(), enabled) << id;
            EXPECT_NEAR (control.slider->getAlpha(), enabled ? 1.0f : 0.3f, kAlphaStep) << id;
            EXPECT_NEAR (control.label.getAlpha(), enabled ? 1.0f : 0.45f, kAlphaStep) << id;
        }
        EXPECT_TRUE (product.control ("note").combo->isEnabled()); // the note rule changes nothing on screen
    }

    // Switching sync takes effect at the next tick.
    ModulationProcessor processor;
    ProductEditor product (processor);
    product.panel().timerCallback();
    setParameter (processor, "sync", 1.0f);
    // The knob is still enabled here because the rules are applied by the timer, not by the
    // parameter change itself.
    EXPECT_TRUE (product.control ("rate").slider->isEnabled());
    product.panel().timerCallback();
    EXPECT_FALSE (product.control ("rate").slider->isEnabled());
}

TEST (ProductEditor, MeterShowsTheSixtyDecibelsBelowFullScale)
{
    ModulationProcessor processor;
    ProductEditor product (processor);
    // Rising values, so that each tick shows the source value itself.
    const std::pair<float, float> levels[] { { -100.0f, 0.0f }, { -60.0f, 0.0f }, { -12.0f, 48.0f }, { 3.0f, 63.0f } };
    // The level is the decibel value plus 60, held at zero from below: -12 gives 48 and -100 gives
    // 0. Above full scale it goes on, so 3 gives 63. The rows share one panel, so their order
    // matters.
    for (const auto& [db, level] : levels)
    {
        processor.outputLevelDb = db;
        product.panel().timerCallback();
        EXPECT_FLOAT_EQ (product.panel().getMeterLevel(), level) << db;
    }
}
