/*
 * Draws a window's picture through MIT-SHM. OpenOn opens a second X connection and refuses
 * displays and pixel layouts it cannot serve; Open gets there from an SDL window. Then a frame
 * goes round in order: WaitShown, Fit for the pixels to draw on, Show to send the changed part.
 * Everything is kept in one Connection, whose image is null whenever there is no attached segment,
 * so Show does nothing after a failed Fit.
 */
#include "host/window/x11_canvas.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <string_view>

struct X11Canvas::Connection {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  // Extension event numbers are handed out by the server, so this is worked out in OpenOn.
  int completionEvent = 0;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool flipPending = false;
};

namespace {

// Errors of the attach, which fails where the server cannot reach the memory; errors on
// any other connection go where they went.
Display* attaching = nullptr;
bool attachFailed = false;
int (*previousHandler)(Display*, XErrorEvent*) = nullptr;

int AttachError(Display* display, XErrorEvent* error) {
  // Xlib has one error handler for the whole process, so errors of other connections arrive here
  // too.
  if (display != attaching) return previousHandler != nullptr ? previousHandler(display, error) : 0;
  attachFailed = true;
  return 0;
}

// The image and its segment, detached from the server.
void FreeImage(X11Canvas::Connection& k) {
  k.image->data = nullptr;  // the segment's, not Xlib's to free
  XDestroyImage(k.image);
  k.image = nullptr;
  shmdt(k.segment.shmaddr);
  k.segment = XShmSegmentInfo{};
  k.flipPending = false;
}

// XShmAttach only queues a request. XSync makes the round trip that brings back a refusal while
// AttachError is still installed; without it the error would reach the restored handler and the
// attach would seem to have worked.
bool Attach(Display* display, XShmSegmentInfo* segment) {
  attaching = display;
  attachFailed = false;
  previousHandler = XSetErrorHandler(AttachError);
  const bool sent = XShmAttach(display, segment) != 0;
  XSync(display, False);
  XSetErrorHandler(previousHandler);
  attaching = nullptr;
  return sent && !attachFailed;
}

// Shared memory reaches the server only on this machine.
bool IsLocal(const char* name) {
  // ":0" and "unix:0" pass, "localhost:10.0" does not; a null name becomes empty and is refused.
  const std::string_view n(name != nullptr ? name : "");
  return n.starts_with(':') || n.starts_with("unix:");
}

}  // namespace

bool X11Canvas::WindowOf(SDL_Window* window, std::string* displayName, unsigned long* id) {
  SDL_SysWMinfo info;
  // SDL reads the version to know the struct's layout, so it is filled in before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  const char* name = XDisplayString(info.info.x11.display);
  *displayName = name != nullptr ? name : "";
  *id = info.info.x11.window;
  return true;
}

std::unique_ptr<X11Canvas> X11Canvas::Open(SDL_Window* window) {
  std::string name;
  unsigned long id = 0;
  if (!WindowOf(window, &name, &id)) return nullptr;
  return OpenOn(name.c_str(), id);
}

std::unique_ptr<X11Canvas> X11Canvas::OpenOn(const char* name, unsigned long window) {
  if (!IsLocal(name)) return nullptr;
  auto c = std::make_unique<Connection>();
  c->display = XOpenDisplay(name);
  if (c->display == nullptr) return nullptr;
  // From here the destructor closes the display, so the early returns below need no cleanup.
  std::unique_ptr<X11Canvas> canvas(new X11Canvas(std::move(c)));
  Connection& k = *canvas->connection;
  k.window = window;
  XWindowAttributes attributes{};
  if (XShmQueryExtension(k.display) != True || XGetWindowAttributes(k.display, k.window, &attributes) == 0) return nullptr;
  const Visual* v = attributes.visual;
  // Pixels are written as uint32_t, so 0x00112233 must lie in memory as 33 22 11 00.
  if (attributes.depth != 24 || v->red_mask != 0xFF0000 || v->green_mask != 0x00FF00 || v->blue_mask != 0x0000FF ||
      ImageByteOrder(k.display) != LSBFirst) {
    return nullptr;
  }
  k.visual = attributes.visual;
  k.depth = attributes.depth;
  k.gc = XCreateGC(k.display, k.window, 0, nullptr);
  k.completionEvent = XShmGetEventBase(k.display) + ShmCompletion;
  return canvas;
}

