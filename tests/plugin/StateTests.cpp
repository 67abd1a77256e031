/*
 * Saves processor state with stateOf, feeds saved, hand-written and damaged blocks to
 * setStateInformation, and checks the parameter values through snapshot or rawValue. A block is
 * four magic bytes, a four-byte little-endian text length, the XML text and one zero byte.
 * blockWithText wraps a text in that layout and can be given a different length to store. Most
 * tests first move parameters away from their defaults, so that a value kept, a value reset and a
 * value read can be told apart.
 */
#include "PluginHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (State, BlockLayout)
{
    ModulationProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    const auto size = block.getSize();

    // Fatal, because the reads below index the header and the last byte, and because size is
    // unsigned: below 9, size - 9 would wrap round to a huge number.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // Lowest byte first. The bytes promote to int, so the top one is cast to unsigned before its
    // shift: 0x80 or more moved up by 24 bits would not fit a signed 32-bit int.
    const unsigned length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (static_cast<unsigned> (bytes[7]) << 24);
    // The 9 bytes that are not text are the 8 of the header and the closing zero. A text of 300
    // bytes makes a block of 309, and the zero is not counted in the length.
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const std::string xml (reinterpret_cast<const char*> (bytes + 8), length);
    // rfind from position 0 can match only at the very start, so this is a prefix test: a match
    // further on gives npos, not 0.
    EXPECT_EQ (xml.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TessModulation>", 0), 0u) << xml;
    EXPECT_EQ (xml.find ('\n'), std::string::npos);
    EXPECT_NE (xml.find ("<PARAM id=\"depth\" value=\"50.0\"/>"), std::string::npos) << xml;
    EXPECT_NE (xml.find ("<PARAM id=\"note\" value=\"6.0\"/>"), std::string::npos) << xml;
}

TEST (State, RoundTripsIntoAnotherInstance)
{
    ModulationProcessor source;
    setParameter (source, "mode", tessdsp::phaser);
    setParameter (source, "rate", 3.46f);
    setParameter (source, "sync", 1.0f);
    setParameter (source, "note", 10.0f);
    setParameter (source, "feedback", -37.0f);
    setParameter (source, "out", -6.3f);
    setParameter (source, "bypass", 1.0f);

    ModulationProcessor target;
    const auto block = stateOf (source);
    target.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    // Both checks are needed: this one compares the values the two instances hold, the one on the
    // blocks compares the bytes they write. A value that both instances lost in the same way would
    // pass the second alone.
    EXPECT_EQ (snapshot (target), snapshot (source));

    // And the restored instance saves the same block again.
    EXPECT_EQ (stateOf (target), block);
}

TEST (State, RootTagIsMatchedWithoutRegardToCase)
{
    ModulationProcessor processor;
    // Only the case of the root tag differs from what saving writes; PARAM and its attributes keep
    // theirs. Depth 12 differs from its default of 50, so an ignored block would be noticed.
    const auto block = blockWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <tessMODULATION><PARAM id="depth" value="12.0"/></tessMODULATION>)");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (processor.rawValue (params::depth), 12.0f);
}

TEST (State, PartialBlockChangesOnlyWhatItHolds)
{
    ModulationProcessor processor;
    setParameter (processor, "mix", 80.0f);
    // A copy of all values, edited below only for the two parameters the block names. Comparing
    // whole snapshots then also proves that mix keeps its 80 and that the unknown id touches no
    // other parameter.
    auto expected = snapshot (processor);

    const auto block = blockWithText (R"(<TessModulation><PARAM id="depth" value="10.0"/><PARAM id="mode" value="4"/><PARAM id="unknown" value="3"/></TessModulation>)");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    expected[params::depth] = 10.0f;
    expected[params::mode] = tessdsp::autoPan;
    EXPECT_EQ (snapshot (processor), expected);

    // An element without a value gives its parameter the default.
    const auto reset = blockWithText (R"(<TessModulation><PARAM id="mix"/></TessModulation>)");
    // Mix still holds the 80 from the start of the test here, so reaching 50 shows that the
    // element without a value was acted on, not skipped.
    processor.setStateInformation (reset.getData(), static_cast<int> (reset.getSize()));
    EXPECT_EQ (processor.rawValue (params::mix), 50.0f);
}

TEST (State, ValuesThatAreNoNumbersGiveTheDefault)
{
    ModulationProcessor processor;
    // None of these three is a default, so a value that is merely left alone fails: depth must go
    // from 20 to 50, rate from 3 to 0.8 and mix from 70 to 50.
    setParameter (processor, "depth", 20.0f);
    setParameter (processor, "rate", 3.0f);
    setParameter (processor, "mix", 70.0f);
    // The exponent of -1e999 is beyond a double, so it counts as no number although it is written
    // as one. 1e30 still fits a double and a float, so it stays a number and is limited to 12, the
    // top of the range of out.
    const auto block = blockWithText (R"(<TessModulation><PARAM id="depth" value="nan"/><PARAM id="rate" value="inf"/>)"
                                      R"(<PARAM id="mix" value="-1e999"/><PARAM id="out" value="1e30"/></TessModulation>)");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (processor.rawValue (params::depth), 50.0f);
    // 0.8 has no exact binary form, so a few units of rounding are allowed; 50 and 12 are exact
    // and can be compared with EXPECT_EQ.
    EXPECT_FLOAT_EQ (processor.rawValue (params::rate), 0.8f);
    EXPECT_EQ (processor.rawValue (params::mix), 50.0f);
    EXPECT_EQ (processor.rawValue (params::out), 12.0f); // finite values are limited to the range
}

