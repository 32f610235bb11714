// Texts of the built-in ARB assembly programs of the target module and of the occlusion
// queries. Programs the original wrote with the NV half-precision option are plain ARB
// here; their results are the same.
#pragma once

extern const char* const kRtProgramTexts[11];
extern const bool kRtProgramIsVertex[11];
extern const char* const kOcclusionVertexProgram;
extern const char* const kOcclusionWhiteProgram;
extern const char* const kOcclusionRedProgram;
