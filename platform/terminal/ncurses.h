#pragma once
// ncursesw as the terminal backend uses it: with its wide-character calls,
// which <ncursesw/curses.h> declares only under _XOPEN_SOURCE_EXTENDED. Every
// file of the backend includes curses through this header, so that none sees
// it without them. <ncursesw/term.h> comes after it where it is needed; its
// capability names are macros, kept out of every other file.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>