TEST (State, SavedStateAlwaysMatchesTheParameters)
{
    // Repeated attributes and elements, stray elements: whatever was read, saving writes
    // what the parameters hold, and that reads back the same.
    ModulationProcessor processor;
    const auto block = blockWithText (R"(<TessModulation><PARAM id="mode" value="0one" value="100.0"/><PARAM id="depth" value="20"/>)"
                                      R"(<PARAM id="depth" value="30"/><OTHER id="mix" value="10"/></TessModulation>)");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    // Mode 0 shows that the repeated attribute's 100.0 did not take effect. Of the two depth
    // elements the later one wins, giving 30, and mix keeps its default because its value stands
    // in an element that is not a PARAM.
    EXPECT_EQ (processor.rawValue (params::mode), 0.0f);
    EXPECT_EQ (processor.rawValue (params::depth), 30.0f);
    EXPECT_EQ (processor.rawValue (params::mix), 50.0f);

    // Taken after the restore, so the second instance is measured against what the first one
    // holds, not against the odd text it was given.
    const auto values = snapshot (processor);
    const auto saved = stateOf (processor);
    ModulationProcessor second;
    second.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (snapshot (second), values);
}

TEST (State, RejectedBlocksChangeNothing)
{
    // Accepted, this text would move depth from 50 to 10, so a damaged copy that gets through
    // shows in the snapshot.
    const std::string valid = R"(<TessModulation><PARAM id="depth" value="10.0"/></TessModulation>)";

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {} });
    // The header alone, with neither text nor closing zero. MemoryBlock copies the eight bytes, so
    // the temporary block may go at the end of the statement.
    cases.push_back ({ "eight bytes", juce::MemoryBlock (blockWithText ("").getData(), 8) });
    {
        auto block = blockWithText (valid);
        static_cast<char*> (block.getData())[0] = 'X';
        cases.push_back ({ "wrong magic", block });
    }
    cases.push_back ({ "length 0", blockWithText (valid, 0) });
    {
        auto block = blockWithText (valid);
        auto* bytes = static_cast<unsigned char*> (block.getData());
        // Little-endian, these four bytes make 0x80000000. The list takes a copy of the block, so
        // the same one can be changed again for the next case, whose 0xffffffff is -1 as a signed
        // 32-bit number.
        bytes[4] = bytes[5] = bytes[6] = 0;
        bytes[7] = 0x80; // 2^31: read back as a negative length
        cases.push_back ({ "length of 2^31 exactly", block });
        bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0xff;
        cases.push_back ({ "length 2^32 - 1", block });
    }
    cases.push_back ({ "bad XML", blockWithText ("<TessModulation><PARAM id=\"depth\" value=\"10\"") });
    cases.push_back ({ "not XML", blockWithText ("depth=10") });
    cases.push_back ({ "other root tag", blockWithText (R"(<OtherPlugin><PARAM id="depth" value="10.0"/></OtherPlugin>)") });
    cases.push_back ({ "empty text", blockWithText ("") });
    cases.push_back ({ "processing instruction inside an element", blockWithText ("<TessModulation>><?e.\"/>?>ase") });
    // 0xe9 opens a three-byte sequence and must be followed by bytes from 0x80 to 0xbf, which
    // another 0xe9 is not. The literal is split before "dulation" because d is a hex digit and
    // would be taken into the escape.
    cases.push_back ({ "invalid UTF-8", blockWithText ("<tessmo\xe9\xe9\xe9\xe9" "dulation><PARAM id=\"out\" value=\"-3.5\"/></tessmodulation>") });
    // The XML is complete before the stray lead byte, so this case requires the whole text to be
    // checked before any of it is applied.
    cases.push_back ({ "UTF-8 cut short at the end", blockWithText ("<TessModulation><PARAM id=\"out\" value=\"-3.5\"/></TessModulation>\xe9") });
    {
        // Nested far deeper than the parser's recursion could survive.
        std::string deep;
        // 200000 opening tags of three characters make 600000 bytes, none of them closed.
        for (int i = 0; i < 200000; ++i)
            deep += "<a>";
        cases.push_back ({ "deeply nested XML", blockWithText ("<TessModulation>" + deep) });
        // A good depth element stands ahead of the nesting: applying elements while still reading
        // would leave depth at 10 and fail the comparison.
        cases.push_back ({ "deeply nested self-closing XML", blockWithText ("<TessModulation><PARAM id=\"depth\" value=\"10\"/>" + deep) });
    }

    for (const auto& c : cases)
    {
        // Each case starts from a new processor, so one that changes something cannot affect the
        // next. With rate at 5 instead of 0.8, a rejected block that resets everything to the
        // defaults is caught too.
        ModulationProcessor processor;
        setParameter (processor, "rate", 5.0f);
        const auto before = snapshot (processor);
        processor.setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));
        EXPECT_EQ (snapshot (processor), before) << c.what;
    }

    // A length larger than the block is cut to what is there and still read.
    ModulationProcessor processor;
    const auto block = blockWithText (valid, 1 << 20);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    // Also the counterpart of the loop: the same text is accepted here, so the rejections built
    // from it come from the damage done to them.
    EXPECT_EQ (processor.rawValue (params::depth), 10.0f);
}

