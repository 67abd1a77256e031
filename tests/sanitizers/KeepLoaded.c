/* Preloaded into the standalone application for the leak check: libraries stay loaded
   when they are closed. Audio and X libraries that are opened while devices are probed
   and closed again (libjack through ALSA's JACK plug-in, ALSA's other plug-ins, libX11)
   keep caches that only their own globals point to; once unloaded, the leak checker
   cannot see those globals and reports the caches as leaks from an unknown module.
   Kept loaded, the caches are reachable, while a leak of the application's own is
   still reported. */
#include <dlfcn.h>

int dlclose (void* handle)
{
    (void) handle;
    return 0;
}
