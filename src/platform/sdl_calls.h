// Included after sdl_library.h by the files that call SDL: each SDL call
// goes through the loaded table.
#pragma once

#include "platform/sdl_library.h"

// Picks the member of that name from the table Sdl() returns; the leading :: lets it work inside
// any namespace. The member is a function pointer that stays null until loaded, so LoadSdlLibrary
// must have succeeded for the caller's user before any of these macros is used. A name without a
// member in the lists of sdl_library.h does not compile.
#define ZZ_SDL_CALL(name) ::zz::platform::Sdl().name
// SDL_Init(flags) becomes ::zz::platform::Sdl().SDL_Init(flags). The inner name is not expanded
// again, because the preprocessor does not replace a macro within its own expansion. Only a name
// followed by a parenthesis is replaced, so taking a function's address bypasses the table.
#define SDL_Init(...) ZZ_SDL_CALL(SDL_Init)(__VA_ARGS__)
#define SDL_Quit(...) ZZ_SDL_CALL(SDL_Quit)(__VA_ARGS__)
// This and SDL_QuitSubSystem are in the shared list, so they are loaded whichever user was asked
// for; the other calls mapped here belong to the window's list.
#define SDL_InitSubSystem(...) ZZ_SDL_CALL(SDL_InitSubSystem)(__VA_ARGS__)
#define SDL_QuitSubSystem(...) ZZ_SDL_CALL(SDL_QuitSubSystem)(__VA_ARGS__)
#define SDL_SetHint(...) ZZ_SDL_CALL(SDL_SetHint)(__VA_ARGS__)
#define SDL_GetError(...) ZZ_SDL_CALL(SDL_GetError)(__VA_ARGS__)
#define SDL_CreateWindow(...) ZZ_SDL_CALL(SDL_CreateWindow)(__VA_ARGS__)
#define SDL_DestroyWindow(...) ZZ_SDL_CALL(SDL_DestroyWindow)(__VA_ARGS__)
#define SDL_GetWindowFlags(...) ZZ_SDL_CALL(SDL_GetWindowFlags)(__VA_ARGS__)
#define SDL_SetWindowSize(...) ZZ_SDL_CALL(SDL_SetWindowSize)(__VA_ARGS__)
#define SDL_SetWindowFullscreen(...) ZZ_SDL_CALL(SDL_SetWindowFullscreen)(__VA_ARGS__)
#define SDL_CreateRenderer(...) ZZ_SDL_CALL(SDL_CreateRenderer)(__VA_ARGS__)
#define SDL_DestroyRenderer(...) ZZ_SDL_CALL(SDL_DestroyRenderer)(__VA_ARGS__)
#define SDL_GetRendererOutputSize(...) ZZ_SDL_CALL(SDL_GetRendererOutputSize)(__VA_ARGS__)
#define SDL_SetRenderDrawColor(...) ZZ_SDL_CALL(SDL_SetRenderDrawColor)(__VA_ARGS__)
#define SDL_RenderClear(...) ZZ_SDL_CALL(SDL_RenderClear)(__VA_ARGS__)
#define SDL_RenderCopy(...) ZZ_SDL_CALL(SDL_RenderCopy)(__VA_ARGS__)
#define SDL_RenderPresent(...) ZZ_SDL_CALL(SDL_RenderPresent)(__VA_ARGS__)
#define SDL_CreateTexture(...) ZZ_SDL_CALL(SDL_CreateTexture)(__VA_ARGS__)
#define SDL_DestroyTexture(...) ZZ_SDL_CALL(SDL_DestroyTexture)(__VA_ARGS__)
#define SDL_UpdateTexture(...) ZZ_SDL_CALL(SDL_UpdateTexture)(__VA_ARGS__)
#define SDL_PollEvent(...) ZZ_SDL_CALL(SDL_PollEvent)(__VA_ARGS__)
#define SDL_WaitEventTimeout(...) ZZ_SDL_CALL(SDL_WaitEventTimeout)(__VA_ARGS__)
#define SDL_StartTextInput(...) ZZ_SDL_CALL(SDL_StartTextInput)(__VA_ARGS__)
#define SDL_GetModState(...) ZZ_SDL_CALL(SDL_GetModState)(__VA_ARGS__)
#define SDL_GameControllerOpen(...) ZZ_SDL_CALL(SDL_GameControllerOpen)(__VA_ARGS__)
#define SDL_GameControllerClose(...) ZZ_SDL_CALL(SDL_GameControllerClose)(__VA_ARGS__)
#define SDL_GameControllerGetJoystick(...) ZZ_SDL_CALL(SDL_GameControllerGetJoystick)(__VA_ARGS__)
#define SDL_GameControllerGetButton(...) ZZ_SDL_CALL(SDL_GameControllerGetButton)(__VA_ARGS__)
#define SDL_GameControllerGetAxis(...) ZZ_SDL_CALL(SDL_GameControllerGetAxis)(__VA_ARGS__)
#define SDL_JoystickInstanceID(...) ZZ_SDL_CALL(SDL_JoystickInstanceID)(__VA_ARGS__)
