/* Asks a top-level window, found by its exact name, to close, the way a
 * window manager's close button does: a WM_DELETE_WINDOW client message.
 * Built in the archive's build root, so it runs wherever the archive must.
 * Usage: close-window NAME   (DISPLAY names the X server) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static Window Find(Display* display, Window window, const char* name) {
  char* title = NULL;
  if (XFetchName(display, window, &title) && title != NULL) {
    const int same = strcmp(title, name) == 0;
    XFree(title);
    if (same) return window;
  }
  Window root, parent, *children = NULL;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i)
      found = Find(display, children[i], name);
    if (children != NULL) XFree(children);
  }
  return found;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s NAME\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 1;
  }
  const Window window = Find(display, DefaultRootWindow(display), argv[1]);
  if (window == 0) {
    fprintf(stderr, "%s: no window named \"%s\"\n", argv[0], argv[1]);
    return 1;
  }
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return 0;
}
