/*
 * Watches and drives another program's window from outside, through Xlib. A Connection comes
 * first: it supplies the Display the other calls take, and its error handler lets them meet a
 * vanished window without ending the process. Lookups by title or by process go through one tree
 * search, property questions through one reader, and the waits repeat such a look in waitUntil
 * until it succeeds or time runs out. Reading a field's text goes through xdotool and xclip
 * instead of the Display.
 */
#include "x11_probe.hpp"

#include "process_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <vector>

namespace verimora::x11 {

Connection::Connection() : display_(XOpenDisplay(nullptr)) {
  // Throwing here means the destructor does not run, so XCloseDisplay is not handed a null
  // display. The handler set below belongs to the whole process, not to this connection; Xlib's
  // default one would exit on the first error.
  if (display_ == nullptr) throw std::runtime_error("cannot open the X display");
  // Windows come and go while we walk the tree; a vanished one is not an error.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

Connection::~Connection() { XCloseDisplay(display_); }

namespace {

// One property's raw value; empty when the window lacks it.
struct Property {
  // None marks an absent property. A property that exists with another type than the one asked for
  // still reports its type, but brings no data.
  Atom type = None;
  int format = 0;
  std::vector<unsigned char> bytes;
  std::vector<long> longs;  // format 32 arrives as an array of long
};

// maxLongs counts 32-bit units whatever the format, so 1024 lets through up to 4096 bytes of text;
// a longer value is cut there.
Property readProperty(Display* display, Window window, Atom atom, Atom wantedType, long maxLongs) {
  Property property;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, atom, 0, maxLongs, False, wantedType, &property.type, &property.format,
                         &count, &after, &data) != Success) {
    return {};
  }
  if (data != nullptr) {
    if (property.format == 32) {
      // Xlib stores each 32-bit item in a C long, 8 bytes on 64-bit Linux, so reading the data as
      // 32-bit integers would mix values with padding.
      const auto* values = reinterpret_cast<const long*>(data);
      property.longs.assign(values, values + count);
    } else if (property.format == 8) {
      property.bytes.assign(data, data + count);
    }
    XFree(data);
  }
  return property;
}

using WindowTest = std::function<bool(Display*, Window)>;

// Depth-first search that stops at the first viewable match. From the root, depth 2 covers three
// levels: its children, their children and one level more. This is needed because a window manager
// may put the program's window inside a frame of its own.
std::optional<Window> search(Display* display, Window parent, const WindowTest& wanted, int depth) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        wanted(display, children[i])) {
      found = children[i];
    } else if (depth > 0) {
      found = search(display, children[i], wanted, depth - 1);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

std::string windowTitle(Display* display, Window window) {
  const auto name = readProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                 XInternAtom(display, "UTF8_STRING", False), 1024);
  // The type decides, not the length: a title that is present but empty is returned as empty,
  // without falling back to the older WM_NAME.
  if (name.type != None) return {name.bytes.begin(), name.bytes.end()};
  std::string title;
  char* legacyName = nullptr;
  if (XFetchName(display, window, &legacyName) && legacyName != nullptr) {
    title = legacyName;
    XFree(legacyName);
  }
  return title;
}

std::optional<Window> findWindow(Display* display, const std::string& title) {
  return search(
      display, DefaultRootWindow(display), [&title](Display* d, Window w) { return windowTitle(d, w) == title; }, 2);
}

std::optional<Window> waitForWindow(Display* display, const std::string& title, std::chrono::milliseconds timeout) {
  std::optional<Window> window;
  // The condition also stores its result, so after a timeout the last failed look has left this
  // empty.
  waitUntil([&] { return (window = findWindow(display, title)).has_value(); }, timeout, std::chrono::milliseconds(2));
  return window;
}

std::optional<Window> waitForWindowOf(Display* display, pid_t pid, std::chrono::milliseconds timeout) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  const auto ownedByPid = [&](Display* d, Window w) {
    const auto owner = readProperty(d, w, pidAtom, XA_CARDINAL, 1);
    // The size test comes first because a window without the property yields no values to index.
    return owner.longs.size() == 1 && owner.longs[0] == pid;
  };
  std::optional<Window> window;
  waitUntil([&] { return (window = search(display, DefaultRootWindow(display), ownedByPid, 2)).has_value(); }, timeout,
            std::chrono::milliseconds(2));
  return window;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
  // The steady clock keeps the timeout right when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Looking before checking the deadline gives even a zero timeout one look, and a last look
    // follows the final sleep.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);  // between two looks at the condition
  }
}

