#pragma once
// Small owners of GL objects for the renderer. Each deletes its object; they must die while
// the context that made them is current (the renderer sees to that).
#include <string>
#include <unordered_map>
#include <utility>

#include <epoxy/gl.h>

namespace nb::gl {

template <void (*Delete)(GLuint)>
class Name {
  public:
    Name() = default;
    explicit Name(GLuint id) : id_(id) {}
    ~Name() { Reset(); }
    Name(Name&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    Name& operator=(Name&& o) noexcept {
        if (this != &o) {
            Reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    GLuint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset() {
        if (id_) Delete(id_);
        id_ = 0;
    }

  private:
    GLuint id_ = 0;
};

inline void DeleteBuffer(GLuint id) {
    glDeleteBuffers(1, &id);
}
inline void DeleteVertexArray(GLuint id) {
    glDeleteVertexArrays(1, &id);
}
inline void DeleteTexture(GLuint id) {
    glDeleteTextures(1, &id);
}
inline void DeleteFramebuffer(GLuint id) {
    glDeleteFramebuffers(1, &id);
}
inline void DeleteRenderbuffer(GLuint id) {
    glDeleteRenderbuffers(1, &id);
}
inline void DeleteProgram(GLuint id) {
    glDeleteProgram(id);
}

using Buffer = Name<DeleteBuffer>;
using VertexArray = Name<DeleteVertexArray>;
using Texture = Name<DeleteTexture>;
using Framebuffer = Name<DeleteFramebuffer>;
using Renderbuffer = Name<DeleteRenderbuffer>;

inline GLuint NewBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return id;
}
inline GLuint NewVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return id;
}
inline GLuint NewTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return id;
}
inline GLuint NewFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return id;
}
inline GLuint NewRenderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return id;
}

/// A linked program with cached uniform locations.
class Program {
  public:
    Program() = default;
    /// Compiles and links; on failure `error` says why and the program is empty.
    bool Build(const std::string& header, const char* vs, const char* fs, std::string& error);
    GLuint get() const { return id_.get(); }
    explicit operator bool() const { return static_cast<bool>(id_); }
    GLint Loc(const char* name);
    void Use() const { glUseProgram(id_.get()); }

  private:
    Name<DeleteProgram> id_;
    std::unordered_map<std::string, GLint> locs_;
};

}  // namespace nb::gl
