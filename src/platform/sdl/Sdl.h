/*
 * Routes the game's SDL calls through a table of function pointers that is filled at run time. One
 * list of names drives both the table's members and the loader's lookups, while the defines at the
 * end turn a listed name into a read of its member. Functions takes the published table if there
 * is one, and otherwise has LoadOrExit fill it under the loader's mutex. The table is published
 * only after every listed function was found, so one reached this way has no null entry. A failed
 * load is remembered and not tried again.
 */
#pragma once
// SDL for the rest of the game, loaded when first needed rather than when the process
// starts. SDL brings some fifty libraries with it (display servers, sound servers and their
// codecs), and mapping and relocating them costs more than the game's own start: only the
// window loads them; headless runs, screenshots included, never do.
//
// Include this header, never <SDL.h>: after it, each SDL function the game
// calls names its entry in the table of functions found in the loaded libraries. Calling
// one loads the libraries first if that has not happened yet. A function missing from the
// list below shows as an undefined reference when linking: add it to both lists.
#include <SDL.h>

#include <atomic>
#include <string>

// X is applied to each name in turn: FunctionTable passes a macro that declares a member, the
// loader one that looks the name up. A name must be a function that SDL.h declares and the library
// exports, since its type comes from the declaration and its spelling goes to dlsym. One absent
// function makes the whole load fail, even if the game never calls it, so a new entry also raises
// what the installed library must offer. The order of names does not matter to either user, but
// all lines except the last need the trailing backslash.
#define QUARROW_SDL_FUNCTIONS(X)                                                                                       \
  X(SDL_CloseAudioDevice)                                                                                              \
  X(SDL_ConvertSurfaceFormat)                                                                                          \
  X(SDL_CreateRGBSurfaceWithFormat)                                                                                    \
  X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                                \
  X(SDL_CreateRenderer)                                                                                                \
  X(SDL_CreateSoftwareRenderer)                                                                                        \
  X(SDL_CreateTextureFromSurface)                                                                                      \
  X(SDL_CreateWindow)                                                                                                  \
  X(SDL_DestroyRenderer)                                                                                               \
  X(SDL_DestroyTexture)                                                                                                \
  X(SDL_DestroyWindow)                                                                                                 \
  X(SDL_DuplicateSurface)                                                                                              \
  X(SDL_FillRect)                                                                                                      \
  X(SDL_FreeSurface)                                                                                                   \
  X(SDL_GL_GetCurrentContext)                                                                                          \
  X(SDL_GL_GetProcAddress)                                                                                             \
  X(SDL_GameControllerClose)                                                                                           \
  X(SDL_GameControllerGetJoystick)                                                                                     \
  X(SDL_GameControllerOpen)                                                                                            \
  X(SDL_GetError)                                                                                                      \
  X(SDL_GetPerformanceCounter)                                                                                         \
  X(SDL_GetPerformanceFrequency)                                                                                       \
  X(SDL_GetPixelFormatName)                                                                                            \
  X(SDL_GetRendererInfo)                                                                                               \
  X(SDL_GetRendererOutputSize)                                                                                         \
  X(SDL_GetWindowDisplayMode)                                                                                          \
  X(SDL_GetWindowSize)                                                                                                 \
  X(SDL_GetWindowSurface)                                                                                              \
  X(SDL_Init)                                                                                                          \
  X(SDL_InitSubSystem)                                                                                                 \
  X(SDL_IntersectRect)                                                                                                 \
  X(SDL_JoystickInstanceID)                                                                                            \
  X(SDL_LockAudioDevice)                                                                                               \
  X(SDL_LockSurface)                                                                                                   \
  X(SDL_OpenAudioDevice)                                                                                               \
  X(SDL_PauseAudioDevice)                                                                                              \
  X(SDL_PollEvent)                                                                                                     \
  X(SDL_Quit)                                                                                                          \
  X(SDL_QuitSubSystem)                                                                                                 \
  X(SDL_RWFromConstMem)                                                                                                \
  X(SDL_RenderClear)                                                                                                   \
  X(SDL_RenderCopy)                                                                                                    \
  X(SDL_RenderCopyEx)                                                                                                  \
  X(SDL_RenderFillRect)                                                                                                \
  X(SDL_RenderFlush)                                                                                                   \
  X(SDL_RenderGeometry)                                                                                                \
  X(SDL_RenderPresent)                                                                                                 \
  X(SDL_RenderSetClipRect)                                                                                             \
  X(SDL_SetHint)                                                                                                       \
  X(SDL_SetHintWithPriority)                                                                                           \
  X(SDL_SetRenderDrawBlendMode)                                                                                        \
  X(SDL_SetRenderDrawColor)                                                                                            \
  X(SDL_SetTextureAlphaMod)                                                                                            \
  X(SDL_SetTextureBlendMode)                                                                                           \
  X(SDL_SetTextureColorMod)                                                                                            \
  X(SDL_SetTextureScaleMode)                                                                                           \
  X(SDL_SetWindowMinimumSize)                                                                                          \
  X(SDL_SetWindowSize)                                                                                                 \
  X(SDL_UnlockAudioDevice)                                                                                             \
  X(SDL_UnlockSurface)                                                                                                 \
  X(SDL_UpdateWindowSurface)                                                                                           \
  X(SDL_UpdateWindowSurfaceRects)                                                                                      \
  X(SDL_UpperBlit)                                                                                                     \
  X(SDL_WaitEvent)                                                                                                     \
  X(SDL_WaitEventTimeout)