std::optional<Pixels> capture(Display* display, Window window, std::optional<Geometry> region) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
  Geometry area = region.value_or(Geometry{0, 0, attributes.width, attributes.height});
  // Cuts the region to the window: at width 1440, x 1400 with width 100 leaves 40 columns, while x
  // 1500 becomes 1440 with width 0 and gives no picture.
  area.x = std::clamp(area.x, 0, attributes.width);
  area.y = std::clamp(area.y, 0, attributes.height);
  area.width = std::min(area.width, attributes.width - area.x);
  area.height = std::min(area.height, attributes.height - area.y);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  XImage* image = XGetImage(display, window, area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  // XGetImage also fails when part of the area lies off the screen or the window was unmapped
  // since the check above.
  if (image == nullptr) return std::nullopt;
  Pixels pixels{area.width, area.height, {}};
  pixels.rgb.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
  // Polled many times a second: read 32-bit rows directly, other layouts pixel by pixel.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000;
  for (int y = 0; y < pixels.height; ++y) {
    // Rows are found by bytes_per_line, since an image may pad its rows beyond the visible width.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(image->data + static_cast<long>(y) * image->bytes_per_line);
    for (int x = 0; x < pixels.width; ++x) {
      // The mask drops the byte above the colour, so 0xff336699 and 0x00336699 count as one
      // colour.
      pixels.rgb.push_back(direct ? (row[x] & 0xffffff)
                                  : static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xffffff));
    }
  }
  XDestroyImage(image);
  return pixels;
}

// Samples every step-th row and column, with y1 exclusive. For rows -5 to 2000 of a 900-high
// picture and step 4 it reads rows 0, 4, up to 896. The step must be positive or the loops would
// not advance.
int distinctColours(const Pixels& pixels, int y0, int y1, int step) {
  std::unordered_set<std::uint32_t> colours;
  for (int y = std::max(0, y0); y < std::min(y1, pixels.height); y += step) {
    for (int x = 0; x < pixels.width; x += step) colours.insert(pixels.at(x, y));
  }
  return static_cast<int>(colours.size());
}

Geometry geometry(Display* display, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  int x = 0;
  int y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame;
  // translating the window's own corner gives its place on the screen.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

std::optional<Geometry> minimumSizeHint(Display* display, Window window) {
  XSizeHints hints{};
  long supplied = 0;
  // Without the PMinSize flag the minimum fields carry no meaning, even when other hints were
  // read.
  if (!XGetWMNormalHints(display, window, &hints, &supplied) || !(hints.flags & PMinSize)) return std::nullopt;
  return Geometry{0, 0, hints.min_width, hints.min_height};
}

bool hasProperty(Display* display, Window window, const char* name) {
  // True asks for an existing atom only: if no client has ever used the name, no window can have
  // the property, and polling does not create the atom.
  const Atom atom = XInternAtom(display, name, True);
  return atom != None && readProperty(display, window, atom, AnyPropertyType, 1).type != None;
}

// The property stays once set, so a caller waiting for a second load must delete it first.
bool waitForPageReady(Display* display, Window window, std::chrono::milliseconds timeout) {
  return waitUntil([&] { return hasProperty(display, window, "_VERIMORA_PAGE_READY"); }, timeout);
}

std::optional<Geometry> iconSize(Display* display, Window window) {
  // The icon data starts with width and height, followed by the pixels, so two values suffice;
  // with several icons this is the first one's size.
  const auto icon = readProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 2);
  if (icon.longs.size() != 2) return std::nullopt;
  return Geometry{0, 0, static_cast<int>(icon.longs[0]), static_cast<int>(icon.longs[1])};
}

// Asks the program to close as a window manager would, so its own close handling runs; destroying
// the window would bypass that.
void sendDeleteWindow(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &event);
  // Without the flush the request could sit in Xlib's buffer while the caller waits for the
  // process to exit.
  XFlush(display);
}

std::optional<std::string> copiedFieldText(Window window, std::optional<Point> clickAt,
                                           std::chrono::milliseconds timeout) {
  const auto run = [](const std::vector<std::string>& argv) { return process::output(argv).has_value(); };
  // Placed on the clipboard first, so that older content is not mistaken for the field's text. It
  // goes into a single-quoted shell string and so must hold no single quote.
  const std::string sentinel = "-- nothing copied --";
  // xclip keeps the selection in the background until another program takes it.
  if (!run({"sh", "-c", "printf %s '" + sentinel + "' | xclip -selection clipboard -i >/dev/null 2>&1"})) {
    return std::nullopt;
  }
  // The click is in window coordinates and gives the field the focus; without one, the keys below
  // go to whatever already has it.
  if (clickAt && !run({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(clickAt->x),
                       std::to_string(clickAt->y), "click", "1"})) {
    return std::nullopt;
  }
  if (!run({"xdotool", "key", "ctrl+a", "ctrl+c"})) return std::nullopt;
  std::optional<std::string> text;
  waitUntil(
      [&] {
        text = process::output({"xclip", "-selection", "clipboard", "-o"});
        // The copy happens in the other program some time after the keys are sent, so a failed
        // read or the sentinel means look again.
        return text && *text != sentinel;
      },
      timeout, std::chrono::milliseconds(50));
  if (!text || *text == sentinel) return std::nullopt;
  return text;
}

}  // namespace verimora::x11
