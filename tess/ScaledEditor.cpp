#include "ScaledEditor.h"

#include "Palette.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace tess
{
namespace
{
// The leading decimal integer of the file's text, as the C library's atoi reads it
// (optional sign, then digits; 0 without digits), but saturating instead of overflowing,
// after any ASCII whitespace and a UTF-8 byte-order mark. The bytes are read as they are:
// the file only ever holds a number, so no text decoding is needed, and none of its bytes
// reach a text decoder or parser.
int leadingInteger (std::string_view text)
{
    if (text.substr (0, 3) == "\xef\xbb\xbf")
        text.remove_prefix (3);
    while (! text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix (1);

    bool negative = false;
    if (! text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix (1);
    }
    long long value = 0;
    for (; ! text.empty() && text.front() >= '0' && text.front() <= '9'; text.remove_prefix (1))
        value = std::min (value * 10 + (text.front() - '0'), (long long) std::numeric_limits<int>::max() + 1);

    return (int) std::clamp (negative ? -value : value, (long long) std::numeric_limits<int>::min(),
                             (long long) std::numeric_limits<int>::max());
}

// The bytes of the window-size file, read without ever blocking the message thread: only
// a regular file is opened (a named pipe in its place would wait for a writer), and one
// larger than a few kilobytes is not the file this editor writes, so it reads as empty.
std::string readSizeFile (const juce::File& file)
{
    constexpr juce::int64 kLargestSensibleFile = 4096;
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());
    if (! std::filesystem::is_regular_file (path, error) || file.getSize() > kLargestSensibleFile)
        return {};
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    std::string bytes (static_cast<size_t> (kLargestSensibleFile), '\0');
    bytes.resize (static_cast<size_t> (std::max (0, in.read (bytes.data(), static_cast<int> (bytes.size())))));
    return bytes;
}

float readScale (const juce::File& file)
{
    // A missing or unreadable file reads as empty text, and so as 100 %.
    switch (leadingInteger (readSizeFile (file)))
    {
        case 85:
            return 0.85f;
        case 75:
            return 0.75f;
        default:
            return 1.0f;
    }
}

// Replaces the file in one step: the text goes into a temporary file beside it, which
// is then renamed over the target. A failed write leaves the old file as it was.
void writeAtomically (const juce::File& target, const juce::String& text)
{
    // Something else in the file's place (a folder, say) is left as it is.
    if (! target.getParentDirectory().createDirectory() || (target.exists() && ! target.existsAsFile()))
        return;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.writeText (text, false, false, nullptr))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.getFile().replaceFileIn (target);
}
} // namespace

juce::File uiScaleFile()
{
#if JUCE_MAC
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Application Support");
#elif JUCE_LINUX || JUCE_BSD
    // The XDG base directory rule: a relative XDG_CONFIG_HOME is ignored.
    const auto* configHome = std::getenv ("XDG_CONFIG_HOME");
    const auto folder = configHome != nullptr && juce::File::isAbsolutePath (configHome)
                            ? juce::File (configHome)
                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
#else
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
    return folder.getChildFile ("Tessavane").getChildFile ("window-size.txt");
}

ScaledEditor::ScaledEditor (juce::AudioProcessor& processorToEdit, juce::AudioProcessorEditor* innerEditor)
    : ScaledEditor (processorToEdit, innerEditor, uiScaleFile())
{
}

ScaledEditor::ScaledEditor (juce::AudioProcessor& processorToEdit, juce::AudioProcessorEditor* innerEditor, juce::File file)
    : AudioProcessorEditor (processorToEdit), inner (innerEditor), sizeFile (std::move (file))
{
    // The strip and whatever the inner editor leaves uncovered are filled in paint, so
    // the host need not paint behind the wrapper.
    setOpaque (true);
    addAndMakeVisible (*inner);

    scaleButton.setColour (juce::TextButton::buttonColourId, kPanel);
    scaleButton.setColour (juce::TextButton::textColourOffId, kCream.withAlpha ((juce::uint8) 0xb2));
    scaleButton.setTooltip ("Window size");
    scaleButton.setTitle ("Window size");
    scaleButton.valueText = [this] { return scaleButton.getButtonText(); };
    scaleButton.onClick = [this] { stepScale(); };
    addAndMakeVisible (scaleButton);

    scale = readScale (sizeFile);
    apply();
}

ScaledEditor::~ScaledEditor() = default;

void ScaledEditor::paint (juce::Graphics& g)
{
    // An opaque inner editor paints every pixel it covers whole, so the fill leaves those
    // out: its screen repaints many times a second, and each fill would be wasted. The
    // pixels along its edges that it covers only in part are filled.
    if (inner->isOpaque())
    {
        const auto covered = inner->getLocalBounds().toFloat().transformedBy (inner->getTransform());
        g.excludeClipRegion (covered.getLargestIntegerWithin());
    }
    g.fillAll (kBg);
    g.setColour (kCream.withAlpha ((juce::uint8) 0x0f));
    g.fillRect (0, kStripHeight - 1, getWidth(), 1);
}

void ScaledEditor::resized() { scaleButton.setBounds (getWidth() - 50, 4, 44, 18); }

void ScaledEditor::childBoundsChanged (juce::Component* child)
{
    // The inner editor resized itself: follow it.
    if (child == inner.get() && ! applying)
        apply();
}

void ScaledEditor::apply()
{
    const juce::ScopedValueSetter<bool> guard (applying, true);

    // The inner editor keeps its logical size; the transform scales its drawing and maps
    // mouse positions back. (JUCE asserts in debug builds whenever an editor carrying a
    // transform of its own moves; the host only ever scales this wrapper, so nothing is
    // lost.)
    inner->setTopLeftPosition (0, 0);
    inner->setTransform (juce::AffineTransform::scale (scale).translated (0.0f, (float) kStripHeight));

    const auto text = juce::String (juce::roundToInt (scale * 100.0f)) + "%";
    if (scaleButton.getButtonText() != text)
        scaleButton.setButtonText (text);

    const auto size = sizeAt (scale);
    setSize (size.x, size.y);
    scaleButton.toFront (false);
}

juce::Point<int> ScaledEditor::sizeAt (float factor) const
{
    return { juce::roundToInt ((float) inner->getWidth() * factor),
             juce::roundToInt ((float) inner->getHeight() * factor) + kStripHeight };
}

void ScaledEditor::stepScale()
{
    scale = scale > 0.9f ? 0.85f : (scale > 0.8f ? 0.75f : 1.0f);
    remember();
    apply();
}

void ScaledEditor::setScale (float newScale)
{
    if (std::find (kScales.begin(), kScales.end(), newScale) == kScales.end())
        return;
    scale = newScale;
    remember();
    apply();
}

void ScaledEditor::remember() { writeAtomically (sizeFile, juce::String (juce::roundToInt (scale * 100.0f))); }
} // namespace tess
