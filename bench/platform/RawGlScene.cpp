/*
 * Draws the benchmark's frames with plain OpenGL calls in a context of its own, and supplies the
 * vertex and index patterns that the device benchmark uses too. The constructor builds the
 * framebuffer, textures, vertex layout and program once; Frame then binds them, clears, and issues
 * one draw call per shape. Quads stay in buffers filled at construction, while triangles are
 * rebuilt and uploaded each frame. Construction can fail without an exception, so Ready must be
 * true before Frame is called.
 */
#include "bench/platform/RawGlScene.h"

#include "platform/d3d9/gl/GlApi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Turns pixel positions with y downwards into OpenGL's clip space with y upwards. In a 640 by 480
// target, pixel (0, 0) becomes (-1, 1) and (320, 240) becomes (0, 0). Depth goes from 0..1 to
// -1..1, so 0.5 becomes 0 and is stored as 0.5 again under the default depth range.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv;
uniform vec2 size;
out vec4 shade;
out vec2 coordinate;
void main() {
    gl_Position = vec4(position.x / size.x * 2.0 - 1.0, 1.0 - position.y / size.y * 2.0,
                       position.z * 2.0 - 1.0, 1.0);
    shade = colour;
    coordinate = uv;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 shade;
in vec2 coordinate;
uniform sampler2D picture;
out vec4 colour;
void main() { colour = texture(picture, coordinate) * shade; }
)";

// Compile errors aren't looked at here: a shader that failed to compile makes the link fail, and
// Program checks that.
GLuint Stage(GLenum kind, const char* text) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint Program() {
    const GLuint vertex = Stage(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = Stage(GL_FRAGMENT_SHADER, kFragmentShader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and live on until the program goes, so nothing
    // else has to keep their names.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        // Zero is never a valid program name, and it is what makes Ready return false.
        return 0;
    }
    return program;
}

} // namespace

const char* BenchDrawsName(BenchDraws draws) {
    switch (draws) {
    case BenchDraws::kClientTriangles:
        return "client triangles";
    case BenchDraws::kStaticIndexed:
        return "static indexed quads";
    case BenchDraws::kTextureSwitch:
        return "texture switch";
    case BenchDraws::kStateSwitch:
        return "blend state switch";
    }
    // Reached only for a value that is none of the enumerators.
    return "";
}

// Takes the top left, top right and bottom left corners, which is the same triangle as the first
// half of the indexed quad.
void BenchTriangle(int i, BenchVertex (&out)[3]) {
    BenchVertex quad[4];
    BenchQuad(i, quad);
    out[0] = quad[0];
    out[1] = quad[1];
    out[2] = quad[3];
}

void BenchQuad(int i, BenchVertex (&out)[4]) {
    // Cells are 10 pixels apart and shapes 8 wide, so neighbours never overlap. Shape 61 lies in
    // column 1 of row 1, with corners from (10, 10) to (18, 18).
    const float x = static_cast<float>(i % 60) * 10.0f;
    const float y = static_cast<float>(i / 60) * 10.0f;
    out[0] = {x, y, 0.5f, 1, 0xFFFFFFFF, 0, 0};
    out[1] = {x + 8, y, 0.5f, 1, 0xFFFFFFFF, 1, 0};
    out[2] = {x + 8, y + 8, 0.5f, 1, 0xFFFFFFFF, 1, 1};
    out[3] = {x, y + 8, 0.5f, 1, 0xFFFFFFFF, 0, 1};
}

void BenchQuadIndices(int i, uint16_t (&out)[6]) {
    const auto first = static_cast<uint16_t>(i * 4);
    // Two triangles sharing the edge from corner 1 to corner 3, both clockwise so that culling
    // keeps them. Quad 2 gives 8, 9, 11 and 9, 10, 11. Sixteen bits reach up to quad 16383, whose
    // last corner is 65535.
    const uint16_t corners[6] = {0, 1, 3, 1, 2, 3};
    for (int k = 0; k < 6; ++k) {
        out[k] = static_cast<uint16_t>(first + corners[k]);
    }
}

