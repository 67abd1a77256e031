// The reader of saved state blocks on damaged and hostile input. Under the address
// sanitizer every block sits in a buffer of exactly its size, so a read past its end stops
// the test.

#include "PluginHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace
{
// Every parameter away from its default, so that a value a block sets, a default it
// gives, and a value it leaves alone can all be told apart.
void setAwayFromDefaults (ModulationProcessor& processor)
{
    // For depth, the tests below tell three outcomes apart: 12 was set by the block, 50 is the
    // default, and 77 means the block left it alone.
    setParameter (processor, "mode", 4.0f);
    setParameter (processor, "rate", 5.0f);
    setParameter (processor, "sync", 1.0f);
    setParameter (processor, "note", 2.0f);
    setParameter (processor, "depth", 77.0f);
    setParameter (processor, "feedback", -20.0f);
    setParameter (processor, "wave", 3.0f);
    setParameter (processor, "stereo", 10.0f);
    setParameter (processor, "tone", 30.0f);
    setParameter (processor, "mix", 90.0f);
    setParameter (processor, "out", -6.0f);
}

// Used for deep nesting and long digit runs. A count of zero gives an empty string.
std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

juce::MemoryBlock loadFile (const juce::File& file)
{
    juce::MemoryBlock block;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. After a failed load the caller goes on with whatever the block holds, and
    // the test is already marked as failed.
    EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
    return block;
}

// The state fuzzer's committed seeds.
juce::File stateCorpus() { return juce::File (TESS_TEST_DATA_DIR).getSiblingFile ("fuzz").getChildFile ("corpus").getChildFile ("state"); }
} // namespace