TEST (State, EveryRestoredBlockSavesTwelveValues)
{
    // Whatever a block held, the state saved after restoring it holds one value for every
    // parameter, in its range, and that value is what the parameter plays.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> blocks;
    // Only the folder itself is searched, not its subfolders. The file name becomes the trace
    // text, so a failure names the block it belongs to.
    for (const auto& file : juce::File (TESS_TEST_DATA_DIR).getChildFile ("states").findChildFiles (juce::File::findFiles, false, "*.state"))
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        blocks.emplace_back (file.getFileName(), block);
    }
    for (const char* text : {
             R"(<TessModulation><PARAM id="mix" value="9e999999999"/><PARAM id="out" value="1e4011111111111"/></TessModulation>)",
             R"(<TessModulation><PARAM id="mix"/><PARAM id="depth" value=""/><PARAM id="rate" value="0x10"/></TessModulation>)",
             R"(<TessModulation><PARAM id="depth" value="250"/><PARAM id="mode" value="2.6"/><PARAM id="rate" value="3.456"/></TessModulation>)",
             R"(<TessModulation><PARAM id="out" value="-1e30"/><PARAM id="note" value="-3"/><PARAM id="tone" value=" 12 "/></TessModulation>)",
             R"(<TessModulation/>)" })
        blocks.emplace_back (text, blockWithText (text));

    for (const auto& [name, block] : blocks)
    {
        SCOPED_TRACE (name);
        // Restored over settings away from the defaults, and over the defaults.
        for (const bool defaults : { false, true })
        {
            ModulationProcessor processor;
            // The maximum of every parameter is the starting point of the first pass. A value that
            // leaks through from before the restore is then visible, while the second pass starts
            // from the defaults.
            if (! defaults)
                for (const auto& info : params::kTable)
                    setParameter (processor, std::string (info.id).c_str(), info.maximum);
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

            const auto saved = stateOf (processor);
            const auto xml = ModulationProcessor::parseState (saved.getData(), static_cast<int> (saved.getSize()));
            ASSERT_NE (xml, nullptr);
            // Together with the checks on index and seen, the count proves completeness: as many
            // elements as parameters, each with a known id and none repeated, leave no parameter
            // out.
            ASSERT_EQ (xml->getNumChildElements(), params::count) << xml->toString();
            std::array<bool, params::count> seen {};
            for (const auto* element : xml->getChildIterator())
            {
                const int index = params::indexOf (element->getStringAttribute ("id").toStdString());
                ASSERT_GE (index, 0) << element->toString();
                const auto i = static_cast<size_t> (index);
                EXPECT_FALSE (seen[i]) << element->toString();
                seen[i] = true;
                // Floats written as doubles to 16 digits: compared as floats (the minimum
                // of `rate` reads back a hair below 0.02 in double precision).
                const auto value = readNumber (element->getStringAttribute ("value"));
                // The limit of 1e6 rejects huge numbers before they are narrowed to float. It is
                // fatal because the next line reads the optional, which must hold a value.
                ASSERT_TRUE (value.has_value() && std::abs (*value) < 1.0e6) << element->toString();
                const auto asFloat = static_cast<float> (*value);
                EXPECT_GE (asFloat, params::kTable[i].minimum) << element->toString();
                EXPECT_LE (asFloat, params::kTable[i].maximum) << element->toString();
                EXPECT_EQ (asFloat, processor.rawValue (static_cast<params::Index> (i))) << element->toString();
            }
        }
    }

    // The block from the field: its overlong exponent gives `mix` its default.
    ModulationProcessor processor;
    setParameter (processor, "mix", 80.0f);
    juce::MemoryBlock field;
    ASSERT_TRUE (juce::File (TESS_TEST_DATA_DIR).getChildFile ("states/overlong-exponent.state").loadFileAsData (field));
    processor.setStateInformation (field.getData(), static_cast<int> (field.getSize()));
    EXPECT_EQ (processor.rawValue (params::mix), 50.0f);
}
