// Preloaded into the program by the window checks: the first time any code
// asks the X server for an atom (freeglut does, inside glutInit, just after
// it opens its connection), this library opens a connection of its own to
// the same display, as a library may do while freeglut starts, and keeps it
// open, reading nothing from it.
#include <X11/Xlib.h>
#include <dlfcn.h>

extern "C" Atom XInternAtom(Display* x, const char* name, Bool only_if_exists) {
    using Intern = Atom (*)(Display*, const char*, Bool);
    static const auto real = reinterpret_cast<Intern>(dlsym(RTLD_NEXT, "XInternAtom"));
    // Set before the connection is opened: opening it may ask for atoms
    // itself, and so come back here.
    static bool opened = false;
    if (!opened) {
        opened = true;
        static Display* const own = XOpenDisplay(DisplayString(x));
        (void)own;
    }
    return real(x, name, only_if_exists);
}
