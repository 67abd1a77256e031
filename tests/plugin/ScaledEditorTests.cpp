/*
 * Checks an editor window that shows an inner plug-in editor at 100, 85 or 75 % under a strip 26
 * pixels high, and that keeps the percentage as text in a small file. The outer width is the inner
 * width times the factor; the outer height is 26 plus the inner height times the factor, so 780 x
 * 624 inside becomes 663 x 556 at 85 %. The file is read when an editor opens and written when its
 * factor changes, so most tests seed or inspect a file in their own scratch folder, while the last
 * two use the path from uiScaleFile.
 */
#include "Processor.h"

#include "tess/ScaledEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>

// The function through which JUCE's plug-in wrappers obtain the processor; the last test calls it
// to take the same route as a host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// A scratch folder per test, removed afterwards.
struct Scratch
{
    // Creates only the outer folder. The "Tessavane" folder inside it is left to the test or to
    // the editor, so tests that seed the file create its parent first.
    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }

    // Must stay declared before file: members are initialised in declaration order, and file is
    // built from folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tess-scale", "");
    juce::File file = folder.getChildFile ("Tessavane").getChildFile ("window-size.txt");
};

std::unique_ptr<tess::ScaledEditor> scaledEditor (ModulationProcessor& processor, const juce::File& file)
{
    // ModulationProcessor's own createEditor gives the plain 780 x 624 editor, which is wrapped
    // here with the test's file in place of the user's.
    return std::make_unique<tess::ScaledEditor> (processor, processor.createEditor(), file);
}
} // namespace

TEST (ScaledEditor, ReadsTheFactorFromTheFile)
{
    // The number is read up to the first character that is no digit, so "85.5" counts as 85, while
    // "80" is a number but none of the three factors and falls back to 100 %. A leading blank,
    // plus sign, zero or UTF-8 byte-order mark is accepted. The literals are split after a hex
    // escape because the escape would otherwise take in the digits that follow it.
    const std::pair<const char*, float> contents[] {
        { "85", 0.85f },  { "85\n", 0.85f }, { " 85 ", 0.85f }, { "85.5", 0.85f }, { "085", 0.85f },
        { "75", 0.75f },  { "+75", 0.75f },  { "80", 1.0f },    { "100", 1.0f },   { "", 1.0f },
        { "big", 1.0f },  { "-85", 1.0f },   { "99999999999999999999", 1.0f },
        // Bytes as an editor may save them, and bytes that are no text.
        { "\xef\xbb\xbf" "75\r\n", 0.75f }, { "\t85", 0.85f }, { "\xe9" "85", 1.0f }, { "\xf0\x9f", 1.0f },
    };
    ModulationProcessor processor;
    for (const auto& [text, scale] : contents)
    {
        Scratch scratch;
        scratch.file.getParentDirectory().createDirectory();
        // Written as raw bytes, without the terminating zero, so that sequences that are not valid
        // UTF-8 reach the disk unchanged.
        ASSERT_TRUE (scratch.file.replaceWithData (text, std::strlen (text)));
        EXPECT_EQ (scaledEditor (processor, scratch.file)->getScale(), scale) << '"' << text << '"';
    }

    Scratch missing;
    EXPECT_EQ (scaledEditor (processor, missing.file)->getScale(), 1.0f);
}

TEST (ScaledEditor, ButtonCyclesTheFactorAndRemembersIt)
{
    Scratch scratch;
    ModulationProcessor processor;
    auto editor = scaledEditor (processor, scratch.file);
    auto& button = editor->getScaleButton();
    EXPECT_EQ (button.getButtonText(), "100%");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (730, 4, 44, 18));
    EXPECT_FALSE (scratch.file.exists()); // created only by the first press

    // The cycle runs 100, 85, 75 and back to 100. The heights are 26 + 624 x 0.85 = 556.4, taken
    // as 556, and 26 + 624 x 0.75 = 494.
    const std::tuple<const char*, int, int> steps[] { { "85", 663, 556 }, { "75", 585, 494 }, { "100", 780, 650 } };
    for (const auto& [text, width, height] : steps)
    {
        // Calling the handler directly runs it at once; triggerClick would post a message and need
        // a running message loop.
        button.onClick();
        EXPECT_EQ (scratch.file.loadFileAsString(), text);
        EXPECT_EQ (button.getButtonText(), juce::String (text) + "%");
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_EQ (editor->getHeight(), height);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (width - 50, 4, 44, 18));
        EXPECT_EQ (editor->getInner().getBounds(), juce::Rectangle<int> (0, 0, 780, 624)); // only the transform changes
    }

    // The next window opens at the remembered size.
    button.onClick();
    // The loop ended at 100 %, so the extra press stored 85. The first editor is still open here,
    // so the new one can only have got the factor from the file.
    EXPECT_EQ (scaledEditor (processor, scratch.file)->getBounds(), juce::Rectangle<int> (0, 0, 663, 556));
}

