#!/usr/bin/env python3
"""Writes the seed corpus under corpus/<target>/: a few inputs that each reach
one kind of behaviour, in the layout the matching *_fuzzer.cpp reads."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def write(target, name, data):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(bytes(data))


# record: the 343 bytes of CHVOX.CFG as the program stores it.
TEXTS = [(0, b"C:\\SBBS\\TEXT\\"), (67, b"/***/"), (175, b"Press ENTER to continue ..."),
         (255, b"Press ENTER for more ..."), (341, b"%")]
FIRST_RUN = [7, 13, 15, 9, 7, 9, 7]
RECOVERY = [9, 11, 13, 1, 14, 1, 9]


def record(colours, texts=TEXTS, length=None):
    b = bytearray(343)
    for offset, text in texts:
        b[offset] = len(text) if length is None else length
        b[offset + 1:offset + 1 + len(text)] = text
    for i, colour in enumerate(colours):
        struct.pack_into("<h", b, 147 + 2 * i, colour)
    struct.pack_into("<H", b, 335, 24)
    return b


def damaged():
    controls = b"\x1b[2J\x07\x08\r\x9b" * 12
    capacities = [66, 79, 79, 79, 1]
    texts = [(offset, controls[:cap]) for (offset, _), cap in zip(TEXTS, capacities)]
    b = record([-1, 32767, -32768, 255, 16, 256, -2], texts, length=255)
    b[337], b[338] = 0xFF, 2
    struct.pack_into("<HH", b, 335, 65535, 0)
    struct.pack_into("<H", b, 339, 65535)
    return b


write("record", "first_run_defaults", record(FIRST_RUN))
write("record", "recovery_defaults", record(RECOVERY))
write("record", "damaged_lengths_and_controls", damaged())
write("record", "short_file", record(FIRST_RUN)[:100])
# After the record: five length-prefixed texts, all longer than their fields.
write("record", "overlong_texts",
      record(FIRST_RUN) + b"".join(bytes([n]) + b"x" * n for n in (67, 80, 200, 255, 2)))

# console: operations, each an operation byte and its arguments.
MOVE, TEXT, BACK, WRITE, COLORWRITE, CLEAR, RESTORE, CELLS, SNAPSHOT = range(9)


def move(column, row):
    return bytes([MOVE]) + struct.pack("<hh", column, row)


def text(s):
    return bytes([WRITE, len(s)]) + s


def colour_text(colour, s):
    return bytes([COLORWRITE, colour, len(s)]) + s


write("console", "fill_and_scroll",
      bytes([TEXT, 14, BACK, 1]) + move(1, 24) + text(b"A" * 200) + text(b"B" * 200) + text(b"C" * 255))
write("console", "controls_at_the_edges",
      move(80, 25) + text(b"x\r\n\x08\x07\x1b\x9b\x00") + move(1, 1) + text(b"\x08\x08\r\r\n") +
      move(80, 1) + colour_text(13, b"wrap\n\r\x07"))
write("console", "moves_off_the_screen",
      move(0, 0) + move(81, 1) + move(1, 26) + move(-32768, 32767) + move(80, 25) + move(-1, 1))
write("console", "blink_and_restore",
      bytes([TEXT, 200, BACK, 255, CLEAR]) + colour_text(255, b"blink") + bytes([RESTORE]) + text(b"grey"))
write("console", "cells_round_trip",
      bytes([CELLS]) + bytes((i * 7) & 0xFF for i in range(4000)) + bytes([SNAPSHOT]) + move(40, 12) +
      text(b"over the snapshot") + bytes([SNAPSHOT]))

# program: a file shape byte and the file, then one key a byte.
UP, DOWN, LEFT, RIGHT, ALT_D, ALT_N, ALT_M, ENTER, ESCAPE, BACKSPACE, TAB, M1, M2, M3, M4, RAW, PASTE, MOUSE = range(18)
LEFT_BUTTON, MIDDLE_BUTTON, RIGHT_BUTTON, WHEEL_UP, WHEEL_DOWN = range(5)


def paste(text):
    return bytes([PASTE, len(text)]) + text


def mouse(column, row, button=LEFT_BUTTON, modifiers=0):
    return bytes([MOUSE, button, modifiers, column, row])
NO_FILE, SHORT, WHOLE, LONGER = range(4)


def keys(*parts):
    return b"".join(bytes([p]) if isinstance(p, int) else p for p in parts)


GENERAL = keys(M1, b"y", DOWN, b"N", ENTER, BACKSPACE, b"65535", ENTER, b"$ff", DOWN, bytes([BACKSPACE]) * 20,
               b"D:\\NEWS\\", DOWN, BACKSPACE, b"#", UP, UP, b"-1", ESCAPE)
STRINGS = keys(M2, b"x" * 85, ENTER, bytes([BACKSPACE]) * 30, b"Hit ENTER", UP, DOWN, DOWN, b"More?", ESCAPE)
TEXT_COLOURS = keys(M3, RIGHT, RIGHT, DOWN, LEFT, UP, UP, LEFT, ALT_D, bytes([DOWN]) * 6, RIGHT, ESCAPE)
BACK_COLOURS = keys(M4, LEFT, bytes([RIGHT]) * 9, DOWN, ALT_D, UP, LEFT, ESCAPE)

write("program", "first_run_escape", keys(NO_FILE, ESCAPE))
write("program", "short_file_general_options", keys(SHORT, struct.pack("<H", 100), record(FIRST_RUN)[:100], GENERAL))
write("program", "every_screen", keys(WHOLE, record(FIRST_RUN), GENERAL, STRINGS, TEXT_COLOURS, BACK_COLOURS, ESCAPE))
write("program", "damaged_file_every_screen",
      keys(WHOLE, damaged(), TEXT_COLOURS, BACK_COLOURS, GENERAL, STRINGS, ESCAPE))
# Alt-N and Alt-M pick screens 1 and 2 by their scan codes; a scan code of 27 ends the menu.
write("program", "pastes_everywhere",
      keys(WHOLE, record(FIRST_RUN), paste(b"1y3"), M1, paste(b"yes"), DOWN, DOWN, paste(b"12"), DOWN, DOWN,
           paste(b"D:\\NEWS\\" * 12), ENTER, paste(b"#"), ESCAPE, M3, paste(b"\x1b"), RIGHT, ESCAPE, M2,
           paste(b"x" * 200), ESCAPE, ESCAPE))
# Clicks on every screen's places, on the current item, off every place and
# off the console, the wheel, other buttons and modifiers.
write("program", "clicks_everywhere",
      keys(WHOLE, record(FIRST_RUN), mouse(1, 1), mouse(10, 7), mouse(1, 8), mouse(80, 9), mouse(1, 3),
           mouse(1, 3, WHEEL_UP), RIGHT, mouse(5, 15, RIGHT_BUTTON), ESCAPE, mouse(3, 5), mouse(62, 4), mouse(1, 16),
           b"#", mouse(61, 3, LEFT_BUTTON, 1), mouse(200, 200), mouse(1, 10, WHEEL_DOWN), ESCAPE, mouse(18, 6),
           mouse(1, 10), b"Z", mouse(1, 4, MIDDLE_BUTTON), ESCAPE, mouse(8, 10), ESCAPE))
write("program", "longer_file_extended_keys",
      keys(LONGER, record(RECOVERY), 40, b"z" * 40, ALT_N, TAB, RAW, 3, RAW, 0, 59, ESCAPE, ALT_M, RAW, 0, 27,
           ESCAPE, RAW, 0, 27))

# keys: a setup byte (bit 0 UTF-8, bits 1-2 key strings: none, xterm, Linux
# console), then reads of n bytes as n and the bytes, and 0 for a run-out wait.
UTF8, XTERM, LINUX = 1, 2, 4
WAIT = None


def reads(setup, *chunks):
    out = bytearray([setup])
    for chunk in chunks:
        out += b"\x00" if chunk is WAIT else bytes([len(chunk)]) + chunk
    return out


write("keys", "arrows_split_across_reads",
      reads(UTF8, b"\x1b[", b"A", b"\x1bO", b"B\x1b[C\x1b", b"[D", WAIT, b"\x1b[1~\x1b[5~\x1b[Z"))
write("keys", "escape_alone_and_alt_keys",
      reads(UTF8, b"\x1b", WAIT, b"\x1bd", b"\x1bn\x1bm\x1b\x1b", WAIT, b"\x1b[", WAIT, b"\x1b\x7f\x1b "))
write("keys", "xterm_key_strings", reads(UTF8 | XTERM, b"\x1bOP\x1b[15~\x1bOH\x1bO", b"F\x1b[3", b"~", WAIT))
write("keys", "linux_console_keys", reads(LINUX, b"\x1b[[A\x1b[[E\x1b[", b"[", b"B\x1b[4~\xe9\x82"))
write("keys", "utf8_text_and_broken_bytes",
      reads(UTF8, "é│▓".encode(), b"\xe2\x94", b"\x82", b"\xff\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xe2", WAIT,
            b"\x00\x03\x08\x7f\r\t"))
write("keys", "terminal_reports",
      reads(UTF8, b"\x1b]11;rgb:0000/0000/0000\x07\x1bP1$r0m\x1b\\\x1b[M !!", b"\x1b[?1;2c\x1b]0;t", b"itle\x1b",
            b"\\x", b"\x1b[<0;1;1M"))
write("keys", "mouse_reports",
      reads(UTF8 | XTERM, b"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<64;1", b";1M\x1b[<65;80;25M\x1b[<28;3;4M\x1b[<32;1;1M",
            b"\x1b[<0;0;1M\x1b[<0;1M\x1b[<0;1;1;1M\x1b[<", WAIT, b"\x1b[200~\x1b[<0;1;1M\x1b[201~\x1b[<2;65535;65535M"))
write("keys", "paste_burst", reads(UTF8, bytes(range(32, 127)) * 2, b"x" * 10))
write("keys", "bracketed_paste",
      reads(UTF8 | XTERM, b"\x1b[200~C:\\NEWS\r\n\t\x1b\x1b[20", b"1x\x1b[31m\xc3", b"\xa9\x03\x1a\x1c\x0c\x7f\x1b[201~a",
            b"\x1b[200~\x1b[201", b"~\x1b[200~unended", WAIT, b"b"))
write("keys", "over_long_sequences",
      reads(UTF8 | LINUX, b"\x1b[" + b"1;" * 120, b"9" * 200 + b"Ax", b"\x1b]0;" + b"t" * 250, b"\x07y\x1b[" + b"5" * 100,
            WAIT, b"z"))

# ctl: byte 0 even, then CHVOX.CFG for check; odd, then a TOML document for load
# (bit 1: start from the recovery set, bit 2: from no file).
CHECK, LOAD, LOAD_RECOVERY, LOAD_NO_FILE = 0, 1, 3, 5
write("ctl", "check_first_run", bytes([CHECK]) + record(FIRST_RUN))
write("ctl", "check_damaged", bytes([CHECK]) + damaged())
write("ctl", "check_short", bytes([CHECK]) + record(RECOVERY)[:200])
write("ctl", "check_long", bytes([CHECK]) + record(FIRST_RUN) + b"tail")
WHOLE_DOCUMENT = """# comment
outputPath = 'C:\\\\SBBS\\\\TEXT\\\\'
separator = "/\\u2550*/"
fgContinue = 7  # light-grey
fgText = 'Yellow'
fgHeading = 15
fgLine = 9
fgDate = 7
fgBox = 9
fgMore = 7
bgText = 0
bgHeading = 'blue'
bgLine = 0
bgDate = 0
bgBox = 0
bgContinue = 0
bgMore = 7
continueMessage = 'Press ENTER to continue ...'
moreMessage = "Press ENTER for more \u2592"
rowsBeforeMore = 24
useHostMorePrompt = false
disableStopKey = 'y'
bulletinsBeforeStop = 65535
ansiCodeChar = '%'
"""
write("ctl", "load_whole_document", bytes([LOAD]) + WHOLE_DOCUMENT.encode())
write("ctl", "load_some_keys", bytes([LOAD_RECOVERY]) + b"fgText = 14\nuseHostMorePrompt = 1\nansiCodeChar = ''\n")
write("ctl", "load_into_no_file", bytes([LOAD_NO_FILE]) + b"separator = \"=*=\"\n")
write("ctl", "load_errors",
      bytes([LOAD]) + b"fgText = 16\nbgBox = 'yellow'\nseparator = \"\\u001b[2J\"\nfgTxt = 1\n[table]\nx = 1.5\n")
# Non-ASCII characters where the TOML parser asks whether they are whitespace.
write("ctl", "load_non_ascii_keys",
      bytes([LOAD]) + "b\u00b4 = 1\n\"\u00e9\" = 2\nseparator = \"\"\"a\\\n  \u00e9\"\"\"\n".encode())
# What the parser asserts it never meets: a '}' for an array's value, a table
# header's name that begins with no character a name begins with.
write("ctl", "load_array_brace", bytes([LOAD]) + b"fgText = [1, }\n")
write("ctl", "load_header_names", bytes([LOAD]) + "fgText = 1\n[ \u00e9.a ]\n[[\U0001f600]]\n[[[a]]]\n".encode())
