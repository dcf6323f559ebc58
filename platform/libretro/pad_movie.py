# SPDX-License-Identifier: MIT
# Writes the pad's presses for RetroArch's input playback and the same keys
# for the recorder:
#   python3 pad_movie.py WORK_DIR FRAMES [RETRACE:BUTTON:KEY ...]
# A press holds BUTTON (A, B, X, Y, L, R, SELECT, START, UP, DOWN, LEFT,
# RIGHT) down for five frames from RETRACE; KEY is the key the core is to
# make of it there. WORK_DIR/keys.txt gets the keys at the same retraces,
# then a Space a second after frame FRAMES, so that the recorder does not
# stop at a wait before it; WORK_DIR/pad.bsv, when there are presses, the
# movie. Prints the time of frame FRAMES - 1 as the recorder's --at takes it
# and as its trace writes it, split by ";".
#
# The movie is RetroArch 1.14's: a header of "BSV1", serializer, content
# checksum and state size (no state: the core has none), then for each frame
# the one read the core makes of the pad, all buttons as a mask, 16 bits,
# least significant byte first.
import struct
import sys

RATE = 70.086  # retraces a second
HELD = 5  # frames a press holds its button down
BUTTONS = ['B', 'Y', 'SELECT', 'START', 'UP', 'DOWN', 'LEFT', 'RIGHT', 'A', 'X', 'L', 'R']

work, frames = sys.argv[1], int(sys.argv[2])
presses = [(int(retrace), button, key) for retrace, button, key in (p.split(':') for p in sys.argv[3:] if p)]
with open(work + '/keys.txt', 'w') as keys:
    for retrace, _, key in presses:
        keys.write('%.9f %s\n' % (retrace / RATE, key))
    keys.write('%.9f Space\n' % (frames / RATE + 1))
if presses:
    masks = [0] * max([frames] + [retrace + HELD for retrace, _, _ in presses])
    for retrace, button, _ in presses:
        for frame in range(retrace, retrace + HELD):
            masks[frame] |= 1 << BUTTONS.index(button)
    with open(work + '/pad.bsv', 'wb') as movie:
        movie.write(b'BSV1' + bytes(12) + struct.pack('<%dH' % len(masks), *masks))
print('%.6f;%.6f' % ((frames - 1 + 0.001) / RATE, (frames - 1) / RATE), end='')