namespace quarrow::sdl {

// One pointer for each listed function, under the function's own name so that the defines below
// can reach it by the same word. The loader owns the single table in use and writes it before
// publishing its address; after that it is read through const references only. When a function is
// missing, the other entries are still filled, but the table is not published.
struct FunctionTable {
// For SDL_Init this gives "decltype(&::SDL_Init) SDL_Init = nullptr;", a pointer with exactly the
// type of SDL's declaration, so arguments and results are checked as in a direct call. The leading
// :: keeps the lookup on SDL's function although the member takes the same name. Inside decltype
// the function is only named, not used, so no reference is left for the linker to resolve.
#define QUARROW_SDL_ENTRY(name) decltype(&::name) name = nullptr;
  // This must be expanded before the defines at the end of the header exist: with them in force,
  // the member names would themselves be replaced and the declarations would not parse.
  QUARROW_SDL_FUNCTIONS(QUARROW_SDL_ENTRY)
#undef QUARROW_SDL_ENTRY
};

// The name the library is loaded by.
inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// Loads the library (once). False, with the reason in error, when it cannot be: missing,
// damaged, or without a function of the list.
[[nodiscard]] bool Load(std::string& error);

namespace detail {
// Null until a load has succeeded, then the address of the loader's table for the rest of the
// process. Being an inline variable, it is one object shared by all the source files that include
// this header. The release store in Load pairs with the acquire loads: a thread that sees the
// address also sees the entries written before it. With relaxed ordering, a thread could get the
// address and still read null entries.
inline std::atomic<const FunctionTable*> loaded{nullptr};
// Load, ending the process with the reason on standard error when it fails: a caller that
// did not check Load first has no way on without SDL.
const FunctionTable& LoadOrExit();
}  // namespace detail

// The loaded functions.
inline const FunctionTable& Functions() {
  // The usual path of each SDL call once the library is in: one atomic load and no mutex, followed
  // by the call through the pointer.
  if (const FunctionTable* table = detail::loaded.load(std::memory_order_acquire)) {
    return *table;
  }
  // Reached only while nothing is published. Several threads may get here together; the mutex in
  // Load lets one fill the table while the others wait and then find it done. On failure the
  // process ends inside, so a reference that comes back refers to a filled table.
  return detail::LoadOrExit();
}

}  // namespace quarrow::sdl