RawGlScene::RawGlScene(int width, int height, int drawsPerFrame, BenchDraws draws)
    : context_(plat::gld3d::GlContext::Open(nullptr)), width_(width), height_(height),
      draws_(drawsPerFrame), kind_(draws) {
    // Without a context no OpenGL call is made, and program_ stays 0.
    if (!context_) {
        return;
    }
    context_->MakeCurrent();
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    // Storage only, as the colour target: Frame clears it before drawing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // Zero texels are transparent black, so with either blend setting the draws leave the target's
    // colour unchanged while blending stays enabled.
    const std::vector<uint32_t> texels(16 * 16, 0);
    glGenTextures(2, textures_);
    for (const unsigned texture : textures_) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     texels.data());
        // Sampled as the device samples by default: nearest texel, one level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glGenVertexArrays(1, &layout_);
    // The layout has to be bound first: the attribute pointers below and the index buffer bound in
    // MakeQuads are recorded in it, which lets Frame restore them with one bind.
    glBindVertexArray(layout_);
    glGenBuffers(1, &buffer_);
    // glVertexAttribPointer takes its source from the buffer bound here, so this comes before the
    // attribute setup.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    if (kind_ == BenchDraws::kStaticIndexed) {
        MakeQuads();
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(BenchVertex) * 3 * draws_),
                     nullptr, GL_STREAM_DRAW);
    }
    const auto stride = static_cast<GLsizei>(sizeof(BenchVertex));
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    // GL_BGRA swaps the bytes into red, green, blue, alpha order for the shader, and OpenGL
    // accepts it only with normalised values. The colour starts at byte 16 of the 28-byte vertex
    // and the coordinates at byte 20.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(BenchVertex, colour)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BenchVertex, u)));
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
    }
    program_ = Program();
    glUseProgram(program_);
    // glUniform2f writes to the program in use, so glUseProgram must come first. The sampler is
    // left at its default of 0, the texture unit that the binds use.
    glUniform2f(glGetUniformLocation(program_, "size"), static_cast<float>(width),
                static_cast<float>(height));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The device culls counter-clockwise triangles by default; these are
    // clockwise on the screen, and kept.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

// Expects the layout and buffer_ to be bound already by the constructor, since it fills whatever
// is bound to GL_ARRAY_BUFFER.
void RawGlScene::MakeQuads() {
    std::vector<BenchVertex> vertices(static_cast<size_t>(draws_) * 4);
    std::vector<uint16_t> indices(static_cast<size_t>(draws_) * 6);
    for (int i = 0; i < draws_; ++i) {
        // Views four consecutive vertices as the fixed-size array that BenchQuad fills.
        BenchQuad(i, *reinterpret_cast<BenchVertex(*)[4]>(&vertices[static_cast<size_t>(i) * 4]));
        BenchQuadIndices(i,
                         *reinterpret_cast<uint16_t(*)[6]>(&indices[static_cast<size_t>(i) * 6]));
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BenchVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &indices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2),
                 indices.data(), GL_STATIC_DRAW);
}

RawGlScene::~RawGlScene() {
    if (!context_) {
        return;
    }
    // Names belong to a context, and another one may be current by now. Names still 0, such as
    // indices_ in the triangle kinds, are ignored by the delete calls.
    context_->MakeCurrent();
    glDeleteProgram(program_);
    glDeleteBuffers(1, &buffer_);
    glDeleteBuffers(1, &indices_);
    glDeleteVertexArrays(1, &layout_);
    glDeleteTextures(2, textures_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteTextures(1, &colour_);
}

// The frame's triangles written at once into the stream buffer, orphaned
// first so that OpenGL never waits for the frame before.
void RawGlScene::WriteFrameTriangles() {
    // Allocates on the first frame only, as the size stays the same. The triangles are still
    // computed again each frame, as the device scene does in Draw.
    frameVertices_.resize(static_cast<size_t>(draws_) * 3);
    for (int i = 0; i < draws_; ++i) {
        BenchTriangle(
            i, *reinterpret_cast<BenchVertex(*)[3]>(&frameVertices_[static_cast<size_t>(i) * 3]));
    }
    const auto bytes = static_cast<GLsizeiptr>(frameVertices_.size() * sizeof(BenchVertex));
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The buffer keeps its name when it gets new storage, so the attribute pointers set in the
    // constructor remain valid.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, frameVertices_.data());
}

void RawGlScene::Frame() {
    // The device's frame runs between two of these, so the context and the bindings are set again
    // each time.
    context_->MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    glUseProgram(program_);
    glBindVertexArray(layout_);
    // The switching kinds end on an odd draw when the count is even, leaving the second texture or
    // GL_ONE blending in place. This line and the next put back the starting state.
    glBindTexture(GL_TEXTURE_2D, textures_[0]);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (kind_ != BenchDraws::kStaticIndexed) {
        WriteFrameTriangles();
    }
    for (int i = 0; i < draws_; ++i) {
        if (kind_ == BenchDraws::kStaticIndexed) {
            // The last argument is a byte offset into the bound index buffer: six indices of two
            // bytes make 12 per quad, so quad 3 starts at byte 36.
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(i) * 12));
            continue;
        }
        if (kind_ == BenchDraws::kTextureSwitch) {
            glBindTexture(GL_TEXTURE_2D, textures_[i & 1]);
        } else if (kind_ == BenchDraws::kStateSwitch) {
            glBlendFunc(GL_SRC_ALPHA, i & 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
        // Triangle i is the three vertices from i * 3 in the buffer written above.
        glDrawArrays(GL_TRIANGLES, i * 3, 3);
    }
    // Waits for the drawing to end, so a caller's clock covers the work and not just the issuing
    // of calls.
    glFinish();
}
