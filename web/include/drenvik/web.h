// The page's module: the core and drenvik::window behind a small C interface, so that the page's
// script only moves text between its fields and here. Text goes in and comes out as UTF-16, as the
// browser's fields hold it (a surrogate pair is one position, and so is a lone surrogate).
//
// The page writes a field's text into the room drenvik_field gives, calls one of the functions
// below, and reads what it gave from drenvik_out. Structured answers (the forms, the worksheet)
// are JSON, which the script parses and lays out without deciding anything.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The fields the page hands over.
enum DrenvikField : int32_t {
    DRENVIK_MESSAGE = 0,
    DRENVIK_KEY = 1,
    DRENVIK_HAND = 2, // "Your result"
};

// Room for `units` UTF-16 code units of the field's text, to be filled before the next call;
// null for no such field.
char16_t* drenvik_field(int32_t field, uint32_t units);

// What the last call gave out, and its length in UTF-16 code units.
const char16_t* drenvik_out(void);
uint32_t drenvik_out_units(void);

// TForm1 and TForm2 as JSON: each caption, and each control's name, kind, text (a caption
// without its "&", the index of its mnemonic letter), tab place, enabled and read-only state.
void drenvik_forms(void);

// The field's text with its line breaks dropped: the cursor that stood at `cursor`, moved with
// the text before it, and the mended text out; -1, and nothing out, when there was none to drop.
int32_t drenvik_mend(int32_t field, uint32_t cursor);

// Encrypt (0) or Decrypt (1) on Message and Key: 1 with Result's new text out; 0 when Message or
// Key is empty, and then Result keeps what it holds. The operation that ran is the one the check
// and the worksheet work from (Encrypt before any).
int32_t drenvik_run(int32_t operation);

// Clear all: the fields' texts and the last answer overwritten and emptied, and the next check and
// worksheet work from Encrypt again, as before any operation.
void drenvik_clear(void);

// "Your result" checked against the operation last run on Message and Key, the report out:
// 1 when they agree, 0 when not, -1 (nothing out) when Message or Key is empty.
int32_t drenvik_check(void);

// The worksheet of the operation last run on Message and Key as JSON, with the "you wrote" rows
// when `checked`: 1, or 0 (nothing out) when Message or Key is empty.
int32_t drenvik_worksheet(int32_t checked);
}
