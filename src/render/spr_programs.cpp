// Texts of the built-in sprite programs (ARB fragment programs; the fixed-function vertex
// stage passes the texture coordinates of every unit). Entry 1 is the shader table's
// sprite family and has no text here; entry 0 is fixed function.
#include "render/spr_programs.h"

namespace {
// Converts separate Y, Cb and Cr planes on units 0 to 2 to RGB. Subtracting h recentres the chroma
// from 0..1 to -0.5..0.5, so Cb = Cr = 0.5 leaves a pure grey of value Y. Strong chroma can leave
// the range (Y = 1, Cr = 1 gives red 1.70), hence the saturating move at the end. Opacity comes
// from the vertex colour alone.
const char kYcc3[] =
    "!!ARBfp1.0\n"
    "PARAM k = {1.4022, 0.7145, 0.3456, 1.7710};\n"
    "PARAM h = {0.5, 0.5, 0.5, 0.0};\n"
    "TEMP y, cb, cr, o;\n"
    "TEX y, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX cb, fragment.texcoord[1], texture[1], 2D;\n"
    "TEX cr, fragment.texcoord[2], texture[2], 2D;\n"
    "SUB cb, cb, h;\n"
    "SUB cr, cr, h;\n"
    "MAD o.x, cr.x, k.x, y.x;\n"
    "MAD o.y, -cr.x, k.y, y.x;\n"
    "MAD o.y, -cb.x, k.z, o.y;\n"
    "MAD o.z, cb.x, k.w, y.x;\n"
    "MOV o.w, fragment.color.w;\n"
    "MOV_SAT result.color, o;\n"
    "END\n";
// The CbCr texture is luminance-alpha: Cb in luminance (x), Cr in alpha (w).
const char kYcc2[] =
    "!!ARBfp1.0\n"
    "PARAM k = {1.4022, 0.7145, 0.3456, 1.7710};\n"
    "PARAM h = {0.5, 0.5, 0.5, 0.5};\n"
    "TEMP y, c, o;\n"
    "TEX y, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX c, fragment.texcoord[1], texture[1], 2D;\n"
    "SUB c, c, h;\n"
    "MAD o.x, c.w, k.x, y.x;\n"
    "MAD o.y, -c.w, k.y, y.x;\n"
    "MAD o.y, -c.x, k.z, o.y;\n"
    "MAD o.z, c.x, k.w, y.x;\n"
    "MOV o.w, fragment.color.w;\n"
    "MOV_SAT result.color, o;\n"
    "END\n";
// Unit 1 picks the branch per channel: below 0.5 the result is 2ab, otherwise 1 - 2(1-a)(1-b).
// With a = 0.8, b = 0.25 gives 0.4 and b = 0.75 gives 0.9. Both branches equal a at b = 0.5, so
// there is no step between them. RECT lookups need coordinates in texels.
const char kOverlay[] =
    "!!ARBfp1.0\n"
    "PARAM k = {0.5, 2.0, 1.0, 0.0};\n"
    "TEMP a, b, lo, hi, t, c;\n"
    "TEX a, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX b, fragment.texcoord[1], texture[1], RECT;\n"
    "MUL lo, a, b;\n"
    "MUL lo, lo, k.y;\n"
    "SUB t, k.z, a;\n"
    "SUB c, k.z, b;\n"
    "MUL hi, t, c;\n"
    "MAD hi, -hi, k.y, k.z;\n"
    "SUB c, b, k.x;\n"
    "CMP result.color.xyz, c, lo, hi;\n"
    "MOV result.color.w, a.w;\n"
    "END\n";
// Computes 1 - (1-b)/a per channel; a = 0.5, b = 0.75 gives 0.5. The MAX keeps the reciprocal
// finite when a is zero. The a + b test has to come last, because it overrides the first: a = 0, b
// = 0.5 ends as 0, not 1.
const char kBurn[] =
    "!!ARBfp1.0\n"
    "PARAM k = {1.0, 0.0, 0.000001, 0.0};\n"
    "TEMP a, b, s, q, r, ia;\n"
    "TEX a, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX b, fragment.texcoord[1], texture[1], RECT;\n"
    "MAX ia, a, k.z;\n"
    "RCP ia.x, ia.x;\n"
    "RCP ia.y, ia.y;\n"
    "RCP ia.z, ia.z;\n"
    "SUB q, k.x, b;\n"
    "MAD r, -q, ia, k.x;\n"
    "SUB s, k.z, a;\n"          // a <= 0 gives 1
    "CMP r, -s, k.x, r;\n"
    "ADD s, a, b;\n"
    "SUB s, s, k.x;\n"          // a + b < 1 gives 0
    "CMP result.color.xyz, s, k.y, r;\n"
    "MOV result.color.w, a.w;\n"
    "END\n";
// Each texel channel is a blend weight, not a colour: 0 yields the secondary colour, 1 the
// primary. A weight of 0.25 between secondary 0.2 and primary 1.0 gives 0.4.
const char kTint[] =
    "!!ARBfp1.0\n"
    "TEMP a;\n"
    "TEX a, fragment.texcoord[0], texture[0], 2D;\n"
    "LRP result.color.xyz, a, fragment.color, fragment.color.secondary;\n"
    "MUL result.color.w, a.w, fragment.color.w;\n"
    "END\n";
// Tints unit 0 as kTint does, then lays unit 1 over it by unit 1's alpha. The two CMPs stop the
// colour of an empty texel from bleeding in: with a.w = 0 and b.w = 0.5 the result is b's full
// colour, not a half mix.
const char kTintOver[] =
    "!!ARBfp1.0\n"
    "TEMP a, b, x, y;\n"
    "TEX a, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX b, fragment.texcoord[1], texture[1], 2D;\n"
    "LRP x.xyz, a, fragment.color, fragment.color.secondary;\n"
    "MOV x.w, a.w;\n"
    "MOV y, b;\n"
    "CMP x.xyz, -x.w, x, y;\n"  // a colour with no alpha takes the other's
    "CMP y.xyz, -y.w, y, x;\n"
    "LRP result.color.xyz, b.w, y, x;\n"
    "ADD result.color.w, a.w, b.w;\n"
    "END\n";
// Unit 0, modulated by the vertex colour, goes over unit 1. The colour is divided by the combined
// alpha, so the output is not premultiplied: two alphas of 0.5 give alpha 0.75 and colour (0.5a +
// 0.25b) / 0.75. The MAX avoids dividing by zero where both are empty.
const char kOver[] =
    "!!ARBfp1.0\n"
    "PARAM k = {1.0, 0.000001, 0.0, 0.0};\n"
    "TEMP a, b, t, o;\n"
    "TEX a, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX b, fragment.texcoord[1], texture[1], 2D;\n"
    "MUL a, a, fragment.color;\n"
    "SUB t.x, k.x, a.w;\n"
    "MUL t.y, t.x, b.w;\n"
    "ADD o.w, a.w, t.y;\n"
    "MUL o.xyz, a, a.w;\n"
    "MAD o.xyz, b, t.y, o;\n"
    "MAX t.z, o.w, k.y;\n"
    "RCP t.z, t.z;\n"
    "MUL result.color.xyz, o, t.z;\n"
    "MOV result.color.w, o.w;\n"
    "END\n";
// Unit 0 supplies only the alpha, unit 1 only the colour. The vertex alpha is not read, so fading
// through it has no effect here.
const char kMatte[] =
    "!!ARBfp1.0\n"
    "TEMP a, b;\n"
    "TEX a, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX b, fragment.texcoord[1], texture[1], 2D;\n"
    "MUL result.color.xyz, b, fragment.color;\n"
    "MOV result.color.w, a.w;\n"
    "END\n";
// Shows the alpha channel as grey; the output alpha is fixed at 1 so that alpha blending does not
// hide low values.
const char kAlphaView[] =
    "!!ARBfp1.0\n"
    "PARAM k = {1.0, 1.0, 1.0, 1.0};\n"
    "TEMP a;\n"
    "TEX a, fragment.texcoord[0], texture[0], RECT;\n"
    "MOV result.color.xyz, a.w;\n"
    "MOV result.color.w, k.w;\n"
    "END\n";
// Sums red over a 3x3 block and divides by 6, so six full texels already saturate v. The ramp runs
// from blue through white at v = 0.5 to red at 1: a sum of 1.5 gives v = 0.25 and (0.5, 0.5, 1).
// Empty blocks are discarded by KIL. The offsets are one texel only because RECT coordinates are
// unnormalised.
const char kDensity[] =
    "!!ARBfp1.0\n"
    "PARAM d0 = {-1.0, -1.0, 0.0, 0.0};\n"
    "PARAM d1 = {0.0, -1.0, 0.0, 0.0};\n"
    "PARAM d2 = {1.0, -1.0, 0.0, 0.0};\n"
    "PARAM d3 = {-1.0, 0.0, 0.0, 0.0};\n"
    "PARAM d4 = {1.0, 0.0, 0.0, 0.0};\n"
    "PARAM d5 = {-1.0, 1.0, 0.0, 0.0};\n"
    "PARAM d6 = {0.0, 1.0, 0.0, 0.0};\n"
    "PARAM d7 = {1.0, 1.0, 0.0, 0.0};\n"
    "PARAM k = {0.16666667, 2.0, 1.0, 0.5};\n"
    "PARAM e = {0.000001, 0.0, 0.0, 0.0};\n"
    "TEMP s, c, t, v, lo, hi;\n"
    "TEX s, fragment.texcoord[0], texture[0], RECT;\n"
    "ADD c, fragment.texcoord[0], d0;\n TEX t, c, texture[0], RECT;\n ADD s.x, s.x, t.x;\n"
    "ADD c, fragment.texcoord[0], d1;\n TEX t, c, texture[0], RECT;\n ADD s.x, s.x, t.x;\n"
    "ADD c, fragment.texcoord[0], d2;\n TEX t, c, texture[0], RECT;\n ADD s.x, s.x, t.x;\n"
    "ADD c, fragment.texcoord[0], d3;\n TEX t, c, texture[0], RECT;\n ADD s.x, s.x, t.x;\n"
    "ADD c, fragment.texcoord[0], d4;\n TEX t, c, texture[0], RECT;\n ADD s.x, s.x, t.x;\n"
    "ADD c, fragment.texcoord[0], d5;\n TEX t, c, texture[0], RECT;\n ADD s.x, s.x, t.x;\n"
    "ADD c, fragment.texcoord[0], d6;\n TEX t, c, texture[0], RECT;\n ADD s.x, s.x, t.x;\n"
    "ADD c, fragment.texcoord[0], d7;\n TEX t, c, texture[0], RECT;\n ADD s.x, s.x, t.x;\n"
    "MUL_SAT v.x, s.x, k.x;\n"
    "SUB t.x, v.x, e.x;\n"
    "KIL t.x;\n"
    "MUL lo.xy, v.x, k.y;\n"
    "MOV lo.z, k.z;\n"
    "MAD hi.yz, -v.x, k.y, k.y;\n"
    "MOV hi.x, k.z;\n"
    "SUB t.x, k.w, v.x;\n"
    "CMP result.color.xyz, t.x, hi, lo;\n"
    "MOV result.color.w, fragment.color.w;\n"
    "END\n";
}  // namespace

// The position is the program index, so the order must hold and SPR_PROGRAMS must grow with the
// list; a short list would leave null entries at the end. The extern declaration in the header
// gives this const array external linkage.
const char* const kSprProgramTexts[SPR_PROGRAMS] = {
    nullptr, nullptr, kYcc3, kYcc2, kOverlay, kBurn, kTint, kTintOver, kOver, kMatte, kAlphaView, kDensity,
};
