// SDL2 for the window, loaded when a window is first wanted: linked in, its
// dozens of libraries (X11, Wayland, the sound servers) would be loaded by
// every run, batch runs included, and double the start-up time. The window
// code calls SDL through the table below; sdl_calls.h maps the usual names.
#pragma once

#include <SDL.h>

#define ZZ_SDL_FUNCTIONS(X)                                                                      \
  X(SDL_Init) X(SDL_Quit) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_SetHint)               \
  X(SDL_GetError) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetWindowFlags)                 \
  X(SDL_SetWindowSize) X(SDL_SetWindowFullscreen) X(SDL_CreateRenderer) X(SDL_DestroyRenderer)   \
  X(SDL_GetRendererOutputSize) X(SDL_SetRenderDrawColor) X(SDL_RenderClear) X(SDL_RenderCopy)    \
  X(SDL_RenderPresent) X(SDL_CreateTexture) X(SDL_DestroyTexture) X(SDL_UpdateTexture)           \
  X(SDL_PollEvent) X(SDL_WaitEventTimeout) X(SDL_StartTextInput) X(SDL_GetModState)              \
  X(SDL_GameControllerOpen) X(SDL_GameControllerClose) X(SDL_GameControllerGetJoystick)          \
  X(SDL_GameControllerGetButton) X(SDL_GameControllerGetAxis) X(SDL_JoystickInstanceID)

namespace zz::platform {

struct SdlLibrary {
#define ZZ_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  ZZ_SDL_FUNCTIONS(ZZ_SDL_MEMBER)
#undef ZZ_SDL_MEMBER
};

// Loads the library once; nullptr when it or one of its functions is
// missing (the window is then unavailable).
const SdlLibrary* LoadSdlLibrary();
// The loaded table; only after LoadSdlLibrary() succeeded.
const SdlLibrary& Sdl();

}  // namespace zz::platform
