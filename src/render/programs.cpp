/*
 * Holds the ARB assembly texts that copy depth and colour images, spread or outline them, and draw
 * the occlusion pass. Eleven of them are reached by number through two parallel tables, one with
 * the text and one telling vertex from fragment programs. The filters that read neighbouring
 * texels need the neighbour vertex program bound with them, as it fills texture coordinates 1 to
 * 4. The Sobel and depth conversion steps are macros pasted into the texts, so they rely on the
 * temporaries and parameters declared there.
 */
#include "render/programs.h"

namespace {
// Vertex program 5 hands the fragment programs the eight neighbours of texture
// coordinate 0, d = local 0's x texels away, in pairs:
// 1 = (top-left, top), 2 = (top-right, left), 3 = (right, bottom-left), 4 = (bottom, bottom-right).
const char kDepth2D[] =
    "!!ARBfp1.0\n"
    "TEMP d;\n"
    "TEX d, fragment.texcoord[0], texture[0], 2D;\n"
    "MOV result.depth.z, d.x;\n"
    "END\n";
// RECT lookups take coordinates in texels, where the 2D variant takes 0 to 1, so the quad's
// texture coordinates must match the variant. Depth reaches the buffer only with the depth test
// enabled, and the colour output is left undefined.
const char kDepthRect[] =
    "!!ARBfp1.0\n"
    "TEMP d;\n"
    "TEX d, fragment.texcoord[0], texture[0], RECT;\n"
    "MOV result.depth.z, d.x;\n"
    "END\n";
// Writes the largest depth of the centre and its eight neighbours: a centre of 0.4 with one
// neighbour at 0.9 gives 0.9. The zwzw swizzle brings the second coordinate of each pair into x
// and y, where TEX reads it.
const char kDepthMax9[] =
    "!!ARBfp1.0\n"
    "TEMP a, b;\n"
    "TEX a, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX b, fragment.texcoord[1], texture[0], RECT;\n MAX a, a, b;\n"
    "TEX b, fragment.texcoord[1].zwzw, texture[0], RECT;\n MAX a, a, b;\n"
    "TEX b, fragment.texcoord[2], texture[0], RECT;\n MAX a, a, b;\n"
    "TEX b, fragment.texcoord[2].zwzw, texture[0], RECT;\n MAX a, a, b;\n"
    "TEX b, fragment.texcoord[3], texture[0], RECT;\n MAX a, a, b;\n"
    "TEX b, fragment.texcoord[3].zwzw, texture[0], RECT;\n MAX a, a, b;\n"
    "TEX b, fragment.texcoord[4], texture[0], RECT;\n MAX a, a, b;\n"
    "TEX b, fragment.texcoord[4].zwzw, texture[0], RECT;\n MAX a, a, b;\n"
    "MOV result.depth.z, a.x;\n"
    "END\n";

// Sobel over the eight taps held in tl..br (x component each): gx and gy, then length.
#define QVD_SOBEL                                                  \
    "MAD gx.x, r.x, 2.0, tr.x;\n"                                  \
    "ADD gx.x, gx.x, br.x;\n"                                      \
    "MAD gx.y, l.x, 2.0, tl.x;\n"                                  \
    "ADD gx.y, gx.y, bl.x;\n"                                      \
    "SUB gx.x, gx.x, gx.y;\n"                                      \
    "MAD gy.x, b.x, 2.0, bl.x;\n"                                  \
    "ADD gy.x, gy.x, br.x;\n"                                      \
    "MAD gy.y, t.x, 2.0, tl.x;\n"                                  \
    "ADD gy.y, gy.y, tr.x;\n"                                      \
    "SUB gx.y, gy.x, gy.y;\n"                                      \
    "DP3 e.x, gx, gx;\n"                                           \
    "MAX e.y, e.x, 0.000000001;\n"                                 \
    "RSQ e.y, e.y;\n"                                              \
    "MUL e.x, e.x, e.y;\n"

// Outlines steps in alpha, moved into x because the Sobel macro reads that component. Clearing gx
// matters: the macro sets only its x and y, but DP3 also reads z. With alpha 1 in the right column
// and 0 elsewhere, gx is 4, gy is 0 and the length 4; p.y = 1 and p.z = 0.5 then give 1.5. In a
// flat area the macro's MAX keeps RSQ away from zero, so the length is 0.
const char kEdgeAlpha[] =
    "!!ARBfp1.0\n"
    "PARAM p = program.local[0];\n"
    "TEMP tl, t, tr, l, r, bl, b, br, gx, gy, e;\n"
    "MOV gx, 0.0;\n"
    "TEX tl, fragment.texcoord[1], texture[0], RECT;\n MOV tl.x, tl.w;\n"
    "TEX t, fragment.texcoord[1].zwzw, texture[0], RECT;\n MOV t.x, t.w;\n"
    "TEX tr, fragment.texcoord[2], texture[0], RECT;\n MOV tr.x, tr.w;\n"
    "TEX l, fragment.texcoord[2].zwzw, texture[0], RECT;\n MOV l.x, l.w;\n"
    "TEX r, fragment.texcoord[3], texture[0], RECT;\n MOV r.x, r.w;\n"
    "TEX bl, fragment.texcoord[3].zwzw, texture[0], RECT;\n MOV bl.x, bl.w;\n"
    "TEX b, fragment.texcoord[4], texture[0], RECT;\n MOV b.x, b.w;\n"
    "TEX br, fragment.texcoord[4].zwzw, texture[0], RECT;\n MOV br.x, br.w;\n"
    QVD_SOBEL
    "SUB e.x, e.x, p.y;\n"
    "MUL result.color, e.x, p.z;\n"
    "END\n";

// Each depth tap is turned into eye distance with environment 13 = (f - n, -f, n f, focal).
#define QVD_LINEAR(v)                                              \
    "MAD " v ".x, " v ".x, fn.x, fn.y;\n"                          \
    "RCP " v ".x, " v ".x;\n"                                      \
    "MUL " v ".x, " v ".x, -fn.z;\n"                               \
    "MUL_SAT " v ".x, " v ".x, p.x;\n"

// Outlines steps in eye distance, since raw depth is not linear. With n = 1 and f = 101, depth 0
// becomes 1, depth 0.99 becomes 50.5 and depth 1 becomes 101; p.x then scales this and clamps it
// to 0..1. The result is inverted compared with the alpha version: flat areas are 1 and strong
// edges 0. Here p is the fragment program's own local 0, separate from the tap distance in the
// vertex program's local 0.
const char kEdgeDepth[] =
    "!!ARBfp1.0\n"
    "PARAM p = program.local[0];\n"
    "PARAM fn = program.env[13];\n"
    "TEMP tl, t, tr, l, r, bl, b, br, gx, gy, e;\n"
    "MOV gx, 0.0;\n"
    "TEX tl, fragment.texcoord[1], texture[0], RECT;\n" QVD_LINEAR("tl")
    "TEX t, fragment.texcoord[1].zwzw, texture[0], RECT;\n" QVD_LINEAR("t")
    "TEX tr, fragment.texcoord[2], texture[0], RECT;\n" QVD_LINEAR("tr")
    "TEX l, fragment.texcoord[2].zwzw, texture[0], RECT;\n" QVD_LINEAR("l")
    "TEX r, fragment.texcoord[3], texture[0], RECT;\n" QVD_LINEAR("r")
    "TEX bl, fragment.texcoord[3].zwzw, texture[0], RECT;\n" QVD_LINEAR("bl")
    "TEX b, fragment.texcoord[4], texture[0], RECT;\n" QVD_LINEAR("b")
    "TEX br, fragment.texcoord[4].zwzw, texture[0], RECT;\n" QVD_LINEAR("br")
    QVD_SOBEL
    "SUB e.x, e.x, p.y;\n"
    "MUL_SAT e.x, e.x, p.z;\n"
    "SUB result.color, 1.0, e.x;\n"
    "END\n";

// Offsets are added straight to the texture coordinate, so they are texels only for RECT textures.
// For a coordinate of (10, 20) and a distance of 1, set 1 holds (9, 21) and (10, 21), and set 4
// holds (10, 19) and (11, 19). A change in this order must be matched in the taps of the fragment
// programs.
const char kNeighbourVertex[] =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM p = program.local[0];\n"
    "TEMP c, d;\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV c, vertex.texcoord[0];\n"
    "MOV result.texcoord[0], c;\n"
    "MOV d, p.x;\n"
    "ADD result.texcoord[1].x, c.x, -d.x;\n ADD result.texcoord[1].y, c.y, d.x;\n"
    "MOV result.texcoord[1].z, c.x;\n ADD result.texcoord[1].w, c.y, d.x;\n"
    "ADD result.texcoord[2].x, c.x, d.x;\n ADD result.texcoord[2].y, c.y, d.x;\n"
    "ADD result.texcoord[2].z, c.x, -d.x;\n MOV result.texcoord[2].w, c.y;\n"
    "ADD result.texcoord[3].x, c.x, d.x;\n MOV result.texcoord[3].y, c.y;\n"
    "ADD result.texcoord[3].z, c.x, -d.x;\n ADD result.texcoord[3].w, c.y, -d.x;\n"
    "MOV result.texcoord[4].x, c.x;\n ADD result.texcoord[4].y, c.y, -d.x;\n"
    "ADD result.texcoord[4].z, c.x, d.x;\n ADD result.texcoord[4].w, c.y, -d.x;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";

// Restores depth from unit 0 and colour from unit 1 in one draw. Alpha is written as 0 whatever
// the source holds, unless the colour mask blocks it.
const char kDepthColour2D[] =
    "!!ARBfp1.0\n"
    "TEMP d, c;\n"
    "TEX d, fragment.texcoord[0], texture[0], 2D;\n"
    "TEX c, fragment.texcoord[0], texture[1], 2D;\n"
    "MOV result.depth.z, d.x;\n"
    "MOV c.w, 0.0;\n"
    "MOV result.color, c;\n"
    "END\n";
// One texel coordinate serves both units, so the depth and colour images must line up texel for
// texel.
const char kDepthColourRect[] =
    "!!ARBfp1.0\n"
    "TEMP d, c;\n"
    "TEX d, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX c, fragment.texcoord[0], texture[1], RECT;\n"
    "MOV result.depth.z, d.x;\n"
    "MOV c.w, 0.0;\n"
    "MOV result.color, c;\n"
    "END\n";
// Fills texture coordinate 0 only, so it cannot feed the programs that read sets 1 to 4.
const char kPassVertex[] =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "MOV result.color, vertex.color;\n"
    "END\n";
const char kCopyRect[] =
    "!!ARBfp1.0\n"
    "TEX result.color, fragment.texcoord[0], texture[0], RECT;\n"
    "END\n";
// KIL drops the fragment when its operand is negative, so colour is copied only where the mask's x
// is at least 0.99. A mask of 1.0 leaves 0.01 and passes, while 0.98 leaves -0.01 and the target
// keeps its old pixel.
const char kMaskedCopy[] =
    "!!ARBfp1.0\n"
    "TEMP c, m;\n"
    "TEX c, fragment.texcoord[0], texture[0], RECT;\n"
    "TEX m, fragment.texcoord[0], texture[1], RECT;\n"
    "SUB m.x, m.x, 0.99;\n"
    "KIL m.x;\n"
    "MOV result.color, c;\n"
    "END\n";
}  // namespace

