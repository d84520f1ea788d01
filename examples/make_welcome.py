#!/usr/bin/env python3
"""Draws Canvaro's welcome screen and writes it as ANSI to welcome.ans.

The picture is 80 x 23 cells (code page 437 characters, PC attributes),
the size of the edit area. Each row is written from column 1 to 79 and then
ESC [K paints column 80 in the row's last attribute, so that no row wraps
and the screen loads the same on a caller's terminal and in the editor.
The file ends without a line break after row 23 and carries no music.
"""

import os

COLS, ROWS = 80, 23

# PC colours
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
BRIGHT = 8


def attr(fg, bg):
    return (bg << 4) | fg


grid = [[(ord(' '), attr(GREY, BLACK)) for _ in range(COLS)] for _ in range(ROWS)]


def put(col, row, ch, a):
    """Column and row from 1."""
    if 1 <= col <= COLS and 1 <= row <= ROWS:
        grid[row - 1][col - 1] = (ch if isinstance(ch, int) else ord(ch), a)


def text(col, row, s, a):
    for i, c in enumerate(s):
        put(col + i, row, c, a)


# ---- The backdrop: diagonal bands of shading, blue and cyan ----
SHADES = [0xB0, 0xB1, 0xB2, 0xB1]
for row in range(1, ROWS + 1):
    for col in range(1, COLS + 1):
        band = ((col + 2 * row) // 6) % len(SHADES)
        put(col, row, SHADES[band], attr(CYAN, BLUE))

# ---- The box: double lines, a blue interior and a shadow ----
LEFT, TOP, RIGHT, BOTTOM = 8, 2, 72, 19
for row in range(TOP + 1, BOTTOM + 2):  # shadow: two columns right, one row down
    put(RIGHT + 1, row, ' ', attr(GREY, BLACK))
    put(RIGHT + 2, row, ' ', attr(GREY, BLACK))
for col in range(LEFT + 2, RIGHT + 3):
    put(col, BOTTOM + 1, ' ', attr(GREY, BLACK))
FRAME = attr(GREY + BRIGHT, BLUE)
for row in range(TOP, BOTTOM + 1):
    for col in range(LEFT, RIGHT + 1):
        put(col, row, ' ', attr(GREY, BLUE))
for col in range(LEFT + 1, RIGHT):
    put(col, TOP, 0xCD, FRAME)
    put(col, BOTTOM, 0xCD, FRAME)
for row in range(TOP + 1, BOTTOM):
    put(LEFT, row, 0xBA, FRAME)
    put(RIGHT, row, 0xBA, FRAME)
put(LEFT, TOP, 0xC9, FRAME)
put(RIGHT, TOP, 0xBB, FRAME)
put(LEFT, BOTTOM, 0xC8, FRAME)
put(RIGHT, BOTTOM, 0xBC, FRAME)
text(LEFT + (RIGHT - LEFT + 1 - 11) // 2, TOP, "[ Welcome ]", attr(BROWN + BRIGHT, BLUE))

# ---- The name in block letters, lit from above ----
FONT = {
    'C': [" ████", "█    ", "█    ", "█    ", " ████"],
    'A': [" ███ ", "█   █", "█████", "█   █", "█   █"],
    'N': ["█   █", "██  █", "█ █ █", "█  ██", "█   █"],
    'V': ["█   █", "█   █", "█   █", " █ █ ", "  █  "],
    'R': ["████ ", "█   █", "████ ", "█  █ ", "█   █"],
    'O': [" ███ ", "█   █", "█   █", "█   █", " ███ "],
}
WORD = "CANVARO"
width = len(WORD) * 6 - 1
start = LEFT + (RIGHT - LEFT + 1 - width) // 2
LIGHT = [attr(GREY + BRIGHT, BLUE), attr(BROWN + BRIGHT, BLUE), attr(BROWN + BRIGHT, BLUE),
         attr(BROWN, BLUE), attr(BROWN, BLUE)]
for i, letter in enumerate(WORD):
    for r, line in enumerate(FONT[letter]):
        for c, px in enumerate(line):
            if px != ' ':
                put(start + i * 6 + c, TOP + 2 + r, 0xDB, LIGHT[r])
                # a dark edge below and to the right of every block
                below = grid[TOP + 2 + r][start + i * 6 + c - 1]
                if r == 4 or FONT[letter][r + 1][c] == ' ':
                    if below[0] == ord(' '):
                        put(start + i * 6 + c, TOP + 3 + r, 0xDF, attr(BLACK, BLUE))

# ---- A single-line rule joined to the frame ----
RULE = TOP + 9
put(LEFT, RULE, 0xC7, FRAME)
put(RIGHT, RULE, 0xB6, FRAME)
for col in range(LEFT + 1, RIGHT):
    put(col, RULE, 0xC4, attr(CYAN, BLUE))


def centred(row, s, a):
    text(LEFT + (RIGHT - LEFT + 1 - len(s)) // 2, row, s, a)


centred(RULE + 2, "Welcome to Canvaro", attr(GREY + BRIGHT, BLUE))
centred(RULE + 3, "the screen editor for the Norbix board", attr(CYAN + BRIGHT, BLUE))

KEYS = [("Alt-L", "Load"), ("Alt-S", "Save"), ("Alt-H", "Help"), ("Alt-X", "Exit")]
line = "   ".join(k + " " + w for k, w in KEYS)
col = LEFT + (RIGHT - LEFT + 1 - len(line)) // 2
for k, w in KEYS:
    text(col, RULE + 5, k, attr(BROWN + BRIGHT, BLUE))
    col += len(k) + 1
    text(col, RULE + 5, w, attr(GREY, BLUE))
    col += len(w) + 3
centred(RULE + 7, "Esc opens the menu", attr(CYAN, BLUE))

# ---- The footer ----
footer = " draw in colour, with lines and shades "
fcol = (COLS - len(footer) - 8) // 2 + 1
ramp = [0xB0, 0xB1, 0xB2, 0xDB]
for i, ch in enumerate(ramp):
    put(fcol + i, 22, ch, attr(CYAN + BRIGHT, BLUE))
text(fcol + 4, 22, footer, attr(BLACK, CYAN))
for i, ch in enumerate(reversed(ramp)):
    put(fcol + 4 + len(footer) + i, 22, ch, attr(CYAN + BRIGHT, BLUE))

# ---- ANSI encoding ----
ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def sgr(a):
    parts = ["0"]
    if a & 0x08:
        parts.append("1")
    if a & 0x80:
        parts.append("5")
    parts.append(str(30 + ANSI_OF_PC[a & 7]))
    parts.append(str(40 + ANSI_OF_PC[(a >> 4) & 7]))
    return b"\x1b[" + ";".join(parts).encode() + b"m"


out = bytearray()
current = None
for r, row in enumerate(grid):
    for c, (ch, a) in enumerate(row[:COLS - 1]):
        if a != current:
            out += sgr(a)
            current = a
        out.append(ch)
    last = row[COLS - 1][1]
    if last != current:
        out += sgr(last)
        current = last
    out += b"\x1b[K"
    if r != ROWS - 1:
        out += b"\r\n"
out += sgr(attr(GREY, BLACK))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "welcome.ans"), "wb") as f:
    f.write(bytes(out))
