/*
 * Opens the SDL2 shared library on the first LoadSdlLibrary call and fills one shared table of
 * function pointers; Sdl() hands out that table unchecked, so call it only after LoadSdlLibrary
 * has returned non-null.
 */
#include <dlfcn.h>

#include "platform/sdl_library.h"

namespace zz::platform {

namespace {
SdlLibrary g_sdl;
}

const SdlLibrary* LoadSdlLibrary() {
  static const SdlLibrary* const loaded = []() -> const SdlLibrary* {
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return nullptr;
    bool ok = true;
#define ZZ_SDL_LOAD(name)                                                          \
  g_sdl.name = reinterpret_cast<decltype(g_sdl.name)>(dlsym(lib, #name));         \
  ok = ok && g_sdl.name != nullptr;
    ZZ_SDL_FUNCTIONS(ZZ_SDL_LOAD)
#undef ZZ_SDL_LOAD
    return ok ? &g_sdl : nullptr;
  }();
  return loaded;
}

const SdlLibrary& Sdl() { return g_sdl; }

}  // namespace zz::platform
