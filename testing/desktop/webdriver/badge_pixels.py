#!/usr/bin/env python3
"""Reads a tray picture as a panel would and says how much of it is the unread badge's red.
Usage: badge_pixels.py PNG_FILE; prints "WIDTH HEIGHT BADGE_PIXELS" and a digest of the pixels."""
import hashlib
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

BADGE_RED = (0xDC, 0x26, 0x26)

picture = GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])
if not picture.get_has_alpha():
    picture = picture.add_alpha(False, 0, 0, 0)
width, height, stride = picture.get_width(), picture.get_height(), picture.get_rowstride()
data = picture.get_pixels()
rows = [data[y * stride : y * stride + width * 4] for y in range(height)]
red = sum(
    1
    for row in rows
    for x in range(0, width * 4, 4)
    if tuple(row[x : x + 3]) == BADGE_RED and row[x + 3] == 255
)
print(width, height, red, hashlib.sha256(b"".join(rows)).hexdigest())
