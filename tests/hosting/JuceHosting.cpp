// JUCE's VST3 and LV2 hosting for the test programs. The shared code library compiles
// juce_audio_processors with hosting off, so the plug-in's binaries do not depend on
// whether tests are built; this unit compiles the two format types on their own, after
// the same preamble as the module's unit, and only the tests link it.
//
// Hosting changes no class that the rest of the module defines: it only adds the
// format classes, so this unit and the shared code agree on every other definition.
//
// Why this way, of the three there are: hosting switched on in the shared code would put
// a VST3 host and a second copy of lilv, serd and sord into every shipped plug-in (and
// LV2 hosts load their own lilv into the same process); a second build of JUCE's modules
// with hosting on, for the tests alone, would double the compile time of every build
// configuration. This unit leans on two things inside JUCE: the names of the two format
// sources, and callOnMessageThread, which the module's unit defines only with hosting
// on. A JUCE version that changes either fails to compile here, loudly, rather than
// misbehaving; the fix is then a matter of following the rename.

#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#if ! (JUCE_PLUGINHOST_VST3 && JUCE_PLUGINHOST_LV2)
 #error "this unit is compiled with JUCE_PLUGINHOST_VST3 and JUCE_PLUGINHOST_LV2"
#endif

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wvariadic-macros")
#include <X11/Xlib.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
#include <X11/Xutil.h>
#include <sys/utsname.h>
#undef KeyPress

namespace juce
{
// Runs callback on the message thread and waits for it to finish. The VST3 host uses
// it; the module's unit, which normally provides it, is compiled without hosting here.
template <typename Callback>
void callOnMessageThread (Callback&& callback)
{
    if (MessageManager::getInstance()->existsAndIsLockedByCurrentThread())
    {
        callback();
        return;
    }

    WaitableEvent done;
    MessageManager::callAsync ([&callback, &done]
                               {
                                   callback();
                                   done.signal();
                               });
    done.wait();
}
} // namespace juce

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VST3PluginFormat.cpp>
#include <juce_audio_processors/format_types/juce_LV2PluginFormat.cpp>
