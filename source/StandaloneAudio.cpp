#include "StandaloneAudio.h"

#include <dlfcn.h>
#include <initializer_list>

void quietenJackMessages()
{
#if defined(__linux__)
    using MessageFunction = void (*) (const char*);
    using SetMessageFunction = void (*) (MessageFunction);

    // JUCE opens the same library for its JACK devices and keeps it loaded; so does this.
    void* jack = dlopen ("libjack.so.0", RTLD_LAZY);
    if (jack == nullptr)
        return;
    for (const char* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto set = reinterpret_cast<SetMessageFunction> (dlsym (jack, name)))
            set ([] (const char*) {});
#endif
}
