// SDL2, loaded on its first use (a window opened, a note sounded on the
// card): linked in, its dozens of libraries (X11, Wayland, the sound
// servers) would be loaded by every run, batch runs included, and double
// the start-up time. One table holds every call; the lists below say which
// calls each user makes. sdl_calls.h maps the usual names onto the table.
#pragma once

#include <SDL.h>

// Calls both users make.
#define ZZ_SDL_SHARED_FUNCTIONS(X) X(SDL_InitSubSystem) X(SDL_QuitSubSystem)

// Calls of the window frontend (window_frontend.cpp).
#define ZZ_SDL_WINDOW_FUNCTIONS(X)                                                               \
  X(SDL_Init) X(SDL_Quit) X(SDL_SetHint)                                                         \
  X(SDL_GetError) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetWindowFlags)                 \
  X(SDL_SetWindowSize) X(SDL_SetWindowFullscreen) X(SDL_CreateRenderer) X(SDL_DestroyRenderer)   \
  X(SDL_GetRendererOutputSize) X(SDL_SetRenderDrawColor) X(SDL_RenderClear) X(SDL_RenderCopy)    \
  X(SDL_RenderPresent) X(SDL_CreateTexture) X(SDL_DestroyTexture) X(SDL_UpdateTexture)           \
  X(SDL_PollEvent) X(SDL_WaitEventTimeout) X(SDL_StartTextInput) X(SDL_GetModState)              \
  X(SDL_GameControllerOpen) X(SDL_GameControllerClose) X(SDL_GameControllerGetJoystick)          \
  X(SDL_GameControllerGetButton) X(SDL_GameControllerGetAxis) X(SDL_JoystickInstanceID)

// Calls of the sound card output (audio_output.cpp).
#define ZZ_SDL_AUDIO_FUNCTIONS(X)                                                                \
  X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_QueueAudio) X(SDL_GetQueuedAudioSize)     \
  X(SDL_CloseAudioDevice)

namespace zz::platform {

struct SdlLibrary {
#define ZZ_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  ZZ_SDL_SHARED_FUNCTIONS(ZZ_SDL_MEMBER)
  ZZ_SDL_WINDOW_FUNCTIONS(ZZ_SDL_MEMBER)
  ZZ_SDL_AUDIO_FUNCTIONS(ZZ_SDL_MEMBER)
#undef ZZ_SDL_MEMBER
};

enum class SdlUser { kWindow, kAudio };

// Loads the library once, for every user; nullptr when it or one of the
// calls `user` makes is missing (the window, or the sound card, is then
// unavailable; the other user may still have its calls).
const SdlLibrary* LoadSdlLibrary(SdlUser user);
// The loaded table; only after LoadSdlLibrary() succeeded.
const SdlLibrary& Sdl();

}  // namespace zz::platform
