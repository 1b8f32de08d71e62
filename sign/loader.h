// Start-up loading: delay calibration, seeding, the sixteen start-up files,
// the fault draw and the blank drawing of both signs.
#pragma once

#include <string>

namespace signsim {

struct System;
struct SignModel;

// Takes the freshly created sign model to the state the system runs in, and
// shows both signs blank. Called once, after the graphics page is set up.
void load_sign_data(System& sys);

// The steps of load_sign_data, in their order. Each one works on its own on
// the model it is given, so it can also be run alone.

// Counts the passes of a loop that reads the time of day until just over one
// second has passed, and stores the count divided by 90 in delay_loop_count.
// A suspension of the program during the count starts it again when the
// program goes on, so the second counted is one in which the program ran.
void calibrate_delay(System& sys);
// Everything after the calibration: seeding, the start-up files with the fault
// draw, and the blank drawing.
void load_after_calibration(System& sys);
// Seeds the random numbers from a new reading of the time of day.
void seed_random_numbers(System& sys);

// Files 1-13: express frame, alphabets, glyph widths, the eight fonts and the
// two scan orders.
void read_express_frame(System& sys);
void read_alphabets(System& sys);
void read_glyph_widths(System& sys);
void read_fonts(System& sys);
void read_scan_orders(System& sys);

// What the configuration file holds for the rest of loading only.
struct LoadingSettings {
    float second_lit_colour = 0;
    std::string programme_name;
};
// "config.lpx": group 1 (the two fault rates), the fault draw, group 2 (the
// colours, page time, wipe order, destination modules and programme name),
// then the bound on destination_modules.
LoadingSettings read_configuration(System& sys);
// Draws the fault of every exterior dot (rows 0-15, columns 0-127) and then of
// every interior dot (rows 0-6, columns 0-95), one random value each.
void draw_fault_masks(System& sys, float stuck_dark_permille, float stuck_lit_permille);
// Forces destination_modules into 3-6.
void bound_destination_modules(SignModel& model);
// "prog\" + name + ".lpx": records of eight texts until the end of the file
// or until 1000 records.
void read_programme(System& sys, const std::string& programme_name);
// "szin.lpx": the lit colour of every exterior dot.
void read_colour_map(System& sys, float second_lit_colour);
// Both signs in their blank state, row by row (each exterior row in one run
// from column 0), with no pause.
void draw_blank_at_start(System& sys);

}  // namespace signsim
