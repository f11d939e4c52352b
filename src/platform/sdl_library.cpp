// The one loader of SDL2 for the window and the sound card: one dlopen, one
// table (sdl_library.h).
#include <dlfcn.h>

#include "platform/sdl_library.h"

namespace zz::platform {

namespace {

SdlLibrary g_sdl;

struct Loaded {
  bool window = false;
  bool audio = false;
};

// The library is not closed after a successful dlopen, since the pointers in g_sdl lead into it.
Loaded LoadOnce() {
  Loaded loaded;
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return loaded;
  bool found = true;
// The assignment comes before the test, so one missing call does not stop the lookup of the rest.
#define ZZ_SDL_LOAD(name)                                                          \
  g_sdl.name = reinterpret_cast<decltype(g_sdl.name)>(dlsym(lib, #name));         \
  found = found && g_sdl.name != nullptr;
  ZZ_SDL_SHARED_FUNCTIONS(ZZ_SDL_LOAD)
  bool shared = found;
  // Starts afresh for each list, so a missing window call does not cost the sound card.
  found = true;
  ZZ_SDL_WINDOW_FUNCTIONS(ZZ_SDL_LOAD)
  loaded.window = shared && found;
  found = true;
  ZZ_SDL_AUDIO_FUNCTIONS(ZZ_SDL_LOAD)
  loaded.audio = shared && found;
#undef ZZ_SDL_LOAD
  return loaded;
}

}  // namespace

const SdlLibrary* LoadSdlLibrary(SdlUser user) {
  // Runs once, on the first call by either user; a failure is remembered and not retried.
  static const Loaded loaded = LoadOnce();
  bool ok = user == SdlUser::kWindow ? loaded.window : loaded.audio;
  return ok ? &g_sdl : nullptr;
}

const SdlLibrary& Sdl() { return g_sdl; }

}  // namespace zz::platform
