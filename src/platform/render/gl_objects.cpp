/*
 * Compiles and links a vertex and fragment shader pair and caches the program's uniform locations.
 * Build replaces id_ only after a successful link, so a failed rebuild leaves the earlier program
 * in place and explains itself through error. A GL context must be current for these calls.
 */
#include "platform/render/gl_objects.h"

#include <vector>

namespace nb::gl {
namespace {

GLuint Compile(GLenum type, const std::string& src, std::string& error) {
    const GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The log length can be 0; one zeroed byte still leaves a valid empty string to append.
        std::vector<char> log(static_cast<std::size_t>(std::max(1, len)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        // GL never uses 0 as a shader name, so it can signal failure.
        return 0;
    }
    return s;
}

}  // namespace

bool Program::Build(const std::string& header, const char* vs, const char* fs, std::string& error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, header + vs, error);
    if (!v) return false;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, header + fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them once the program lets go
    // of them.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(std::max(1, len)));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return false;
    }
    id_ = Name<DeleteProgram>(p);
    // Locations belong to one linked program, so those cached for the previous one no longer
    // apply.
    locs_.clear();
    return true;
}

GLint Program::Loc(const char* name) {
    auto it = locs_.find(name);
    if (it != locs_.end()) return it->second;
    const GLint l = glGetUniformLocation(id_.get(), name);
    // A name the program lacks gives -1, which is cached as well and which glUniform calls ignore.
    locs_.emplace(name, l);
    return l;
}

}  // namespace nb::gl
