/*
 * Opens an SDL window with its OpenGL context, translates SDL's queued events into WindowEvents
 * and passes size changes on to Screen. The other methods use the SDL window made by Open without
 * checking it, so they need an Open that succeeded. Injected pointer events enter SDL's queue and
 * come back through PollEvents like real ones. SDL measures y from the top and WindowEvent from
 * the bottom, so both directions flip it.
 */
#include "platform/render/Window.h"

#include <SDL2/SDL.h>

#include "platform/render/Screen.h"

namespace render {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display for a window: ") + SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before either.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  std::unique_ptr<Window> w(new Window());
  w->impl_ = std::make_unique<Impl>();
  w->impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!w->impl_->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) {
    error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    SDL_DestroyWindow(w->impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Waits for the display's refresh on each swap. The result is not checked: a driver that refuses
  // still leaves a usable window.
  SDL_GL_SetSwapInterval(1);
  int dw = width, dh = height;
  // Screen gets the drawable's real size in pixels, which may differ from the size asked for.
  SDL_GL_GetDrawableSize(w->impl_->window, &dw, &dh);
  Screen::SetSize(dw, dh);
  return w;
}

Window::~Window() {
  if (!impl_) return;
  // The context goes first, while the window it was made for still exists.
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {
// Keys without a case are still reported, as Other. Keycodes follow the keyboard layout, so A and
// D mean the letters, not fixed places on the keyboard.
Key KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_a: return Key::A;
    case SDLK_d: return Key::D;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_F9: return Key::F9;
    case SDLK_F10: return Key::F10;
    default: return Key::Other;
  }
}
}  // namespace

std::vector<WindowEvent> Window::PollEvents() {
  std::vector<WindowEvent> out;
  SDL_Event e;
  // Read once, so every pointer event in this batch is flipped against the same height: at 600,
  // SDL's y of 100 becomes 500.
  const float h = float(height());
  while (SDL_PollEvent(&e)) {
    WindowEvent w;
    switch (e.type) {
      case SDL_QUIT: w.type = WindowEventType::Quit; break;
      case SDL_WINDOWEVENT:
        // One minimise may bring both SDL events, so callers can see two Background events in a
        // row.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          w.type = WindowEventType::Background;
          break;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
          w.type = WindowEventType::Foreground;
          break;
        }
        // SDL sends this event for size changes made by the program as well as by the user, so
        // Resize is covered too. Here `continue` goes on to the next SDL event and reports nothing
        // for this one.
        if (e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) continue;
        w.type = WindowEventType::Resized;
        SDL_GL_GetDrawableSize(impl_->window, &w.width, &w.height);
        Screen::SetSize(w.width, w.height);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) continue;
        w.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::PointerDown : WindowEventType::PointerUp;
        w.position = {float(e.button.x), h - float(e.button.y)};
        break;
      case SDL_MOUSEMOTION:
        w.type = WindowEventType::PointerMove;
        w.position = {float(e.motion.x), h - float(e.motion.y)};
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // A held key makes SDL repeat its key-down; dropping the repeats leaves one KeyDown per
        // press.
        if (e.key.repeat) continue;
        w.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
        w.key = KeyOf(e.key.keysym.sym);
        break;
      default: continue;
    }
    out.push_back(w);
  }
  return out;
}

void Window::InjectPointer(WindowEventType type, engine::Vec2 position) {
  SDL_Event e{};
  // Undoes the flip PollEvents will make: at height 600, y of 500 is queued as 100 and comes back
  // as 500. Fractions of a pixel are cut off.
  const int x = int(position.x), y = height() - int(position.y);
  const Uint32 id = SDL_GetWindowID(impl_->window);
  if (type == WindowEventType::PointerMove) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
  } else if (type == WindowEventType::PointerDown || type == WindowEventType::PointerUp) {
    e.type = type == WindowEventType::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    // PollEvents drops other buttons, so the event must name the left one.
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == WindowEventType::PointerDown ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  } else {
    // Types other than the three pointer ones queue nothing.
    return;
  }
  SDL_PushEvent(&e);
}

void Window::Swap() { SDL_GL_SwapWindow(impl_->window); }

void Window::Resize(int width, int height) { SDL_SetWindowSize(impl_->window, width, height); }

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(impl_->window, &w, &h);
  return h;
}

}  // namespace render