X11Canvas::X11Canvas(std::unique_ptr<Connection> c) : connection(std::move(c)) {}

X11Canvas::~X11Canvas() {
  DropImage();
  // Null when OpenOn gave up before making it.
  if (connection->gc != nullptr) XFreeGC(connection->display, connection->gc);
  XCloseDisplay(connection->display);
}

void X11Canvas::DropImage() {
  Connection& k = *connection;
  if (k.image == nullptr) return;
  XShmDetach(k.display, &k.segment);
  // The server has handled the detach, and any put queued before it, before the memory is unmapped
  // here.
  XSync(k.display, False);
  FreeImage(k);
}

Canvas X11Canvas::Fit() {
  Connection& k = *connection;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(k.display, k.window, &attributes) == 0) return Canvas{};
  if (k.image != nullptr && k.image->width == attributes.width && k.image->height == attributes.height) {
    // The stride is in pixels: 3200 bytes a line give 800.
    return Canvas{reinterpret_cast<uint32_t*>(k.image->data), k.image->width, k.image->height, k.image->bytes_per_line / 4};
  }
  DropImage();
  // With null data this makes only the header; its bytes_per_line then sizes the segment, 3200 *
  // 600 = 1920000 bytes for 800 by 600.
  XImage* image = XShmCreateImage(k.display, k.visual, static_cast<unsigned>(k.depth), ZPixmap, nullptr, &k.segment,
                                  static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height));
  if (image == nullptr) return Canvas{};
  // Depth 24 may also be packed in three bytes a pixel, which uint32_t access cannot use.
  if (image->bits_per_pixel != 32) {
    XDestroyImage(image);
    return Canvas{};
  }
  k.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
  void* memory = k.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(k.segment.shmid, nullptr, 0);
  if (k.segment.shmid >= 0) shmctl(k.segment.shmid, IPC_RMID, nullptr);  // freed once both sides let go
  if (memory == reinterpret_cast<void*>(-1)) {
    XDestroyImage(image);
    k.segment = XShmSegmentInfo{};
    return Canvas{};
  }
  k.segment.shmaddr = image->data = static_cast<char*>(memory);
  k.segment.readOnly = False;
  // Set before the attach because FreeImage works on k.image.
  k.image = image;
  if (!Attach(k.display, &k.segment)) {
    FreeImage(k);
    return Canvas{};
  }
  return Canvas{reinterpret_cast<uint32_t*>(image->data), image->width, image->height, image->bytes_per_line / 4};
}

void X11Canvas::Show(const PictureRect& area) {
  Connection& k = *connection;
  if (k.image == nullptr || area.width <= 0 || area.height <= 0) return;
  // Source and target positions are the same, as image and window share one coordinate system. The
  // final True asks for the completion event WaitShown looks for.
  XShmPutImage(k.display, k.window, k.gc, k.image, area.x, area.y, area.x, area.y, static_cast<unsigned>(area.width),
               static_cast<unsigned>(area.height), True);
  XFlush(k.display);
  k.flipPending = true;
}

void X11Canvas::WaitShown(int timeoutMs) {
  Connection& k = *connection;
  const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(timeoutMs);
  XEvent event;
  // The queue is checked before each poll, since Xlib may already have read the event off the
  // socket. Other events also wake the poll, so the remainder is recomputed: with 20 ms allowed
  // and a wake after 8, the next poll gets 12.
  while (k.flipPending && XCheckTypedEvent(k.display, k.completionEvent, &event) != True) {
    const Uint64 now = SDL_GetTicks64();
    pollfd fd{ConnectionNumber(k.display), POLLIN, 0};
    // A server that does not answer in time is not waited for: the next frame is drawn regardless.
    if (now >= deadline || poll(&fd, 1, static_cast<int>(deadline - now)) <= 0) break;
  }
  k.flipPending = false;
}