// The loader itself names the functions as they are.
#ifndef QUARROW_SDL_LOADER
#define SDL_CloseAudioDevice (::quarrow::sdl::Functions().SDL_CloseAudioDevice)
// The defines take no parameters, so they replace the bare name too: SDL_Init without parentheses
// gives the stored function pointer, ready to be passed as a callback, while &SDL_Init would give
// the address of the table's member. The name within its own expansion is not replaced again,
// which is why it can name the member. Writing ::SDL_Init does not compile after this point, as
// the :: would stand before a parenthesis.
#define SDL_ConvertSurfaceFormat (::quarrow::sdl::Functions().SDL_ConvertSurfaceFormat)
#define SDL_CreateRGBSurfaceWithFormat (::quarrow::sdl::Functions().SDL_CreateRGBSurfaceWithFormat)
#define SDL_CreateRGBSurfaceWithFormatFrom (::quarrow::sdl::Functions().SDL_CreateRGBSurfaceWithFormatFrom)
#define SDL_CreateRenderer (::quarrow::sdl::Functions().SDL_CreateRenderer)
#define SDL_CreateSoftwareRenderer (::quarrow::sdl::Functions().SDL_CreateSoftwareRenderer)
#define SDL_CreateTextureFromSurface (::quarrow::sdl::Functions().SDL_CreateTextureFromSurface)
#define SDL_CreateWindow (::quarrow::sdl::Functions().SDL_CreateWindow)
// A define whose name is not in the list fails to compile where it is used, as the table has no
// such member. A listed name without a define compiles, but its calls go to SDL's own symbol and
// fail at the link.
#define SDL_DestroyRenderer (::quarrow::sdl::Functions().SDL_DestroyRenderer)
#define SDL_DestroyTexture (::quarrow::sdl::Functions().SDL_DestroyTexture)
#define SDL_DestroyWindow (::quarrow::sdl::Functions().SDL_DestroyWindow)
#define SDL_DuplicateSurface (::quarrow::sdl::Functions().SDL_DuplicateSurface)
#define SDL_FillRect (::quarrow::sdl::Functions().SDL_FillRect)
#define SDL_FreeSurface (::quarrow::sdl::Functions().SDL_FreeSurface)
#define SDL_GL_GetCurrentContext (::quarrow::sdl::Functions().SDL_GL_GetCurrentContext)
#define SDL_GL_GetProcAddress (::quarrow::sdl::Functions().SDL_GL_GetProcAddress)
#define SDL_GameControllerClose (::quarrow::sdl::Functions().SDL_GameControllerClose)
// SdlInput passes this result to SDL_JoystickInstanceID to get the id under which it keeps a pad.
#define SDL_GameControllerGetJoystick (::quarrow::sdl::Functions().SDL_GameControllerGetJoystick)
#define SDL_GameControllerOpen (::quarrow::sdl::Functions().SDL_GameControllerOpen)
// Reports errors of SDL itself. A failure to load the library never shows up here: Load hands back
// its own text, and a call made without a usable library ends the process.
#define SDL_GetError (::quarrow::sdl::Functions().SDL_GetError)
#define SDL_GetPerformanceCounter (::quarrow::sdl::Functions().SDL_GetPerformanceCounter)
#define SDL_GetPerformanceFrequency (::quarrow::sdl::Functions().SDL_GetPerformanceFrequency)
#define SDL_GetPixelFormatName (::quarrow::sdl::Functions().SDL_GetPixelFormatName)
#define SDL_GetRendererInfo (::quarrow::sdl::Functions().SDL_GetRendererInfo)
#define SDL_GetRendererOutputSize (::quarrow::sdl::Functions().SDL_GetRendererOutputSize)
#define SDL_GetWindowDisplayMode (::quarrow::sdl::Functions().SDL_GetWindowDisplayMode)
#define SDL_GetWindowSize (::quarrow::sdl::Functions().SDL_GetWindowSize)
#define SDL_GetWindowSurface (::quarrow::sdl::Functions().SDL_GetWindowSurface)
#define SDL_Init (::quarrow::sdl::Functions().SDL_Init)
// Counted by SDL for each subsystem, so a successful call needs one SDL_QuitSubSystem.
// SdlAudioDevice keeps the balance by creating its object only after this has succeeded and
// quitting in the destructor.
#define SDL_InitSubSystem (::quarrow::sdl::Functions().SDL_InitSubSystem)
#define SDL_IntersectRect (::quarrow::sdl::Functions().SDL_IntersectRect)
#define SDL_JoystickInstanceID (::quarrow::sdl::Functions().SDL_JoystickInstanceID)
// SDL runs the audio callback on a thread of its own and holds it off while this lock is taken.
// SdlAudioDevice changes its mixer only between this and SDL_UnlockAudioDevice once the device is
// running.
#define SDL_LockAudioDevice (::quarrow::sdl::Functions().SDL_LockAudioDevice)
#define SDL_LockSurface (::quarrow::sdl::Functions().SDL_LockSurface)
// Returns 0 on failure, which SdlAudioDevice also uses as its mark for having no device to close.
#define SDL_OpenAudioDevice (::quarrow::sdl::Functions().SDL_OpenAudioDevice)
// A device opens paused, and passing 0 starts it. SdlAudioDevice does so last, after setting the
// channel count and mixer that its callback reads.
#define SDL_PauseAudioDevice (::quarrow::sdl::Functions().SDL_PauseAudioDevice)
#define SDL_PollEvent (::quarrow::sdl::Functions().SDL_PollEvent)
#define SDL_Quit (::quarrow::sdl::Functions().SDL_Quit)
// Replacement works on whole names, so the define of SDL_Quit leaves this longer one alone, and
// each needs its own line.
#define SDL_QuitSubSystem (::quarrow::sdl::Functions().SDL_QuitSubSystem)
#define SDL_RWFromConstMem (::quarrow::sdl::Functions().SDL_RWFromConstMem)
#define SDL_RenderClear (::quarrow::sdl::Functions().SDL_RenderClear)
#define SDL_RenderCopy (::quarrow::sdl::Functions().SDL_RenderCopy)
#define SDL_RenderCopyEx (::quarrow::sdl::Functions().SDL_RenderCopyEx)
#define SDL_RenderFillRect (::quarrow::sdl::Functions().SDL_RenderFillRect)
#define SDL_RenderFlush (::quarrow::sdl::Functions().SDL_RenderFlush)
#define SDL_RenderGeometry (::quarrow::sdl::Functions().SDL_RenderGeometry)
#define SDL_RenderPresent (::quarrow::sdl::Functions().SDL_RenderPresent)
#define SDL_RenderSetClipRect (::quarrow::sdl::Functions().SDL_RenderSetClipRect)
#define SDL_SetHint (::quarrow::sdl::Functions().SDL_SetHint)
#define SDL_SetHintWithPriority (::quarrow::sdl::Functions().SDL_SetHintWithPriority)
#define SDL_SetRenderDrawBlendMode (::quarrow::sdl::Functions().SDL_SetRenderDrawBlendMode)
#define SDL_SetRenderDrawColor (::quarrow::sdl::Functions().SDL_SetRenderDrawColor)
#define SDL_SetTextureAlphaMod (::quarrow::sdl::Functions().SDL_SetTextureAlphaMod)
#define SDL_SetTextureBlendMode (::quarrow::sdl::Functions().SDL_SetTextureBlendMode)
#define SDL_SetTextureColorMod (::quarrow::sdl::Functions().SDL_SetTextureColorMod)
#define SDL_SetTextureScaleMode (::quarrow::sdl::Functions().SDL_SetTextureScaleMode)
#define SDL_SetWindowMinimumSize (::quarrow::sdl::Functions().SDL_SetWindowMinimumSize)
#define SDL_SetWindowSize (::quarrow::sdl::Functions().SDL_SetWindowSize)
#define SDL_UnlockAudioDevice (::quarrow::sdl::Functions().SDL_UnlockAudioDevice)
#define SDL_UnlockSurface (::quarrow::sdl::Functions().SDL_UnlockSurface)
#define SDL_UpdateWindowSurface (::quarrow::sdl::Functions().SDL_UpdateWindowSurface)
#define SDL_UpdateWindowSurfaceRects (::quarrow::sdl::Functions().SDL_UpdateWindowSurfaceRects)
// SDL_BlitSurface is a macro of SDL.h that stands for this name, so calls written that way are
// redirected here as well. The list has to hold the real function, because the macro's name is not
// a symbol in the library.
#define SDL_UpperBlit (::quarrow::sdl::Functions().SDL_UpperBlit)
#define SDL_WaitEvent (::quarrow::sdl::Functions().SDL_WaitEvent)
#define SDL_WaitEventTimeout (::quarrow::sdl::Functions().SDL_WaitEventTimeout)
#endif