TEST (StateReader, MalformedTextIsRefusedOrRestoredByTheRules)
{
    // Each text in a state block; nothing means the block is refused and every parameter
    // keeps its value, a number is the depth the block sets.
    const std::string param = R"(<PARAM id="depth" value="12"/>)";
    // Kept apart from the end tag so that a case can put damage between them or leave one out. In
    // most refused cases a valid depth of 12 follows the damage, so a reader that skipped the bad
    // part and went on would change the depth and be caught.
    const std::string root = "<TessModulation>";
    const std::string end = "</TessModulation>";
    // One text, the label shown when it fails, and the outcome. An empty depth stands for a
    // refusal, so it also decides what parseState must return.
    struct Case
    {
        const char* what;
        std::string text;
        std::optional<float> depth;
    };
    // The root counts as a nesting level: kDeepest - 1 elements inside it reach the limit exactly,
    // and one more is refused. References are resolved before a value is used, so "&#x31;&#50;" is
    // "12", while "&#x31;2 dB" becomes "12 dB", which is no number and gives the default of 50.
    // The decimal 1114112 is 0x110000, the first value past the last character, and the
    // forty-digit reference would overflow an integer that simply accumulated its digits.
    const Case cases[] {
        // Taken: what the reader accepts, in every form it accepts it.
        { "single quotes", root + "<PARAM id='depth' value='12'/>" + end, 12.0f },
        { "entities and references", root + R"(<PARAM id="de&#112;th" value="&#x31;&#50;" note="&lt;&gt;&amp;&quot;&apos;"/>)" + end, 12.0f },
        { "declaration, comments and whitespace around everything",
          "<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes' ?>\n<!-- saved -->\r\n<TessModulation >\n\t<!-- - -->"
          "<PARAM\n id = \"depth\"\tvalue=\"12\" />\n</TessModulation >\n<!---->\n",
          12.0f },
        { "character data, unknown elements and a PARAM one level down",
          root + "text &amp; &#xe9; caf\xc3\xa9 ]] > <other a=\"1\"><PARAM id=\"depth\" value=\"99\"/></other>" + param + end, 12.0f },
        { "the last of repeated PARAM elements, in any letter case", root + R"(<PARAM id="depth" value="30"/><param id="depth" value="12"/>)" + end, 12.0f },
        { "nested as deep as allowed", root + repeated ("<a>", state::kDeepest - 1) + repeated ("</a>", state::kDeepest - 1) + param + end, 12.0f },
        { "a non-ASCII character and the highest one", root + "<PARAM id=\"depth\" value=\"12\" name=\"\xe2\x82\xac&#x10FFFF;\xf4\x8f\xbf\xbf\"/>" + end, 12.0f },
        { "a value that is no number gives the default", root + R"(<PARAM id="depth" value="&#x31;2 dB"/>)" + end, 50.0f },

        // Refused.
        { "empty text", "", {} },
        { "only a declaration", "<?xml version=\"1.0\"?>", {} },
        { "unterminated quote", root + R"(<PARAM id="depth" value="12)", {} },
        { "quote closed after a tag", root + R"(<PARAM id="depth" value="12/>)" + end, {} },
        { "unquoted value", root + R"(<PARAM id="depth" value=12/>)" + end, {} },
        { "attribute without a value", root + R"(<PARAM id="depth" value/>)" + end, {} },
        { "attributes without space between them", root + R"(<PARAM id="depth"value="12"/>)" + end, {} },
        { "space after the opening bracket", "< TessModulation>" + param + end, {} },
        { "unterminated comment", root + "<!-- " + param + end, {} },
        { "double hyphen inside a comment", root + "<!-- a -- b -->" + param + end, {} },
        { "comment ending in three hyphens", root + "<!-- a --->" + param + end, {} },
        { "CDATA section", root + "<![CDATA[x]]>" + param + end, {} },
        { "unterminated CDATA section", root + param + "<![CDATA[" + end, {} },
        { "CDATA end in character data", root + "]]>" + param + end, {} },
        { "processing instruction", root + "<?pi x?>" + param + end, {} },
        { "document type", "<!DOCTYPE TessModulation>" + root + param + end, {} },
        { "declaration after whitespace", " <?xml version=\"1.0\"?>" + root + param + end, {} },
        { "declaration without a version", "<?xml encoding=\"UTF-8\"?>" + root + param + end, {} },
        { "declaration of another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + root + param + end, {} },
        { "declaration in the wrong order", "<?xml encoding=\"UTF-8\" version=\"1.0\"?>" + root + param + end, {} },
        { "unterminated declaration", "<?xml version=\"1.0\"" + root + param + end, {} },
        { "unterminated character reference", root + R"(<PARAM id="depth" value="1&#x32"/>)" + end, {} },
        { "character reference cut at the end", root + "<PARAM id=\"depth\" value=\"&#x", {} },
        { "decimal reference cut at the end", root + "&#12", {} },
        { "reference without digits", root + R"(<PARAM id="depth" value="&#;12"/>)" + end, {} },
        { "reference with an upper-case X", root + R"(<PARAM id="depth" value="&#X31;2"/>)" + end, {} },
        { "entity without its semicolon", root + R"(<PARAM id="depth" value="&amp12"/>)" + end, {} },
        { "entity in upper case", root + R"(<PARAM id="depth" value="&AMP;12"/>)" + end, {} },
        { "entity of a document type", root + R"(<PARAM id="depth" value="&nbsp;12"/>)" + end, {} },
        { "reference to zero", root + R"(<PARAM id="depth" value="&#0;12"/>)" + end, {} },
        { "reference to a control character", root + R"(<PARAM id="depth" value="&#x1F;12"/>)" + end, {} },
        { "reference to a surrogate", root + R"(<PARAM id="depth" value="&#xD800;12"/>)" + end, {} },
        { "reference to U+FFFE", root + R"(<PARAM id="depth" value="&#xFFFE;12"/>)" + end, {} },
        { "reference past U+10FFFF", root + R"(<PARAM id="depth" value="&#x110000;12"/>)" + end, {} },
        { "decimal reference past U+10FFFF", root + R"(<PARAM id="depth" value="&#1114112;12"/>)" + end, {} },
        { "reference of forty digits", root + "&#" + repeated ("9", 40) + ";" + param + end, {} },
        { "less-than sign in a value", root + R"(<PARAM id="depth" value="<12"/>)" + end, {} },
        { "nested one level too deep", root + repeated ("<a>", state::kDeepest) + repeated ("</a>", state::kDeepest) + param + end, {} },
        { "nested far too deep", root + repeated ("<a>", 100000), {} },
        { "mismatched end tag", root + "<a></b>" + param + end, {} },
        { "end tag in another letter case", root + param + "</tessmodulation>", {} },
        { "unclosed root", root + param, {} },
        { "end tag before the root", "</TessModulation>" + root + param + end, {} },
        { "second root element", root + param + end + "<TessModulation/>", {} },
        { "text after the root", root + param + end + "x", {} },
        { "text before the root", "x" + root + param + end, {} },
        { "name starting with a digit", root + "<1a/>" + param + end, {} },
        { "non-ASCII name", root + "<caf\xc3\xa9/>" + param + end, {} },
        { "overlong UTF-8", root + "\xc0\xaf" + param + end, {} },
        { "overlong three-byte UTF-8", root + "\xe0\x80\xaf" + param + end, {} },
        { "UTF-8 surrogate", root + "\xed\xa0\x80" + param + end, {} },
        { "UTF-8 past U+10FFFF", root + "\xf4\x90\x80\x80" + param + end, {} },
        { "lead byte F5", root + "\xf5\x80\x80\x80" + param + end, {} },
        { "continuation byte alone", root + "\x80" + param + end, {} },
        { "UTF-8 cut short at the end", root + param + end + "\xe9", {} },
        { "UTF-8 cut short in a value", root + "<PARAM id=\"depth\" value=\"12\xe2\x82\"/>" + end, {} },
        { "UTF-8 cut short in a comment", root + "<!-- \xf0\x9f -->" + param + end, {} },
        { "U+FFFF", root + "\xef\xbf\xbf" + param + end, {} },
        { "control character", root + "\x01" + param + end, {} },
        { "byte-order mark", "\xef\xbb\xbf" + root + param + end, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh processor for each case, so that a value set by one text cannot hide what the
        // next one does.
        ModulationProcessor processor;
        setAwayFromDefaults (processor);
        // Taken after the values were moved away from the defaults. Only depth is then replaced,
        // so an accepted block that names depth alone must leave the other parameters as they
        // were.
        auto expected = snapshot (processor);
        if (c.depth)
            expected[params::depth] = *c.depth;
        const auto block = blockWithText (c.text);
        // Checked apart from the restore: unchanged parameters alone would not tell a refused
        // block from one that was accepted but set nothing.
        EXPECT_EQ (ModulationProcessor::parseState (block.getData(), static_cast<int> (block.getSize())).has_value(), c.depth.has_value());
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (snapshot (processor), expected);
    }
}

TEST (StateReader, BlockCutAtEveryByteIsRefusedUntilItsTextIsWhole)
{
    ModulationProcessor source;
    setAwayFromDefaults (source);
    const auto block = stateOf (source);
    // The first cut that must be accepted. It drops only the closing zero byte, so the reader has
    // to take the text's end from the size it is given and not from a terminator.
    const auto textEnd = block.getSize() - 1; // the text ends before the block's zero byte

    ModulationProcessor target;
    // The target is at its defaults and the source is not, so a block restored too early shows up
    // as a difference.
    const auto before = snapshot (target);
    // Runs up to and including the full size, so both the empty block and the whole one are tried.
    // The target can be reused because the cuts grow: every one that must be refused comes before
    // the first that is accepted, and until then it still holds its first values.
    for (size_t cut = 0; cut <= block.getSize(); ++cut)
    {
        SCOPED_TRACE (cut);
        // The prefix in a buffer of its own size, so that a read past it is caught.
        std::vector<char> prefix (static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + cut);
        // For a cut of 0 the vector is empty and data() may be null, so the reader must go by the
        // size before it touches the pointer.
        target.setStateInformation (prefix.data(), static_cast<int> (prefix.size()));
        ASSERT_EQ (snapshot (target), cut < textEnd ? before : snapshot (source));
    }
}

TEST (StateReader, FuzzFindingsAreRefused)
{
    // Found by the state fuzzer: an element whose unterminated attribute ends in an
    // unfinished character reference took JUCE's XML reader past the end of the text.
    const auto block = loadFile (stateCorpus().getChildFile ("unterminated-reference"));
    // Pins the fixture's size, so that a seed altered by an editor or a checkout, for example by
    // an added line end, is noticed instead of testing something else.
    ASSERT_EQ (block.getSize(), 28u);
    // A heap copy of just these bytes, so that the address sanitizer can report a read beyond the
    // last one.
    std::vector<char> exact (static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + block.getSize());
    ModulationProcessor processor;
    setAwayFromDefaults (processor);
    const auto before = snapshot (processor);
    processor.setStateInformation (exact.data(), static_cast<int> (exact.size()));
    EXPECT_EQ (snapshot (processor), before);
}

// The reader against the path it replaced, JUCE's XML reader: on every saved-state fixture
// and every seed of the state fuzzer, both restore the same values, except where JUCE's
// reader faults or where the strict reader refuses on purpose what JUCE's took.
TEST (StateReader, RestoresWhatJucesReaderRestored)
{
    // JUCE's reader runs past the end of these texts or loops for ever on them.
    const std::map<juce::String, const char*> faultsJuce {
        { "invalid-utf8", "malformed UTF-8, which its reader steps over by lead bytes" },
        { "invalid-utf8-header", "malformed UTF-8, which its reader steps over by lead bytes" },
        { "instruction-in-element", "a processing instruction inside an element" },
        { "unterminated-reference", "a character reference cut off at the end" },
    };
    // Taken by JUCE's reader, refused by ours.
    const std::map<juce::String, const char*> refusedOnPurpose {
        { "repeated-attributes", "its root ends in a malformed end tag ('</TessMod.0\"/>'), with elements after it" },
    };

    // JUCE's reading of a block, in the reader's terms: the root and its child elements.
    const auto readWithJuce = [] (const juce::MemoryBlock& block) -> std::optional<state::Document>
    {
        // Gives null when the block's header does not match or JUCE cannot parse the text; both
        // count as a refusal here.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (ModulationProcessor::kStateType))
            return {};
        // Copies the tag name and the attributes only. Elements nested deeper are dropped, in line
        // with the rule that a PARAM one level down has no effect.
        const auto element = [] (const juce::XmlElement& e)
        {
            state::Element result { e.getTagName().toStdString(), {} };
            for (int k = 0; k < e.getNumAttributes(); ++k)
                result.attributes.emplace_back (e.getAttributeName (k).toStdString(), e.getAttributeValue (k).toStdString());
            return result;
        };
        state::Document document { element (*xml), {} };
        // JUCE represents character data as child elements of their own kind, which the reader's
        // document has no place for, so they are skipped.
        for (const auto* child : xml->getChildIterator())
            if (! child->isTextElement())
                document.children.push_back (element (*child));
        return document;
    };

    // The fixtures are picked by extension, while every file in the corpus folder is a seed.
    // Neither search goes into subfolders.
    auto files = juce::File (TESS_TEST_DATA_DIR).getChildFile ("states").findChildFiles (juce::File::findFiles, false, "*.state");
    files.addArray (stateCorpus().findChildFiles (juce::File::findFiles, false, "*"));
    // Without this check a wrong or empty data folder would give an empty list, and the loop would
    // pass without comparing anything.
    ASSERT_GT (files.size(), 20);
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto block = loadFile (file);
        const auto name = file.getFileName();
        // This test has to come before readWithJuce, since JUCE's reader must not see these files
        // at all. For them the only claim is that our reader refuses the block.
        if (faultsJuce.count (name) != 0)
        {
            EXPECT_FALSE (ModulationProcessor::parseState (block.getData(), static_cast<int> (block.getSize())).has_value());
            continue;
        }
        // Read once per file; the document does not depend on the processor, so both rounds below
        // can use it.
        const auto old = readWithJuce (block);

        // Restored over the defaults and over other values, with each reader.
        for (const bool defaults : { true, false })
        {
            // Both start from the same state, so any difference afterwards comes from how the
            // block was read.
            ModulationProcessor ours, juces;
            if (! defaults)
            {
                setAwayFromDefaults (ours);
                setAwayFromDefaults (juces);
            }
            ours.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            // JUCE's reading is passed to restoreState directly, past our own parser. If JUCE
            // refused the block, this processor keeps its starting values, and ours must then end
            // up with them too.
            if (old)
                juces.restoreState (*old);
            // The two must differ in both rounds. When they stop doing so, the entry in
            // refusedOnPurpose no longer holds, and the message names it.
            if (refusedOnPurpose.count (name) != 0)
                EXPECT_NE (snapshot (ours), snapshot (juces)) << "no longer differs: " << refusedOnPurpose.at (name);
            else
                EXPECT_EQ (snapshot (ours), snapshot (juces));
        }
    }
}