TEST (ScaledEditor, HostChosenFactorIsOneOfTheThreeAndRemembered)
{
    Scratch scratch;
    ModulationProcessor processor;
    auto editor = scaledEditor (processor, scratch.file);

    // The order matters: 0.75 differs from the opening factor, so the first step is a real change,
    // and 0.85 comes last because the loop below expects it to survive.
    const std::tuple<float, const char*, int, int> factors[] { { 0.75f, "75", 585, 494 }, { 1.0f, "100", 780, 650 }, { 0.85f, "85", 663, 556 } };
    for (const auto& [factor, text, width, height] : factors)
    {
        EXPECT_EQ (editor->sizeAt (factor), juce::Point<int> (width, height));
        editor->setScale (factor);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, width, height));
        EXPECT_EQ (editor->getScaleButton().getButtonText(), juce::String (text) + "%");
        EXPECT_EQ (scratch.file.loadFileAsString(), text);
    }

    // A factor outside the three leaves the current one in place rather than being rounded to a
    // neighbour: 0.8 lies between two valid ones. NaN compares unequal to everything, itself
    // included.
    for (const float other : { 0.5f, 0.8f, 2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        editor->setScale (other);
        EXPECT_EQ (editor->getScale(), 0.85f);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 663, 556));
    }
}

TEST (ScaledEditor, UnwritableFileIsIgnored)
{
    Scratch scratch;
    const auto blocker = scratch.folder.getChildFile ("Tessavane"); // a file where the folder should be
    // With a plain file holding the folder's name, the folder cannot be created and the save
    // fails, yet the press must still change the window.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    ModulationProcessor processor;
    auto editor = scaledEditor (processor, scratch.file);
    editor->getScaleButton().onClick();
    EXPECT_EQ (editor->getScale(), 0.85f);
    EXPECT_EQ (editor->getWidth(), 663);
    EXPECT_EQ (blocker.loadFileAsString(), "x");
    // The search is recursive, so a count of one means that the failed save left no temporary file
    // or folder behind.
    EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 1);
}

TEST (ScaledEditor, HostileWindowSizeFilesNeitherCrashNorBlock)
{
    ModulationProcessor processor;

    // A folder in place of the file: reads as 100 %, and a press leaves the folder alone.
    {
        Scratch scratch;
        // Also creates the missing parent folder, so no separate step is needed here.
        ASSERT_TRUE (scratch.file.createDirectory());
        auto editor = scaledEditor (processor, scratch.file);
        EXPECT_EQ (editor->getScale(), 1.0f);
        editor->getScaleButton().onClick();
        EXPECT_EQ (editor->getScale(), 0.85f);
        EXPECT_TRUE (scratch.file.isDirectory());
    }

    // A file far larger than any the editor writes, starting like a valid one.
    {
        Scratch scratch;
        scratch.file.getParentDirectory().createDirectory();
        // 5 << 20 is 5,242,880 spaces. A short "85" followed by blanks reads as 85 %, so getting
        // 100 % here shows that the size alone rules the file out.
        ASSERT_TRUE (scratch.file.replaceWithText ("85" + juce::String::repeatedString (" ", 5 << 20)));
        EXPECT_EQ (scaledEditor (processor, scratch.file)->getScale(), 1.0f);
    }

    // A named pipe in place of the file would block a plain read until someone writes to
    // it; opening the editor must not wait for that.
    {
        Scratch scratch;
        scratch.file.getParentDirectory().createDirectory();
        ASSERT_EQ (mkfifo (scratch.file.getFullPathName().toRawUTF8(), 0600), 0);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (scaledEditor (processor, scratch.file)->getScale(), 1.0f);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0); // only here to fail rather than hang
    }
}

