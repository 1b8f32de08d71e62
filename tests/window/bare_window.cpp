// A bare freeglut window, the yardstick of window_program_bench key-latency:
// 640x480, titled "Bare window", it flips its colour (black, white) at every
// key press and draws only in a timer of the display's tick, as the
// simulator's window does, so the way from a key to the screen is the
// simulator's without the simulator.
//   window_bare_window
#include <GL/freeglut.h>

#include "platform/window/display.h"

namespace {

// The colour that the keys ask for, and the one on the window (different at
// the start, so that the first tick draws).
bool lit = false;
bool drawn_lit = true;

void draw() {
    const float level = lit ? 1.0f : 0.0f;
    glClearColor(level, level, level, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    drawn_lit = lit;
}

void tick(int) {
    glutTimerFunc(signsim::window::DISPLAY_TICK_MS, tick, 0);
    if (lit != drawn_lit) draw();
}

void keyboard(unsigned char, int, int) { lit = !lit; }
void special(int, int, int) { lit = !lit; }

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(640, 480);
    glutCreateWindow("Bare window");
    // An exposed window is drawn at once, as the simulator's is.
    glutDisplayFunc(draw);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(special);
    glutTimerFunc(signsim::window::DISPLAY_TICK_MS, tick, 0);
    glutMainLoop();
    return 0;
}