// The position is the program number, so new entries go at the end and the type table below must
// grow with it.
const char* const kRtProgramTexts[11] = {kDepth2D,       kDepthRect, kDepthMax9, kEdgeAlpha,
                                         kEdgeDepth,     kNeighbourVertex, kDepthColour2D, kDepthColourRect,
                                         kPassVertex,    kCopyRect,  kMaskedCopy};
// True at 5 and 8, the neighbour and pass-through vertex programs; a wrong entry would hand the
// text to the wrong assembler target.
const bool kRtProgramIsVertex[11] = {false, false, false, false, false, true, false, false, true, false, false};

// Transforms by the current matrices, so the camera must be applied before the pass. It outputs
// position alone, which is enough as both fragment programs below use constants.
const char* const kOcclusionVertexProgram =
    "!!ARBvp1.0\n"
    "ATTRIB pos = vertex.position;\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "DP4 result.position.x, mvp[0], pos;\n"
    "DP4 result.position.y, mvp[1], pos;\n"
    "DP4 result.position.z, mvp[2], pos;\n"
    "DP4 result.position.w, mvp[3], pos;\n"
    "END\n";
// Neither this nor the red program writes depth: doing so would replace the rasterised depth and
// lose the polygon offset that the box test relies on.
const char* const kOcclusionWhiteProgram =
    "!!ARBfp1.0\n"
    "MOV result.color, 1.0;\n"
    "END\n";
const char* const kOcclusionRedProgram =
    "!!ARBfp1.0\n"
    "MOV result.color, {1.0, 0.0, 0.0, 1.0};\n"
    "END\n";