TEST (ScaledEditor, MousePositionsMapToTheInnerEditor)
{
    for (const auto* factor : { "85", "75" })
    {
        SCOPED_TRACE (factor);
        Scratch scratch;
        scratch.file.getParentDirectory().createDirectory();
        scratch.file.replaceWithText (factor);
        ModulationProcessor processor;
        auto editor = scaledEditor (processor, scratch.file);
        // JUCE components start out invisible, and getComponentAt finds nothing in an invisible
        // one, so the hit test below depends on this call.
        editor->setVisible (true);
        const float scale = editor->getScale();
        auto& inner = editor->getInner();

        // The strip is not scaled, so its 26 pixels are added after the multiplication. At 85 %
        // the outer point (42.5, 111) must map to (50, 100) inside.
        const auto logical = inner.getLocalPoint (editor.get(), juce::Point<float> (50.0f * scale, 26.0f + 100.0f * scale));
        EXPECT_NEAR (logical.x, 50.0f, 1.0e-4f);
        EXPECT_NEAR (logical.y, 100.0f, 1.0e-4f);

        // The rate knob's centre, (450, 308) in the product editor, is hit where it is drawn.
        const auto drawnAt = editor->getLocalPoint (&inner, juce::Point<int> (450, 308));
        // getComponentAt returns the deepest component under the point, so the cast below also
        // fails if something else covers the knob. Rounding the position to whole pixels does no
        // harm, as the point is the centre of a knob 104 wide.
        auto* hit = editor->getComponentAt (drawnAt);
        ASSERT_NE (hit, nullptr);
        auto* slider = dynamic_cast<juce::Slider*> (hit);
        ASSERT_NE (slider, nullptr);
        // These bounds are relative to the slider's parent: their centre is (450, 118), so the
        // parent starts 190 below the top of the product editor.
        EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (398, 66, 104, 104));
    }
}

TEST (ScaledEditor, FollowsTheInnerEditorsSize)
{
    Scratch scratch;
    scratch.file.getParentDirectory().createDirectory();
    scratch.file.replaceWithText ("75");
    ModulationProcessor processor;
    auto editor = scaledEditor (processor, scratch.file);
    // Resizing the inner editor must resize the window around it: 800 x 0.75 = 600 and 26 + 700 x
    // 0.75 = 551. The inner position stays at zero because the shift below the strip is part of
    // the transform.
    editor->getInner().setSize (800, 700);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 551);
    EXPECT_EQ (editor->getInner().getPosition(), juce::Point<int> (0, 0));
}

#if JUCE_LINUX || JUCE_BSD
TEST (ScaledEditor, WindowSizeFileLocation)
{
    const auto* saved = std::getenv ("XDG_CONFIG_HOME");
    // Copied into a string of its own, since the pointer from getenv may no longer be valid after
    // the setenv calls below.
    const juce::String restore = saved != nullptr ? saved : "";
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The last argument of 1 replaces a value that is already set. Each call of uiScaleFile has to
    // look at the variable afresh for the three cases to differ.
    setenv ("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ (tess::uiScaleFile().getFullPathName(), "/somewhere/config/Tessavane/window-size.txt");
    setenv ("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored
    EXPECT_EQ (tess::uiScaleFile(), home.getChildFile (".config/Tessavane/window-size.txt"));
    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (tess::uiScaleFile(), home.getChildFile (".config/Tessavane/window-size.txt"));
    EXPECT_FALSE (tess::uiScaleFile().getParentDirectory().exists()); // naming the file creates nothing

    setenv ("XDG_CONFIG_HOME", restore.toRawUTF8(), 1);
}
#endif

TEST (ScaledEditor, HostEditorUsesTheUsersFile)
{
    // The test run points the user's folders at a scratch folder (see Main.cpp).
    const auto file = tess::uiScaleFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("75"));

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // Declared after the processor so that it is destroyed first; a JUCE editor must not outlive
    // its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 585, 494));
    // The file is shared by the whole test run, so leaving it would make later editors that read
    // it open at 75 %.
    file.deleteFile();
}
