#!/usr/bin/env python3
"""Extracts glyph outlines and stem hints from an OpenType CFF font (one face of a .ttc)
into the plain text that romtool's font writer encodes into .fit glyph programs.

usage: cff_outlines.py FONT.ttc FACE-INDEX CHARSET-FILE... > glyphs.txt

Output, one record a line, font units (y up, baseline 0):
  font <units-per-em> <ascent>
  class <index> <vertical-std-width> <horizontal-std-width>
  glyph <code> <class> <advance>
  h <pos> <width>  /  v <pos> <width>      stems as the charstring declares them
  k <hex mask>                             hint mask in force from here on
  m x y  /  l x y  /  c x1 y1 x2 y2 x y    contours (closed implicitly)
  end
Characters come from the charset files (every character they hold) plus printable ASCII,
kana and the common CJK punctuation and full-width forms.
"""
import sys

from fontTools.misc.psCharStrings import T2OutlineExtractor
from fontTools.ttLib import TTCollection, TTFont


class Recorder:
    def __init__(self):
        self.ops = []

    def moveTo(self, p):
        self.ops.append(("m", p))

    def lineTo(self, p):
        self.ops.append(("l", p))

    def curveTo(self, *pts):
        # CFF outlines are cubic: exactly two control points and an end point.
        self.ops.append(("c", pts))

    def qCurveTo(self, *pts):
        raise ValueError("quadratic segment in a CFF outline")

    def closePath(self):
        pass

    def endPath(self):
        pass


class HintExtractor(T2OutlineExtractor):
    def reset(self):
        super().reset()
        self.hstems = []
        self.vstems = []

    def _stems(self, lst):
        args = self.popallWidth()
        pos = 0
        for i in range(0, len(args) - 1, 2):
            pos += args[i]
            lst.append((pos, args[i + 1]))
            pos += args[i + 1]
        self.hintCount += len(args) // 2

    def op_hstem(self, index):
        self._stems(self.hstems)

    op_hstemhm = op_hstem

    def op_vstem(self, index):
        self._stems(self.vstems)

    op_vstemhm = op_vstem

    def op_hintmask(self, index):
        if not self.hintMaskBytes:
            self._stems(self.vstems)
            self.hintMaskBytes = (self.hintCount + 7) // 8
        mask, index = self.callingStack[-1].getBytes(index, self.hintMaskBytes)
        self.pen.ops.append(("k", mask))
        return mask, index

    def op_cntrmask(self, index):
        if not self.hintMaskBytes:
            self._stems(self.vstems)
            self.hintMaskBytes = (self.hintCount + 7) // 8
        return self.callingStack[-1].getBytes(index, self.hintMaskBytes)


def charset(files):
    codes = set(range(0x20, 0x7F))
    codes |= set(range(0x3000, 0x3020)) | set(range(0x3041, 0x3097)) | set(range(0x30A1, 0x30FD))
    codes |= set(range(0xFF01, 0xFF5F))
    for f in files:
        with open(f, encoding="utf-8") as fh:
            codes |= {ord(c) for c in fh.read() if 0x20 <= ord(c) <= 0xFFFF}
    return sorted(codes)


def r(v):
    return int(round(v))


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    path, face = argv[1], int(argv[2])
    font = TTCollection(path, lazy=True).fonts[face] if path.lower().endswith(".ttc") else TTFont(path, lazy=True)
    upm = font["head"].unitsPerEm
    ascent = font["OS/2"].sTypoAscender
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    top = font["CFF "].cff.topDictIndex[0]
    charstrings = top.CharStrings
    fds = list(top.FDArray) if hasattr(top, "FDArray") else [top]
    out = sys.stdout
    out.write("font %d %d\n" % (upm, ascent))
    for i, fd in enumerate(fds):
        p = fd.Private
        out.write("class %d %d %d\n" % (i, r(getattr(p, "StdHW", 0) or 0), r(getattr(p, "StdVW", 0) or 0)))
    for code in charset(argv[3:]):
        name = cmap.get(code)
        if name is None:
            continue
        cs, sel = charstrings.getItemAndSelector(name)
        sel = sel or 0
        private = fds[sel].Private
        pen = Recorder()
        ex = HintExtractor(pen, getattr(private, "Subrs", []), cs.globalSubrs, private.nominalWidthX,
                           private.defaultWidthX, private)
        ex.execute(cs)
        out.write("glyph %d %d %d\n" % (code, sel, hmtx[name][0]))
        for pos, w in ex.hstems:
            out.write("h %d %d\n" % (r(pos), r(w)))
        for pos, w in ex.vstems:
            out.write("v %d %d\n" % (r(pos), r(w)))
        for op, arg in pen.ops:
            if op == "k":
                out.write("k %s\n" % arg.hex())
            elif op == "c":
                out.write("c %s\n" % " ".join("%d %d" % (r(x), r(y)) for x, y in arg))
            else:
                out.write("%s %d %d\n" % (op, r(arg[0]), r(arg[1])))
        out.write("end\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
