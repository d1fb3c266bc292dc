// The handlers MainWndProc dispatches to, grouped by the file that holds
// them. Each returns the window procedure's result for its message.
#pragma once

#include <os2.h>

#include "korvane/screen.h"
#include "korvane_app.h"
#include "steps/step_codes.h"

namespace korvane {

// resources.cpp
void install_resources();

// The two ways every branch of the window procedure ends (the runtime's).
using kv::screen::home_cursor;     // hide, hom_cur, show
using kv::screen::restore_cursor;  // hide, wmove to the form cursor, show

// window_events.cpp
MRESULT on_create(HWND hwnd);
MRESULT on_size(HWND hwnd, MPARAM mp2);
MRESULT on_set_focus(HWND hwnd, MPARAM mp2);
MRESULT on_destroy();

// startup_screens.cpp
MRESULT on_paint(HWND hwnd);
void show_welcome_again(HWND hwnd);  // the welcome screen, when it is what the window shows

// key_dispatch.cpp
MRESULT on_char(HWND hwnd);

// mouse.cpp
MRESULT on_button1(HWND hwnd);
MRESULT on_button2or3(HWND hwnd);

// commands.cpp
MRESULT on_command(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// typewriter.cpp: the plain typing surface of the menu state.
void typewriter_advance();
void typewriter_back();
void typewriter_store(HWND hwnd, char ch, bool dead_key);

// entry/: data entry on a form in use, and the index repair mode
MRESULT search_record(HWND hwnd);                // Ctrl+F1 and a click after F1, Esc, Delete
MRESULT update_record(HWND hwnd);                // F3
MRESULT insert_record(HWND hwnd);                // F4 and a click after it
MRESULT delete_record(HWND hwnd);                // F7
MRESULT browse_records(HWND hwnd, USHORT vkey);  // PageUp, PageDown, Home, End
MRESULT related_form_search(HWND hwnd);          // Insert and a click after it
MRESULT clear_entry(HWND hwnd);                  // Delete
MRESULT open_selected_form(HWND hwnd);           // Enter in the form list
// From step 3 of taking a form into use: do_Open, and naming and creating
// the files a built form lacks. Form-Build and the referential form
// number continue here.
MRESULT open_form_files(HWND hwnd);
MRESULT enter_repair_mode(HWND hwnd);  // F9
// Esc in the repair mode: its status and help lines give way to the ready
// state's key help line.
void leave_repair_mode(HWND hwnd);
bool is_relational_form();   // own number differs from the referential one
void reset_related_forms();  // welcome screen: no related form found yet

// designer/: the form designer
MRESULT file_new(HWND hwnd);
MRESULT form_create(HWND hwnd);
MRESULT form_field(HWND hwnd);
MRESULT form_build(HWND hwnd);
MRESULT form_option(HWND hwnd);
MRESULT paint_field_cell(HWND hwnd);                     // Space or a character with "Set" chosen
MRESULT take_referential_number(HWND hwnd, USHORT chr);  // typing the referential form number
MRESULT end_referential_number(HWND hwnd);               // Enter after it

// files/: the Directory/Path dialog and the form list
void run_directory_dialog(HWND hwnd);
int list_forms(HWND hwnd);  // selects the first form; 0 or -1..-6, also in errcde
MRESULT form_list_up(HWND hwnd);
MRESULT form_list_down(HWND hwnd);

// listing.cpp
MRESULT show_index_listing(HWND hwnd);  // F2 and a click while listing
// The listing from the node of the current index position (its step after
// the guards; PageDown and PageUp on alphabetic keys enter here). The
// index must be open.
MRESULT continue_index_listing(HWND hwnd);
MRESULT print_index_listing(HWND hwnd);    // F5
MRESULT print_records(HWND hwnd);          // F6
MRESULT print_screen(HWND hwnd);           // PrintScreen
MRESULT pick_listing_entry(HWND hwnd);     // Enter or a click in the listing
MRESULT leave_index_listing(HWND hwnd);    // Esc in the listing: the form as before F2
MRESULT listing_next_page(HWND hwnd);      // '+'
MRESULT listing_previous_line(HWND hwnd);  // Up
MRESULT listing_next_line(HWND hwnd);      // Down
void release_index_buffer();               // the welcome screen drops B_tree

// steps/table_commands.cpp: the Table menu and Oop-Open
MRESULT table_alloc(HWND hwnd);
MRESULT table_load(HWND hwnd);  // also a left click after "Open the .OOP file first."
MRESULT table_store(HWND hwnd);
MRESULT table_option(HWND hwnd);
MRESULT oop_open(HWND hwnd);
// steps/source_dialog.cpp
MRESULT oop_source(HWND hwnd);
// step_programs.cpp
MRESULT oop_syntax(HWND hwnd);
MRESULT oop_run(HWND hwnd);

// steps/: statement entry and the interpreter
bool step_waits_for_click();  // a run was started: the right mouse button continues it
MRESULT resume_step(HWND hwnd);
// A data-entry command finished the step a run handed over: the run goes on.
MRESULT step_go_on(HWND hwnd);
// A running SEARCH goes on by itself when the related-form walk ends.
bool step_search_goes_on();

}  // namespace korvane
