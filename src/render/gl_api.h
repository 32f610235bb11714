// The GL entry points beyond version 1.1, fetched once from the window layer. A name
// the driver lacks stays null; its callers skip the call (gl_has logs a missing one once).
// Every render module calls these through `gle`, never through its own loader.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

#define QVD_GL_ENTRY_POINTS(X)                                                  \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")                 \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, ClientActiveTexture, "glClientActiveTexture") \
    X(PFNGLMULTITEXCOORD2FARBPROC, MultiTexCoord2f, "glMultiTexCoord2f")           \
    X(PFNGLBLENDCOLORPROC, BlendColor, "glBlendColor")                          \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, "glBlendFuncSeparate")     \
    X(PFNGLTEXIMAGE3DPROC, TexImage3D, "glTexImage3D")                          \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D, "glCompressedTexImage2D") \
    X(PFNGLLOADTRANSPOSEMATRIXFARBPROC, LoadTransposeMatrixf, "glLoadTransposeMatrixf") \
    X(PFNGLSECONDARYCOLOR3UBPROC, SecondaryColor3ub, "glSecondaryColor3ub")     \
    X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                          \
    X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                          \
    X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                          \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")                 \
    X(PFNGLISBUFFERPROC, IsBuffer, "glIsBuffer")                                \
    X(PFNGLGETBUFFERPARAMETERIVPROC, GetBufferParameteriv, "glGetBufferParameteriv") \
    X(PFNGLGENQUERIESPROC, GenQueries, "glGenQueries")                          \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries, "glDeleteQueries")                 \
    X(PFNGLBEGINQUERYPROC, BeginQuery, "glBeginQuery")                          \
    X(PFNGLENDQUERYPROC, EndQuery, "glEndQuery")                                \
    X(PFNGLGETQUERYOBJECTUIVPROC, GetQueryObjectuiv, "glGetQueryObjectuiv")     \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers, "glDrawBuffers")                       \
    X(PFNGLGENPROGRAMSARBPROC, GenProgramsARB, "glGenProgramsARB")              \
    X(PFNGLBINDPROGRAMARBPROC, BindProgramARB, "glBindProgramARB")              \
    X(PFNGLPROGRAMSTRINGARBPROC, ProgramStringARB, "glProgramStringARB")        \
    X(PFNGLDELETEPROGRAMSARBPROC, DeleteProgramsARB, "glDeleteProgramsARB")     \
    X(PFNGLGETPROGRAMIVARBPROC, GetProgramivARB, "glGetProgramivARB")          \
    X(PFNGLPROGRAMENVPARAMETER4FARBPROC, ProgramEnvParameter4fARB, "glProgramEnvParameter4fARB") \
    X(PFNGLPROGRAMENVPARAMETER4FVARBPROC, ProgramEnvParameter4fvARB, "glProgramEnvParameter4fvARB") \
    X(PFNGLPROGRAMLOCALPARAMETER4FVARBPROC, ProgramLocalParameter4fvARB, "glProgramLocalParameter4fvARB") \
    X(PFNGLGETPROGRAMENVPARAMETERFVARBPROC, GetProgramEnvParameterfvARB, "glGetProgramEnvParameterfvARB") \
    X(PFNGLCLAMPCOLORARBPROC, ClampColorARB, "glClampColorARB")                 \
    X(PFNGLGENFRAMEBUFFERSEXTPROC, GenFramebuffersEXT, "glGenFramebuffersEXT")  \
    X(PFNGLBINDFRAMEBUFFEREXTPROC, BindFramebufferEXT, "glBindFramebufferEXT")  \
    X(PFNGLDELETEFRAMEBUFFERSEXTPROC, DeleteFramebuffersEXT, "glDeleteFramebuffersEXT") \
    X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, CheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT") \
    X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, FramebufferTexture2DEXT, "glFramebufferTexture2DEXT") \
    X(PFNGLFRAMEBUFFERTEXTURELAYEREXTPROC, FramebufferTextureLayerEXT, "glFramebufferTextureLayerEXT") \
    X(PFNGLGENRENDERBUFFERSEXTPROC, GenRenderbuffersEXT, "glGenRenderbuffersEXT") \
    X(PFNGLBINDRENDERBUFFEREXTPROC, BindRenderbufferEXT, "glBindRenderbufferEXT") \
    X(PFNGLDELETERENDERBUFFERSEXTPROC, DeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT") \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC, RenderbufferStorageMultisampleEXT, "glRenderbufferStorageMultisampleEXT") \
    X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, FramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT") \
    X(PFNGLBLITFRAMEBUFFEREXTPROC, BlitFramebufferEXT, "glBlitFramebufferEXT") \
    X(PFNGLBLENDEQUATIONPROC, BlendEquation, "glBlendEquation")                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer") \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer, "glVertexAttribIPointer") \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray") \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, "glDisableVertexAttribArray") \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, "glDrawElementsInstanced")

struct GlEntryPoints {
#define QVD_GL_MEMBER(type, member, name) type member;
    QVD_GL_ENTRY_POINTS(QVD_GL_MEMBER)
#undef QVD_GL_MEMBER
};

extern GlEntryPoints gle;

// Fills the table from the current context's driver; returns the number of names found.
int gl_load_entry_points();
// True when the entry point is there; a missing one is logged once under its name.
bool gl_has(const void* fn, const char* name);
// Discards every pending GL error (before a call whose error is to be judged alone).
void gl_drain_errors();
// The empty triangle batch issued after an object is created or filled on another context.
void gl_empty_batch();
// Texture units of the fixed-function pipeline the driver offers (at least 1).
int gl_fixed_texture_units();
