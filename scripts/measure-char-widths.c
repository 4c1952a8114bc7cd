// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
/* Prints, for each Windows-1252 byte, the widest advance in pixels among the
 * given fonts at a pixel size, for pack's table of character widths
 * (tools/stowix/char_widths.cpp). Hinted and unhinted advances are both
 * taken, rounded up, so that any rendering of those fonts fits.
 *
 *   cc -O2 $(pkg-config --cflags freetype2) scripts/measure-char-widths.c \
 *      $(pkg-config --libs freetype2) -o /tmp/measure
 *   /tmp/measure 11 FONT.ttf...
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdio.h>
#include <stdlib.h>

/* Windows-1252 0x80..0x9F; 0 where the byte is unassigned. */
static const unsigned kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
    0x0178};

int main(int argc, char** argv) {
    if (argc < 3) { fprintf(stderr, "usage: measure PIXELS FONT...\n"); return 2; }
    const int pixels = atoi(argv[1]);
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return 1;
    int widest[256] = {0};
    for (int f = 2; f < argc; ++f) {
        FT_Face face;
        if (FT_New_Face(lib, argv[f], 0, &face) || FT_Set_Pixel_Sizes(face, 0, (FT_UInt)pixels)) {
            fprintf(stderr, "measure: cannot use %s\n", argv[f]);
            return 1;
        }
        for (int b = 0x20; b < 256; ++b) {
            unsigned cp = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : (unsigned)b;
            if (cp == 0 || b == 0x7F) continue;
            FT_UInt glyph = FT_Get_Char_Index(face, cp);
            if (glyph == 0) continue;
            int w = 0;
            if (!FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT)) {
                int hinted = (int)((face->glyph->advance.x + 63) >> 6);
                int plain = (int)((face->glyph->linearHoriAdvance + 65535) >> 16);
                w = hinted > plain ? hinted : plain;
            }
            if (w > widest[b]) widest[b] = w;
        }
        FT_Done_Face(face);
    }
    for (int b = 0; b < 256; ++b) printf("%d%s", widest[b], b % 16 == 15 ? "\n" : " ");
    FT_Done_FreeType(lib);
    return 0;
}
