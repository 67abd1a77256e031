#include "AtomicFile.h"

#include "Failure.h"

namespace tessrender
{
AtomicFile::AtomicFile (const juce::File& target)
    : destination (target),
      temporary (target.getSiblingFile ("." + target.getFileName() + ".partial-"
                                        + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
{
}

AtomicFile::~AtomicFile() { temporary.deleteFile(); }

void AtomicFile::commit()
{
    if (! temporary.moveFileTo (destination))
        runError ("cannot write " + destination.getFullPathName());
}

void requireFolderOf (const juce::File& target)
{
    if (! target.getParentDirectory().isDirectory())
        runError ("cannot write " + target.getFullPathName() + ": no such folder");
}

void writeBytes (const juce::File& target, const juce::MemoryBlock& data)
{
    requireFolderOf (target);
    AtomicFile out (target);
    if (! out.file().replaceWithData (data.getData(), data.getSize()))
        runError ("cannot write " + target.getFullPathName());
    out.commit();
}
} // namespace tessrender
