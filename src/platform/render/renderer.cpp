/*
 * Draws the engine's scenes with OpenGL, one frame at a time. Frame gathers the enabled components
 * of the active and persistent scenes, turns meshes and bone bodies into a list of draw items, and
 * passes that list to DrawCamera for each camera in depth order. A camera draws its shadow map
 * first, then opaque surfaces, see-through ones, shields, trails, particles and debug lines. In
 * the full look the cameras share an off-screen target that an edge-smoothing pass copies into the
 * final frame; the plain look draws into that frame directly. Overlay sprites come last, followed
 * by captures and the copy to the window. GPU copies of meshes and textures are made on first use
 * and renewed when their revision changes.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/anim/bone_visual.h"
#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/gl_objects.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/shaders.h"
#include "platform/render/shield_effect.h"
#include "platform/render/sprite_batch.h"
#include "platform/render/trail_renderer.h"
#include "platform/render/window.h"

namespace nb {
namespace {

// Nine floats, 36 bytes: position at byte 0, colour at 12, texture coordinates at 28. Init gives
// these offsets to OpenGL as plain numbers, so a changed ColorVertex needs changed offsets there
// too.
constexpr GLsizei kSizeofColorVertex = sizeof(float) * 9;

// Shared vertex for trails, particles and debug lines, which are rebuilt on the CPU for every
// camera.
struct ColorVertex {
    Vec3 position;
    Color color;
    Vec2 uv;
};
// Stops the build if padding or a new member would make the attribute offsets set in Init read the
// wrong floats.
static_assert(sizeof(ColorVertex) == kSizeofColorVertex);

// GPU copy of one MeshData. The revision starts at -1 while a mesh starts at 0, so a fresh entry
// does not match and gets uploaded.
struct GpuMesh {
    gl::VertexArray vao;
    gl::Buffer vbo;
    gl::Buffer ebo;
    GLsizei count = 0;
    int revision = -1;
};

// GPU copy of one Texture. The cache is keyed by address, so the weak owner tells whether the
// texture at that address is still the one that was uploaded.
struct GpuTexture {
    gl::Texture tex;
    int revision = -1;
    std::weak_ptr<const Texture> owner;
};

// An off-screen picture with an optional depth buffer. An empty `fbo` means that it was never
// built or came out incomplete, and DrawCamera then skips it.
struct Target {
    gl::Framebuffer fbo;
    gl::Texture color;
    gl::Renderbuffer depth;
    int width = 0;
    int height = 0;
};

// A world-space line. `until` is in unscaled clock time, so lines run out even while the game's
// own time is slowed or stopped.
struct DebugLine {
    Vec3 a, b;
    Color color;
    double until;
};

/// Frustum planes (inward normals) of a view-projection matrix.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
    // After the transpose, t[i] is row i of the matrix. A point is inside the left edge when x >=
    // -w in clip space, which is row 3 plus row 0 dotted with the point >= 0; the other five
    // planes follow the same pattern.
    const Mat4 t = glm::transpose(m);
    std::array<Vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // Scaling to unit normals turns the plane equation into a distance in world units, which
    // SphereVisible compares with a radius.
    for (Vec4& v : p) v /= glm::length(Vec3(v));
    return p;
}

// Tests a world-space sphere against the six planes. With radius 2, a centre 1.5 behind a plane
// still counts as visible, while 2.5 behind is culled. A sphere near a frustum corner may pass
// although it is outside, which costs a draw call but loses nothing from the picture.
bool SphereVisible(const std::array<Vec4, 6>& planes, const Vec3& c, float r) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    // No single plane has the whole sphere behind it.
    return true;
}

// What one frame draws, collected once and shared by its cameras. The pointers belong to the
// scenes and are held only while Frame runs.
struct Gathered {
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    /// Primitive bodies of rig bones (and props hung on them), drawn like meshes.
    std::vector<BoneVisual*> bones;
    std::vector<ParticleSystem*> particles;
    std::vector<TrailRenderer*> trails;
    std::vector<ShieldEffect*> shields;
    Light* light = nullptr;
    // Counts the enabled lights after the first, for the warning in Frame.
    int extraLights = 0;
    RenderSettings* settings = nullptr;
};

// One mesh to draw, with its world matrix and a world-space bounding sphere for culling. The
// material and mesh are borrowed, so what they point to must stay in place until the last camera
// is done.
struct DrawItem {
    const Material* material;
    bool castShadows;
    bool receiveShadows;
    const MeshData* mesh;
    Mat4 model;
    Vec3 centre;
    float radius;
    int layer;
    /// The object's scale, so box mapping can work in metres.
    Vec3 scale;
};

}  // namespace

// Holds the OpenGL objects and the per-frame state behind Renderer. The gl members release their
// objects on destruction, so the context has to be current then; Renderer's destructor sees to
// that.
struct Renderer::Impl {
    Engine& engine;
    Window& window;
    RendererDesc desc;
    // Result of Init. Render and the picture-reading methods do nothing while it is false.
    bool ok = false;
    bool shadowsOn = true;
    RenderStats stats;

    /// Surfaces. The plain look has one program; the full look has `lit` for plain-coloured
    /// and textured surfaces and one variant per costlier kind (see SurfaceProgram).
    gl::Program lit, litMapped, litWater, litUnlit;
    gl::Program shadow, sky, color, sprite, fxaa, shieldFx;
    /// The program a material is drawn with.
    gl::Program& SurfaceProgram(const Material& m);
    /// Every surface program this look has (one or four).
    std::vector<gl::Program*> SurfacePrograms();
    // Has no attributes. It is bound for the sky and edge-smoothing triangles, which use no vertex
    // buffer, because a core profile refuses to draw without a vertex array.
    gl::VertexArray emptyVao;
    gl::VertexArray dynVao;
    gl::Buffer dynVbo;
    gl::VertexArray spriteVao;
    gl::Buffer spriteVbo;
    gl::Texture white;
    gl::Texture shadowDepth;
    gl::Framebuffer shadowFbo;
    // The finished picture: what the window shows, what captures save and what ReadFrame returns.
    Target frame;
    /// The cameras' picture before edge smoothing (full look only).
    Target sceneTarget;
    /// Copy of the opaque pass's depth that water and soft particles read (full look only).
    gl::Texture depthCopy;
    gl::Framebuffer depthCopyFbo;
    int depthCopyWidth = 0, depthCopyHeight = 0;
    /// Copies `t`'s depth for the see-through passes; false when that cannot be done.
    bool CopyDepth(const Target& t, int x, int y, int w, int h);
    // Keyed by the cameras' `targetTexture` name. Entries outlive the frame, so overlays and
    // ReadRenderTexture can use the last picture drawn.
    std::unordered_map<std::string, Target> renderTextures;
    // Keyed by address and node-based, so a GpuMesh reference stays valid while other meshes are
    // added.
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::vector<DebugLine> lines;
    /// Materials of this frame's bone bodies (BoneVisual carries only a colour).
    std::vector<Material> boneMaterials;
    /// Rounded bodies shared by every bone of the same shape and taper (tapers in 5% steps).
    std::map<int, MeshData> bodyMeshes;
    const MeshData& BodyMesh(PrimitiveShape shape, float taper);
    // Files queued by CaptureNextFrame; the next Frame writes them and empties the list.
    std::vector<std::filesystem::path> pendingCaptures;
    bool warnedLights = false;
    /// The screen target whose black frame-start clear waits for its first camera (see Frame).
    Target* pendingClear = nullptr;
    /// Clears the screen target black if that is still owed.
    void ClearPending();
    SpriteBatch batch;
    // Vertex buffer on the CPU, reused by trails, particles and lines so that its memory is not
    // allocated anew each time.
    std::vector<ColorVertex> scratch;

    Impl(Engine& e, Window& w, RendererDesc d) : engine(e), window(w), desc(d), shadowsOn(d.shadows) {}

    bool Init();
    /// `depth`: with a depth buffer (every target cameras draw into).
    void EnsureTarget(Target& t, int w, int h, bool depth = true);
    GpuMesh& Mesh(const MeshData& m);
    GLuint TextureFor(const std::shared_ptr<const Texture>& t);
    void Gather(Gathered& g);
    void Frame();
    void DrawCamera(Camera& cam, const Gathered& g, const std::vector<DrawItem>& items);
    void DrawOverlay();
    /// Shield bubbles, added onto the see-through pass (depth test on, no depth writes).
    void DrawShields(const Camera& cam, const Gathered& g, const Mat4& viewProj,
                     const std::array<Vec4, 6>& planes, const Vec3& depthInfo);
    void SmoothEdges();
    void DrawColorVertices(const std::vector<ColorVertex>& v, GLenum mode, int shape);
    Bitmap Read(GLuint fbo, int x, int y, int w, int h) const;
};

// Builds the programs and fixed GPU objects. It returns false without a context, when a shader
// fails or when the frame target cannot be made; a failed shadow map only turns shadows off.
bool Renderer::Impl::Init() {
    if (!window.ok()) {
        Log::Error("Render: no GL context; nothing will be drawn");
        return false;
    }
    // The OpenGL calls below act on the context that is current on this thread.
    window.MakeCurrent();
    const std::string header = shaders::Header(desc.gles);
    std::string error;
    const auto build = [&](gl::Program& p, const char* vs, const char* fs, const char* name) {
        if (p.Build(header, vs, fs, error)) return true;
        Log::Error(std::string("Render: ") + name + " shader failed: " + error);
        return false;
    };
    const bool classic = desc.classicLook;
    // Compiles one variant of the full look's surface shader. The defines are added to the header,
    // so the four variants share a single source and differ only in what the defines switch on.
    const auto buildSurface = [&](gl::Program& p, const char* defines, const char* name) {
        if (p.Build(header + defines, shaders::kLookVertex, shaders::kLookFragment, error)) return true;
        Log::Error(std::string("Render: ") + name + " shader failed: " + error);
        return false;
    };
    // The checks stop at the first failure, so the log names only the first program that would not
    // build.
    if (classic ? !build(lit, shaders::kLitVertex, shaders::kLitFragment, "lit")
                : !buildSurface(lit, "", "lit") ||
                      !buildSurface(litMapped, "#define NB_NORMAL_MAP 1\n", "normal-mapped") ||
                      !buildSurface(litWater, "#define NB_WATER 1\n", "water") ||
                      !buildSurface(litUnlit, "#define NB_UNLIT 1\n", "unlit"))
        return false;
    // Edge smoothing is built only for the full look, so `fxaa` stays empty in the plain one.
    if (!build(shadow, shaders::kShadowVertex, shaders::kShadowFragment, "shadow") ||
        !build(sky, classic ? shaders::kSkyVertex : shaders::kLookSkyVertex,
               classic ? shaders::kSkyFragment : shaders::kLookSkyFragment, "sky") ||
        (!classic && !build(fxaa, shaders::kPostVertex, shaders::kFxaaFragment, "edge smoothing")) ||
        !build(color, shaders::kColorVertex, classic ? shaders::kColorFragment : shaders::kSoftColorFragment,
               "colour") ||
        !build(sprite, shaders::kSpriteVertex, shaders::kSpriteFragment, "sprite") ||
        !build(shieldFx, shaders::kShieldVertex, shaders::kShieldFragment, "shield"))
        return false;

    emptyVao = gl::VertexArray(gl::NewVertexArray());
    dynVao = gl::VertexArray(gl::NewVertexArray());
    dynVbo = gl::Buffer(gl::NewBuffer());
    // The attribute pointers below are recorded in the bound vertex array together with the buffer
    // bound at that moment, so both have to be bound first.
    glBindVertexArray(dynVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo.get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kSizeofColorVertex, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kSizeofColorVertex,
                          reinterpret_cast<void*>(sizeof(float) * 3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kSizeofColorVertex,
                          reinterpret_cast<void*>(sizeof(float) * 7));

    spriteVao = gl::VertexArray(gl::NewVertexArray());
    spriteVbo = gl::Buffer(gl::NewBuffer());
    glBindVertexArray(spriteVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo.get());
    // The offsets below expect position, texture coordinates and colour in that order: two floats
    // at byte 0, two at 8 and four at 16.
    constexpr GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 2));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 4));
    glBindVertexArray(0);

    // One white texel that stands in wherever a material or sprite has no usable texture, so the
    // shaders can sample without a special case.
    white = gl::Texture(gl::NewTexture());
    glBindTexture(GL_TEXTURE_2D, white.get());
    const std::array<std::uint8_t, 4> px = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // OpenGL's default minifying filter expects mipmaps, and a texture without them would count as
    // incomplete, so the filter has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The same lower limit of 256 is applied again in DrawCamera for the viewport and the texel
    // size. The three must agree, or the shadows would be scaled wrongly.
    const int s = std::max(256, desc.shadowMapSize);
    shadowDepth = gl::Texture(gl::NewTexture());
    glBindTexture(GL_TEXTURE_2D, shadowDepth.get());
    // 16 bits span the light's depth range in millimetre steps: plenty with the slope offset,
    // and half the memory of a 24-bit map.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, s, s, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling then returns the result of a depth comparison instead of the depth, and linear
    // filtering can blend neighbouring results into a softer edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadowFbo = gl::Framebuffer(gl::NewFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth.get(), 0);
    // The frame buffer has depth only, so colour drawing and reading are switched off to keep it
    // complete.
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warning("Render: shadow map frame buffer incomplete; shadows off");
        shadowsOn = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The final frame needs depth only in the plain look, where cameras draw straight into it. In
    // the full look it receives just the smoothed picture and the overlay.
    EnsureTarget(frame, window.pixelWidth(), window.pixelHeight(), desc.classicLook);
    return frame.fbo.get() != 0;
}

// Makes `t` ready at the given size. With an existing frame buffer of that size it returns at once
// and keeps the picture; otherwise everything is rebuilt and the old contents are lost. `depth`
// matters only when rebuilding.
void Renderer::Impl::EnsureTarget(Target& t, int w, int h, bool depth) {
    // A window can report a size of zero, for which no usable frame buffer can be made.
    w = std::max(1, w);
    h = std::max(1, h);
    if (t.fbo && t.width == w && t.height == h) return;
    t.width = w;
    t.height = h;
    t.color = gl::Texture(gl::NewTexture());
    glBindTexture(GL_TEXTURE_2D, t.color.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A target rebuilt without depth must not hold on to the buffer of its former size.
    t.depth.Reset();
    if (depth) {
        t.depth = gl::Renderbuffer(gl::NewRenderbuffer());
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth.get());
        // CopyDepth blits this into a texture, and a depth blit needs the same format on both
        // sides, so change the two together.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    }
    t.fbo = gl::Framebuffer(gl::NewFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color.get(), 0);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth.get());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Render: frame buffer " + std::to_string(w) + "x" + std::to_string(h) + " incomplete");
        // Leaves the target empty, which makes DrawCamera skip it and the next EnsureTarget call
        // try again.
        t.fbo.Reset();
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT : 0));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the GPU copy of a mesh, uploading it when it is new or its revision has changed. Code
// that edits a MeshData must raise its revision, or the old shape keeps being drawn. An upload
// ends with no vertex array bound, so call this before binding the one to draw.
GpuMesh& Renderer::Impl::Mesh(const MeshData& m) {
    GpuMesh& g = meshes[&m];
    if (g.revision == m.revision && g.vao) return g;
    // Colours only where the mesh has them; the others read the constant white set before
    // drawing (attribute 3 left disabled).
    const bool colored = !m.colors.empty();
    // Position, normal and texture coordinates take 8 floats, or 32 bytes; a colour adds 4 and
    // makes the stride 48 bytes.
    const std::size_t floats = colored ? 12 : 8;
    std::vector<float> v;
    v.reserve(m.positions.size() * floats);
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        // Short or empty arrays are allowed: a vertex without a normal points up, one without
        // texture coordinates gets (0, 0), and one without a colour is white.
        const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
        v.insert(v.end(), {m.positions[i].x, m.positions[i].y, m.positions[i].z, n.x, n.y, n.z, uv.x, uv.y});
        if (colored) {
            const Color c = i < m.colors.size() ? m.colors[i] : Color(1);
            v.insert(v.end(), {c.r, c.g, c.b, c.a});
        }
    }
    g.vao = gl::VertexArray(gl::NewVertexArray());
    g.vbo = gl::Buffer(gl::NewBuffer());
    g.ebo = gl::Buffer(gl::NewBuffer());
    glBindVertexArray(g.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it must happen while `g.vao` is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(float) * floats);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 6));
    if (colored) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 8));
    }
    // Unbound so that later buffer work cannot change this mesh's vertex array by accident.
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.indices.size());
    g.revision = m.revision;
    return g;
}

// Returns the OpenGL texture for an asset, uploading it on first use or after a change, and the
// white texel for null or for an image without pixels. An upload binds to the active texture unit,
// so choose the unit before calling.
GLuint Renderer::Impl::TextureFor(const std::shared_ptr<const Texture>& t) {
    if (!t) return white.get();
    auto found = textures.find(t.get());
    if (found != textures.end()) {
        const GpuTexture& g = found->second;
        // A freed texture's address can be given to a new one. The entry counts only if its owner
        // is alive and is the very object asked for.
        const bool stale = g.owner.expired() || g.owner.lock() != t;
        if (g.tex && g.revision == t->revision && !stale) return g.tex.get();
    }
    // Checked after the cache lookup, because a texture whose pixels were released after upload is
    // empty here yet still valid on the GPU.
    if (t->image.empty() || t->image.rgba.empty()) return white.get();
    GpuTexture& g = textures[t.get()];
    g.tex = gl::Texture(gl::NewTexture());
    g.owner = t;
    g.revision = t->revision;
    glBindTexture(GL_TEXTURE_2D, g.tex.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->image.width, t->image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->image.rgba.data());
    if (t->releaseAfterUpload) {
        // The asset was made mutable (make_shared) and only its owner's renderer reads it.
        auto& pixels = const_cast<Texture&>(*t).image.rgba;
        // Swapping with an empty vector gives the memory back, whereas clear() would keep the
        // capacity. From here on the cached copy is the only one, so raising the revision without
        // new pixels would yield the white texel.
        std::vector<std::uint8_t>().swap(pixels);
    }
    const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Mipmaps are used only together with linear filtering, and they have to exist before a filter
    // that reads them is of use.
    if (t->linear && t->mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else if (t->linear) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return g.tex.get();
}

// Returns a shared rounded body, made on first use. A taper of 0.72 gives lround(14.4) = 14 steps,
// so it shares the 0.70 body. Steps are held to 1..80, meaning tapers from 0.05 to 4.
const MeshData& Renderer::Impl::BodyMesh(PrimitiveShape shape, float taper) {
    const int steps = std::clamp(static_cast<int>(std::lround(taper * 20)), 1, 80);
    // Limbs use keys 1 to 80 and torsos 1001 to 1080, so the two kinds cannot collide.
    const int key = (shape == PrimitiveShape::Torso ? 1000 : 0) + steps;
    auto it = bodyMeshes.find(key);
    if (it == bodyMeshes.end())
        it =
            bodyMeshes
                .emplace(key, MakeRoundedBody(static_cast<float>(steps) / 20, shape == PrimitiveShape::Torso))
                .first;
    // std::map does not move its elements when it grows, so draw items and the GPU mesh cache can
    // hold on to this address.
    return it->second;
}

// Sorts the live, enabled components of both scenes into lists by type. The active scene goes
// first, so its light and settings win over those of the persistent scene.
void Renderer::Impl::Gather(Gathered& g) {
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()}) {
        for (GameObject* go : scene->AllObjects()) {
            if (!go->activeInHierarchy() || go->IsPendingDestroy()) continue;
            for (const auto& c : go->components()) {
                Component* comp = c.get();
                if (!comp->IsEnabled() || comp->IsPendingDestroy()) continue;
                // A component lands in the first list whose type fits, so a type derived from one
                // tested earlier would never reach its own branch.
                if (auto* m = dynamic_cast<MeshRenderer*>(comp)) {
                    g.meshes.push_back(m);
                } else if (auto* b = dynamic_cast<BoneVisual*>(comp)) {
                    g.bones.push_back(b);
                } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                    g.cameras.push_back(cam);
                } else if (auto* p = dynamic_cast<ParticleSystem*>(comp)) {
                    g.particles.push_back(p);
                } else if (auto* t = dynamic_cast<TrailRenderer*>(comp)) {
                    g.trails.push_back(t);
                } else if (auto* sh = dynamic_cast<ShieldEffect*>(comp)) {
                    g.shields.push_back(sh);
                } else if (auto* l = dynamic_cast<Light*>(comp)) {
                    if (!g.light)
                        g.light = l;
                    else
                        ++g.extraLights;
                } else if (auto* s = dynamic_cast<RenderSettings*>(comp)) {
                    if (!g.settings) g.settings = s;
                }
            }
        }
    }
    // Lower depth draws first, so higher ones end up on top. The stable sort keeps cameras of
    // equal depth in scene order instead of letting them swap between frames.
    std::stable_sort(g.cameras.begin(), g.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

// Draws one whole frame. The order is fixed: cameras, edge smoothing, overlay, captures, then the
// window, each step building on the picture left by the one before.
void Renderer::Impl::Frame() {
    window.MakeCurrent();
    stats = {};
    // Follows window resizes; it does nothing while the size is unchanged.
    EnsureTarget(frame, window.pixelWidth(), window.pixelHeight(), desc.classicLook);
    Gathered g;
    Gather(g);
    // Said once per renderer, not once per frame, to keep the log readable.
    if (g.extraLights > 0 && !warnedLights) {
        warnedLights = true;
        Log::Warning("Render: only one directional light is used; " + std::to_string(g.extraLights) +
                     " more ignored");
    }
    // Built once and used by every camera, so matrices and bounds are not worked out again per
    // view. Culling is left to DrawCamera.
    std::vector<DrawItem> items;
    items.reserve(g.meshes.size());
    for (MeshRenderer* m : g.meshes) {
        const MeshData* mesh = m->Mesh();
        if (!mesh || mesh->indices.empty()) continue;
        const Transform& t = m->transform();
        const Mat4& model = t.localToWorldMatrix();
        const Vec3 s = t.lossyScale();
        // The largest axis scale keeps the sphere around a stretched mesh: radius 0.5 at scale (1,
        // 3, 1) becomes 1.5. Absolute values make mirrored objects work as well.
        const float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        items.push_back({&m->material, m->castShadows, m->receiveShadows, mesh, model,
                         Vec3(model * Vec4(mesh->boundsCenter, 1)), mesh->boundsRadius * maxScale,
                         m->gameObject().layer(), glm::abs(s)});
    }
    // A bone's body is a unit primitive placed, turned and sized in the bone's own space. The
    // unit capsule and cylinder are 2 tall, hence the halved height.
    boneMaterials.resize(g.bones.size());
    for (std::size_t i = 0; i < g.bones.size(); ++i) {
        const BoneVisual& b = *g.bones[i];
        PrimitiveType type = PrimitiveType::Box;
        Vec3 scale = b.size;
        switch (b.shape) {
            case PrimitiveShape::Box:
                break;
            case PrimitiveShape::Sphere:
                type = PrimitiveType::Sphere;
                // A sphere takes its diameter from x alone and ignores y and z; an ellipsoid uses
                // all three.
                scale = Vec3(b.size.x);
                break;
            case PrimitiveShape::Capsule:
                type = PrimitiveType::Capsule;
                // A capsule with size.y 1.8 gets scale 0.9, and 0.9 times the 2 m primitive is 1.8
                // m again. Its thickness comes from x for both cross axes, which keeps it round.
                scale = {b.size.x, b.size.y * 0.5f, b.size.x};
                break;
            case PrimitiveShape::Cylinder:
                type = PrimitiveType::Cylinder;
                scale = {b.size.x, b.size.y * 0.5f, b.size.x};
                break;
            case PrimitiveShape::Ellipsoid:
                type = PrimitiveType::Sphere;
                break;
            case PrimitiveShape::Limb:
            case PrimitiveShape::Torso:
                // Here None means that the mesh comes from BodyMesh, since these shapes depend on
                // the taper.
                type = PrimitiveType::None;
                break;
        }
        // The vector lives on between frames, so each slot is reset first. It was given its full
        // size before the loop, so the address stored in the draw item below stays valid.
        boneMaterials[i] = Material{};
        boneMaterials[i].color = b.color;
        const MeshData* mesh =
            type == PrimitiveType::None ? &BodyMesh(b.shape, b.taper) : &PrimitiveMesh(type);
        // Read from right to left: size the primitive, turn it, move it to the body's centre, then
        // apply the bone's own transform.
        const Mat4 model = b.transform().localToWorldMatrix() * glm::translate(Mat4(1), b.center) *
                           glm::mat4_cast(b.rotation) * glm::scale(Mat4(1), scale);
        const Vec3 ws = b.transform().lossyScale() * scale;
        const float maxScale = std::max({std::fabs(ws.x), std::fabs(ws.y), std::fabs(ws.z)});
        items.push_back({&boneMaterials[i], true, true, mesh, model,
                         Vec3(model * Vec4(mesh->boundsCenter, 1)), mesh->boundsRadius * maxScale,
                         b.gameObject().layer(), glm::abs(ws)});
    }

    const bool smooth = !desc.classicLook;
    if (smooth) EnsureTarget(sceneTarget, frame.width, frame.height);
    // The clear is issued when the first camera binds the target, after its shadow pass: on the
    // software rasteriser a clear followed straight by a switch to another frame buffer (the
    // shadow map) cost the full look about 25 ms a frame.
    pendingClear = smooth ? &sceneTarget : &frame;
    for (Camera* cam : g.cameras) DrawCamera(*cam, g, items);
    // Covers a frame in which no camera drew to the screen; without it the previous picture would
    // stay.
    ClearPending();
    if (smooth) SmoothEdges();

    // Drawn after edge smoothing, so text and icons are not run through that filter.
    DrawOverlay();

    const double now = engine.clock().unscaledTime;
    // Lines are dropped only after the cameras have drawn, so even one with no duration reaches
    // them once.
    std::erase_if(lines, [&](const DebugLine& l) { return l.until <= now; });

    // Taken before the window is updated and straight from the frame, so captures include the
    // overlay and work without a visible window.
    for (const auto& file : pendingCaptures)
        SavePng(Read(frame.fbo.get(), 0, 0, frame.width, frame.height), file);
    pendingCaptures.clear();

    if (!window.headless()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.fbo.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied. The frame was fitted to the window's pixel size at the start, so
        // this is normally a one-to-one copy.
        glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, window.pixelWidth(), window.pixelHeight(),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        window.Present();
    }
}

// Does nothing unless a clear is owed. It leaves the cleared target bound, which DrawCamera relies
// on.
void Renderer::Impl::ClearPending() {
    if (!pendingClear) return;
    glBindFramebuffer(GL_FRAMEBUFFER, pendingClear->fbo.get());
    glViewport(0, 0, pendingClear->width, pendingClear->height);
    // The scissor rectangle and the depth mask also limit glClear, so leftovers from earlier
    // drawing would leave parts uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pendingClear = nullptr;
}

// Draws the scene as one camera sees it, into the screen target or a named texture. A camera with
// a texture gets neither shadows nor soft depth effects. It sets the state it needs along the way
// and turns blending and the scissor test off again at the end.
void Renderer::Impl::DrawCamera(Camera& cam, const Gathered& g, const std::vector<DrawItem>& items) {
    Target* target = desc.classicLook ? &frame : &sceneTarget;
    const bool toTexture = !cam.targetTexture.empty();
    if (toTexture) {
        target = &renderTextures[cam.targetTexture];
        // Both sides are held to 1..4096, so a wild value in a scene file cannot ask for an
        // enormous texture.
        EnsureTarget(*target, std::clamp(cam.targetWidth, 1, 4096), std::clamp(cam.targetHeight, 1, 4096));
    }
    if (!target->fbo) return;
    ++stats.cameras;
    const Vec4 r = glm::clamp(cam.rect, Vec4(0), Vec4(1));
    // The rectangle is in fractions of the target, and adding 0.5 rounds to the nearest pixel: x =
    // 0.333 on 1280 pixels gives 426.24, hence 426. ReadCamera repeats this rounding and must stay
    // in step with it.
    const int vx = static_cast<int>(r.x * static_cast<float>(target->width) + 0.5f);
    const int vy = static_cast<int>(r.y * static_cast<float>(target->height) + 0.5f);
    const int vw = std::max(1, static_cast<int>(r.z * static_cast<float>(target->width) + 0.5f));
    const int vh = std::max(1, static_cast<int>(r.w * static_cast<float>(target->height) + 0.5f));
    const float aspect = static_cast<float>(vw) / static_cast<float>(vh);
    const Mat4 view = cam.ViewMatrix();
    const Mat4 proj = cam.ProjectionMatrix(aspect);
    const Mat4 viewProj = proj * view;
    const auto planes = FrustumPlanes(viewProj);
    const Vec3 camPos = cam.transform().position();

    const RenderLook rs = g.settings ? g.settings->Look() : RenderLook{};
    // Without a light the direction still feeds the sky and surface shaders, so a fixed slant is
    // used while the light colour stays black.
    const Vec3 lightDir =
        g.light ? SafeNormalize(g.light->transform().forward()) : SafeNormalize(Vec3(0.4f, -1, 0.3f));
    const Vec3 lightColor = g.light ? Vec3(g.light->color) * Vec3(rs.sunTint) * g.light->intensity : Vec3(0);
    // The wide glow around the sun, shared by the sky and the fog so that they match.
    const Vec3 fogSun = lightColor * Vec3(rs.skyHorizon) * 0.35f;

    // --- shadow map around this camera's view (screen cameras only) ---
    Mat4 lightViewProj(1);
    float texelWorld = 0;
    // With shadows off, the pass below is skipped and `texelWorld` stays 0, and the surfaces are
    // told through `uShadowOn` not to read the map.
    const bool castShadows = shadowsOn && !toTexture && g.light && g.light->shadows && g.light->intensity > 0;
    if (castShadows) {
        // Covering less distance gives finer shadows, so the range stops at the far plane when
        // that is nearer, but it is never below 1.
        const float dist = std::max(1.0f, std::min(rs.shadowDistance, cam.farClipPlane));
        const Mat4 invVp = glm::inverse(cam.ProjectionMatrix(aspect) * view);
        // Bounding sphere of the view slice [near, dist].
        const float nearZ = std::max(0.001f, cam.nearClipPlane);
        std::array<Vec3, 8> corners{};
        int k = 0;
        for (float zz : {-1.0f, 1.0f})
            for (float yy : {-1.0f, 1.0f})
                for (float xx : {-1.0f, 1.0f}) {
                    // Takes a corner of the view cube back to world space; the division by w
                    // undoes the perspective.
                    Vec4 p = invVp * Vec4(xx, yy, zz, 1);
                    p /= p.w;
                    Vec3 dir = Vec3(p) - camPos;
                    const float along = glm::dot(dir, cam.transform().forward());
                    // The corners found lie on the near and far planes. Each is slid along its ray
                    // from the camera to the depth wanted: with a far plane of 500 and a shadow
                    // distance of 40, the far corners are scaled by 0.08.
                    const float want = zz < 0 ? nearZ : dist;
                    // Guards the division for a corner with almost no depth along the view
                    // direction.
                    if (std::fabs(along) > 1e-5f) dir *= want / along;
                    corners[static_cast<std::size_t>(k++)] = camPos + dir;
                }
        Vec3 centre(0);
        for (const Vec3& c : corners) centre += c / 8.0f;
        float radius = 0;
        for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
        // A sphere keeps its size however the camera turns, and rounding up hides the small float
        // differences between frames. The texel size therefore stays constant, which the snapping
        // below depends on.
        radius = std::ceil(radius);
        const int size = std::max(256, desc.shadowMapSize);
        // The map spans the sphere's diameter: radius 32 on a 2048 map gives 64 / 2048 = 0.03125
        // world units per texel.
        texelWorld = 2 * radius / static_cast<float>(size);
        // For a light that points almost straight up or down, the usual up vector would be
        // parallel to it and the view matrix would break down.
        const Vec3 up = std::fabs(lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        // The eye stays at the origin, so this matrix depends only on the light's direction and
        // the texel grid does not travel with the camera.
        Mat4 lightView = glm::lookAtLH(Vec3(0), lightDir, up);
        // Snap the centre to whole texels so the shadow edges do not crawl as the camera moves.
        Vec3 lc = Vec3(lightView * Vec4(centre, 1));
        // With texels of 0.03125, a centre at 1.05 is 33.6 texels along and snaps down to 33, or
        // 1.03125.
        lc.x = std::floor(lc.x / texelWorld) * texelWorld;
        lc.y = std::floor(lc.y / texelWorld) * texelWorld;
        // Reaches 40 units further towards the light, so that objects outside the view can still
        // cast shadows into it. Radius 32 gives a depth range of 72 + 32 = 104.
        const float back = radius + 40;
        const Mat4 lightProj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                               lc.z - back, lc.z + radius);
        lightViewProj = lightProj * lightView;
        const auto lightPlanes = FrustumPlanes(lightViewProj);

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.get());
        glViewport(0, 0, size, size);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        // In a left-handed view, a triangle whose cross product points at the viewer appears
        // clockwise, so clockwise is the front for these meshes.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more on steep slopes, so that surfaces do
        // not shade themselves in stripes.
        glPolygonOffset(1.5f, 3.0f);
        shadow.Use();
        glUniformMatrix4fv(shadow.Loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        for (const DrawItem& it : items) {
            // Unlit surfaces and those less than half opaque cast nothing, because the map can
            // only store a full shadow.
            if (!it.castShadows || it.material->unlit || it.material->color.a < 0.5f) continue;
            // Casters are culled against the light's volume, not the camera's, since something out
            // of sight may still throw a visible shadow.
            if (!cam.cullingMask.Contains(it.layer) || !SphereVisible(lightPlanes, it.centre, it.radius))
                continue;
            GpuMesh& gm = Mesh(*it.mesh);
            glUniformMatrix4fv(shadow.Loc("uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
            glBindVertexArray(gm.vao.get());
            glDrawElements(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr);
            ++stats.shadowCasters;
            ++stats.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // --- clear and sky ---
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo.get());
    // The first screen camera performs the owed clear here, over the whole target, before the
    // viewport and scissor are narrowed to its own part.
    if (target == pendingClear) ClearPending();
    glViewport(vx, vy, vw, vh);
    // A viewport does not limit glClear; only the scissor does. Without it, a camera with a
    // partial rectangle would wipe the pictures of the others.
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    // With depth writes off, glClear would leave the depth buffer as it was.
    glDepthMask(GL_TRUE);
    switch (cam.clearFlags) {
        case Camera::ClearFlags::Skybox:
        case Camera::ClearFlags::SolidColor:
            // Skybox clears the colour too; the sky is then painted over it, either right away or
            // after the opaque meshes.
            glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Depth:
            // Keeps the colours drawn by earlier cameras, so this one is layered over them without
            // being hidden by their depth.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Nothing:
            break;
    }
    glDisable(GL_BLEND);
    // The full look draws the sky after the opaque meshes, at the far plane, so that it is
    // shaded only where nothing covers it; the plain look paints it first.
    const bool skyLast = !desc.classicLook;
    const auto drawSky = [&] {
        if (skyLast) {
            glEnable(GL_DEPTH_TEST);
            // The sky sits exactly at the cleared depth, so a strict "less" test would reject it.
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // The sky must not write depth, or it could hide things drawn later.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        sky.Use();
        // Only the rotation of the view is used, so the sky stays infinitely far away wherever the
        // camera moves.
        const Mat4 skyInv = glm::inverse(proj * Mat4(glm::mat3(view)));
        glUniformMatrix4fv(sky.Loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(skyInv));
        glUniform3fv(sky.Loc("uTop"), 1, glm::value_ptr(Vec3(rs.skyTop)));
        glUniform3fv(sky.Loc("uHorizon"), 1, glm::value_ptr(Vec3(rs.skyHorizon)));
        glUniform3fv(sky.Loc("uBottom"), 1, glm::value_ptr(Vec3(rs.skyBottom)));
        glUniform3fv(sky.Loc("uSunDir"), 1, glm::value_ptr(lightDir));
        glUniform3fv(sky.Loc("uSunColor"), 1, glm::value_ptr(lightColor));
        glUniform3fv(sky.Loc("uFogSunColor"), 1, glm::value_ptr(fogSun));
        glUniform1f(sky.Loc("uExposure"), rs.exposure);
        glBindVertexArray(emptyVao.get());
        // One triangle covers the screen; with no attributes bound, its corners can only come from
        // the vertex number.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    };
    const bool hasSky = cam.clearFlags == Camera::ClearFlags::Skybox;
    if (hasSky && !skyLast) drawSky();

    // --- meshes: opaque front to back, then see-through back to front ---
    glEnable(GL_DEPTH_TEST);
    // Set again in full because the shadow pass and an early sky may have left other state behind.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Meshes without their own colours read this constant. OpenGL's initial value is black, so
    // they would lose their colour without it.
    glVertexAttrib4f(3, 1, 1, 1, 1);
    const std::vector<gl::Program*> surfaces = SurfacePrograms();
    // Uniform values belong to a program, so the camera's values go to every variant up front, and
    // `draw` then sets only what changes per object.
    for (gl::Program* p : surfaces) {
        p->Use();
        glUniformMatrix4fv(p->Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(p->Loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        // Moves the shadow lookup in proportion to the texel size, 0.03125 * 1.5 being about 0.047
        // units, because coarser maps need a larger offset.
        glUniform1f(p->Loc("uNormalOffset"), texelWorld * 1.5f);
        glUniform3fv(p->Loc("uLightDir"), 1, glm::value_ptr(lightDir));
        glUniform3fv(p->Loc("uLightColor"), 1, glm::value_ptr(lightColor));
        glUniform1f(p->Loc("uShadowStrength"), g.light ? Clamp01(g.light->shadowStrength) : 0.0f);
        glUniform1f(p->Loc("uShadowTexel"), 1.0f / static_cast<float>(std::max(256, desc.shadowMapSize)));
        glUniform3fv(p->Loc("uAmbientSky"), 1, glm::value_ptr(Vec3(rs.ambientSky)));
        glUniform3fv(p->Loc("uAmbientGround"), 1, glm::value_ptr(Vec3(rs.ambientGround)));
        glUniform3fv(p->Loc("uCameraPos"), 1, glm::value_ptr(camPos));
        glUniform1f(p->Loc("uRim"), rs.rimStrength);
        glUniform3fv(p->Loc("uFogColor"), 1, glm::value_ptr(Vec3(rs.skyHorizon)));
        // The third value switches fog on; orthographic cameras go without it.
        glUniform3f(p->Loc("uFog"), rs.fogStart, rs.fogEnd, rs.fog && !cam.orthographic ? 1.0f : 0.0f);
        glUniform1i(p->Loc("uTex"), 0);
        glUniform1i(p->Loc("uShadowMap"), 1);
        glUniform1i(p->Loc("uNormalTex"), 2);
        glUniform3fv(p->Loc("uFogSunColor"), 1, glm::value_ptr(fogSun));
        glUniform1f(p->Loc("uExposure"), rs.exposure);
        // Wrapped each hour because a float loses fine steps as the time grows, which would make
        // animation stutter.
        glUniform1f(p->Loc("uTime"), static_cast<float>(std::fmod(engine.clock().time, 3600.0)));
    }
    // Texture units are fixed for the frame: 0 surface texture, 1 shadow map, 2 normal map, 3
    // copied depth. Unit 0 is made active again because the later binds assume it.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowDepth.get());
    glActiveTexture(GL_TEXTURE0);

    std::vector<std::pair<float, const DrawItem*>> opaque, blended;
    for (const DrawItem& it : items) {
        if (!cam.cullingMask.Contains(it.layer)) continue;
        if (!SphereVisible(planes, it.centre, it.radius)) {
            // Counts only objects outside the view; those on layers the camera ignores were
            // skipped before.
            ++stats.meshesCulled;
            continue;
        }
        const float d = glm::length(it.centre - camPos);
        (it.material->color.a < 0.999f ? blended : opaque).emplace_back(d, &it);
    }
    // Near surfaces first, so the depth test can reject the hidden ones cheaply. Blended ones go
    // far to near, since each mixes with what is already behind it. Both go by the distance to the
    // centre of the bounds.
    std::sort(opaque.begin(), opaque.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(blended.begin(), blended.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Programs change only between surfaces of different kinds.
    const gl::Program* inUse = nullptr;
    // Draws one item with the program its material calls for. It is shared by the opaque and
    // blended passes, which differ only in order and in the state set around them.
    const auto draw = [&](const DrawItem& it) {
        const Material& mat = *it.material;
        gl::Program& p = SurfaceProgram(mat);
        if (&p != inUse) {
            p.Use();
            inUse = &p;
        }
        // Must come before the vertex array is bound, because an upload leaves none bound.
        GpuMesh& gm = Mesh(*it.mesh);
        // The inverse transpose keeps normals at right angles to the surface under uneven scaling,
        // where the model matrix itself would tilt them.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
        glUniformMatrix4fv(p.Loc("uModel"), 1, GL_FALSE, glm::value_ptr(it.model));
        glUniformMatrix3fv(p.Loc("uNormalMat"), 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4fv(p.Loc("uColor"), 1, glm::value_ptr(mat.color));
        glUniform3fv(p.Loc("uEmissive"), 1, glm::value_ptr(Vec3(mat.emissive)));
        glUniform2fv(p.Loc("uTiling"), 1, glm::value_ptr(mat.tiling));
        // The full look has no need of this switch because it uses a separate unlit program.
        if (desc.classicLook) glUniform1f(p.Loc("uUnlit"), mat.unlit ? 1.0f : 0.0f);
        glUniform1f(p.Loc("uShadowOn"), castShadows && it.receiveShadows ? 1.0f : 0.0f);
        if (!desc.classicLook) {
            const bool box = mat.mapping == MaterialMapping::Box;
            glUniform3fv(p.Loc("uObjScale"), 1, glm::value_ptr(it.scale));
            glUniform1f(p.Loc("uBoxMap"), box ? 1.0f : 0.0f);
            // Normal maps count only with box mapping, the same condition that SurfaceProgram uses
            // to choose the variant.
            glUniform1f(p.Loc("uHasNormalMap"), box && mat.normalMap ? 1.0f : 0.0f);
            glUniform1f(p.Loc("uSpecular"), mat.specular);
            if (box && mat.normalMap) {
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, TextureFor(mat.normalMap.ptr));
                glActiveTexture(GL_TEXTURE0);
            }
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(mat.texture.ptr));
        glBindVertexArray(gm.vao.get());
        glDrawElements(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr);
        ++stats.meshesDrawn;
        ++stats.drawCalls;
    };
    for (const auto& [d, it] : opaque) draw(*it);
    if (hasSky && skyLast) {
        drawSky();
        // drawSky turns culling off, and the blended meshes need it again.
        glEnable(GL_CULL_FACE);
    }
    glEnable(GL_BLEND);
    // The separate alpha factors keep an opaque target opaque: drawing 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still hidden by opaque ones but write no depth, so they cannot cut
    // each other out.
    glDepthMask(GL_FALSE);
    // See-through passes read the opaque depth (water edges, soft particles).
    // The copy is made only when something that reads it will be drawn: idle emitters and
    // trails that have not started (a sheathed sword's) are common and need none.
    const auto drawsSoft = [&] {
        if (!blended.empty() || !g.shields.empty()) return true;
        for (const ParticleSystem* ps : g.particles)
            if (!ps->particles().empty() && cam.cullingMask.Contains(ps->gameObject().layer())) return true;
        for (const TrailRenderer* t : g.trails)
            if (t->points().size() >= 2 && cam.cullingMask.Contains(t->gameObject().layer())) return true;
        return false;
    };
    // The conditions run from cheap to costly, and CopyDepth comes last so that the copy happens
    // only when all the others hold.
    const bool soft = !desc.classicLook && !toTexture && !cam.orthographic && drawsSoft() &&
                      CopyDepth(*target, vx, vy, vw, vh);
    // The third value tells the shaders whether texture unit 3 holds a copy they may read for this
    // camera.
    const Vec3 depthInfo(cam.nearClipPlane, cam.farClipPlane, soft ? 1.0f : 0.0f);
    if (soft) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, depthCopy.get());
        glActiveTexture(GL_TEXTURE0);
    }
    for (gl::Program* p : surfaces) {
        p->Use();
        glUniform1i(p->Loc("uSceneDepth"), 3);
        glUniform3fv(p->Loc("uDepthInfo"), 1, glm::value_ptr(depthInfo));
    }
    // The loops above and the sky have changed the bound program, so `draw` must not trust what it
    // remembers.
    inUse = nullptr;
    for (const auto& [d, it] : blended) draw(*it);
    DrawShields(cam, g, viewProj, planes, depthInfo);

    // --- trails and particles (camera-facing, blended, no depth writes) ---
    glDisable(GL_CULL_FACE);
    color.Use();
    glUniformMatrix4fv(color.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(color.Loc("uSceneDepth"), 3);
    glUniform3fv(color.Loc("uDepthInfo"), 1, glm::value_ptr(depthInfo));
    // The camera's right and up axes span the particle quads, which therefore always lie parallel
    // to the screen.
    const Quat camRot = cam.transform().rotation();
    const Vec3 right = camRot * Vec3(1, 0, 0), up = camRot * Vec3(0, 1, 0);
    scratch.clear();
    for (TrailRenderer* t : g.trails) {
        if (!cam.cullingMask.Contains(t->gameObject().layer())) continue;
        const auto& pts = t->points();
        if (pts.size() < 2) continue;
        // Gives the half-width offset and colour at one trail point. The direction comes from both
        // neighbours; at the two ends the point stands in for the missing one.
        const auto side = [&](std::size_t i) {
            const Vec3 prev = pts[i == 0 ? 0 : i - 1].position,
                       next = pts[std::min(pts.size() - 1, i + 1)].position;
            // At right angles to both the trail and the line of sight, so the flat strip turns its
            // broad side to the camera.
            const Vec3 s = SafeNormalize(glm::cross(next - prev, camPos - pts[i].position));
            const float a = t->AgeFraction(pts[i]);
            return std::make_pair(s * Lerp(t->startWidth, t->endWidth, a) * 0.5f,
                                  glm::mix(t->startColor, t->endColor, a));
        };
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            // Neighbouring segments compute the same offset at the point they share, so the strip
            // has no gaps.
            const auto [s0, c0] = side(i);
            const auto [s1, c1] = side(i + 1);
            const Vec3 p0 = pts[i].position, p1 = pts[i + 1].position;
            const ColorVertex a{p0 - s0, c0, {0, 0}}, b{p0 + s0, c0, {0, 1}}, c{p1 + s1, c1, {1, 1}},
                d{p1 - s1, c1, {1, 0}};
            // Two triangles per segment, sharing the diagonal from a to c.
            scratch.insert(scratch.end(), {a, b, c, a, c, d});
        }
    }
    // The last argument picks how the colour shader shapes a fragment: 2 for trails, 1 for
    // particles, 0 for lines. The data is uploaded during the call, so `scratch` can be refilled
    // straight away.
    DrawColorVertices(scratch, GL_TRIANGLES, 2);
    scratch.clear();
    for (ParticleSystem* ps : g.particles) {
        if (!cam.cullingMask.Contains(ps->gameObject().layer())) continue;
        for (const auto& p : ps->particles()) {
            const float h = ps->SizeAt(p) * 0.5f;
            const Color c = ps->ColorAt(p);
            const Vec3 rr = right * h, uu = up * h;
            const ColorVertex a{p.position - rr - uu, c, {0, 0}}, b{p.position + rr - uu, c, {1, 0}},
                cc{p.position + rr + uu, c, {1, 1}}, d{p.position - rr + uu, c, {0, 1}};
            scratch.insert(scratch.end(), {a, b, cc, a, cc, d});
            ++stats.particles;
        }
    }
    DrawColorVertices(scratch, GL_TRIANGLES, 1);
    scratch.clear();
    for (const DebugLine& l : lines) {
        scratch.push_back({l.a, l.color, {0, 0}});
        scratch.push_back({l.b, l.color, {0, 0}});
    }
    // Debug lines show through everything, so the depth test is off for them.
    glDisable(GL_DEPTH_TEST);
    DrawColorVertices(scratch, GL_LINES, 0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The overlay and the copy to the window do not reset the scissor themselves; left on, it
    // would cut them to this camera's rectangle.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// Draws the visible shields as scaled copies of the sphere primitive. It expects blending on and
// depth writes off, as DrawCamera has set them.
void Renderer::Impl::DrawShields(const Camera& cam, const Gathered& g, const Mat4& viewProj,
                                 const std::array<Vec4, 6>& planes, const Vec3& depthInfo) {
    if (g.shields.empty()) return;
    const MeshData& sphere = PrimitiveMesh(PrimitiveType::Sphere);
    GpuMesh& gm = Mesh(sphere);
    const Vec3 camPos = cam.transform().position();
    const double now = engine.clock().time;
    // Program and blend state are set only once a shield proves visible, so a view without any
    // costs no state changes.
    bool started = false;
    for (const ShieldEffect* sh : g.shields) {
        if (!cam.cullingMask.Contains(sh->gameObject().layer())) continue;
        const Transform& t = sh->transform();
        const Vec3 s = glm::abs(t.lossyScale());
        // Uses the largest axis scale, so a shield stays a sphere on an unevenly scaled object.
        const float r = sh->radius * std::max({s.x, s.y, s.z});
        const Vec3 centre = t.position();
        if (r <= 0 || !SphereVisible(planes, centre, r)) continue;
        if (!started) {
            started = true;
            shieldFx.Use();
            // Adding light gives the same result in any order, so the shields need no sorting.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glUniformMatrix4fv(shieldFx.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(shieldFx.Loc("uCameraPos"), 1, glm::value_ptr(camPos));
            glUniform1f(shieldFx.Loc("uTime"), static_cast<float>(std::fmod(now, 3600.0)));
            glUniform1i(shieldFx.Loc("uSceneDepth"), 3);
            glUniform3fv(shieldFx.Loc("uDepthInfo"), 1, glm::value_ptr(depthInfo));
            glBindVertexArray(gm.vao.get());
        }
        // The unit sphere is 1 m across.
        const Mat4 model = glm::scale(glm::translate(Mat4(1), centre), Vec3(2 * r));
        // Wrapped in double precision before the narrowing to float. At time 0.5 with a rate of
        // 0.5 the phase is 0.25, where the sine is 1, so an amount of 0.2 gives a pulse of 1.2.
        const float phase = static_cast<float>(std::fmod(now * static_cast<double>(sh->pulseRate), 1.0));
        const float pulse = 1.0f + Clamp01(sh->pulseAmount) * std::sin(phase * 2 * 3.14159265f);
        glUniformMatrix4fv(shieldFx.Loc("uModel"), 1, GL_FALSE, glm::value_ptr(model));
        glUniform3fv(shieldFx.Loc("uCentre"), 1, glm::value_ptr(centre));
        glUniform4fv(shieldFx.Loc("uRimColor"), 1, glm::value_ptr(sh->rimColor));
        glUniform4fv(shieldFx.Loc("uFillColor"), 1, glm::value_ptr(sh->fillColor));
        glUniform1f(shieldFx.Loc("uPulse"), pulse);
        glDrawElements(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    // Trails and particles follow and rely on ordinary blending.
    if (started) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Order matters: unlit wins over water, and water over a normal map. A normal map without box
// mapping is ignored and the ordinary lit program is used.
gl::Program& Renderer::Impl::SurfaceProgram(const Material& m) {
    if (desc.classicLook) return lit;
    if (m.unlit) return litUnlit;
    if (m.water) return litWater;
    return m.mapping == MaterialMapping::Box && m.normalMap ? litMapped : lit;
}

// Must list every program SurfaceProgram can return, since DrawCamera gives its per-camera values
// only to these.
std::vector<gl::Program*> Renderer::Impl::SurfacePrograms() {
    if (desc.classicLook) return {&lit};
    return {&lit, &litMapped, &litWater, &litUnlit};
}

// Copies one camera's rectangle of depth into a texture, because a shader may not sample a depth
// buffer that is attached to the target being drawn. The texture matches the whole target and is
// rebuilt when the size changes.
bool Renderer::Impl::CopyDepth(const Target& t, int x, int y, int w, int h) {
    if (!depthCopyFbo || depthCopyWidth != t.width || depthCopyHeight != t.height) {
        depthCopyWidth = t.width;
        depthCopyHeight = t.height;
        depthCopy = gl::Texture(gl::NewTexture());
        glBindTexture(GL_TEXTURE_2D, depthCopy.get());
        // Has the same 24-bit format as the targets' depth buffer, as the blit requires.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, t.width, t.height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Averaging two depths across an edge would give a surface that is not there, so no
        // filtering is used.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        depthCopyFbo = gl::Framebuffer(gl::NewFramebuffer());
        glBindFramebuffer(GL_FRAMEBUFFER, depthCopyFbo.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthCopy.get(), 0);
        glDrawBuffers(0, nullptr);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("Render: depth copy incomplete; water edges and soft particles off");
            // Emptied so that the check below reports failure and the frame carries on without
            // soft effects.
            depthCopyFbo.Reset();
        }
    }
    if (!depthCopyFbo) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthCopyFbo.get());
    // The rectangle lands at the same place in the copy, so a pixel has the same coordinates in
    // both. Depth can only be blitted with GL_NEAREST.
    glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // The blit changed both bindings; the passes that follow must draw into the camera's target
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.get());
    return true;
}

// Filters the cameras' combined picture into the final frame. It runs once after the last camera,
// since the frame must not be read and written in the same pass.
void Renderer::Impl::SmoothEdges() {
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo.get());
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    fxaa.Use();
    glUniform1i(fxaa.Loc("uFrame"), 0);
    glUniform2f(fxaa.Loc("uTexel"), 1.0f / static_cast<float>(sceneTarget.width),
                1.0f / static_cast<float>(sceneTarget.height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.color.get());
    glBindVertexArray(emptyVao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++stats.drawCalls;
}

// Uploads and draws a batch with the colour program. The caller must already have set that
// program's camera values, as well as the blending and depth state.
void Renderer::Impl::DrawColorVertices(const std::vector<ColorVertex>& v, GLenum mode, int shape) {
    // An empty list is normal, for instance with no live particles, and costs no draw call.
    if (v.empty()) return;
    color.Use();
    glUniform1i(color.Loc("uShape"), shape);
    glBindVertexArray(dynVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo.get());
    // Replaces the whole buffer on each call, so the driver need not wait for an earlier draw that
    // still uses the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(ColorVertex)), v.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
    ++stats.drawCalls;
}

// Lets every service that is an OverlayDrawer add sprites to one batch, then draws it over the
// finished frame.
void Renderer::Impl::DrawOverlay() {
    std::vector<std::pair<int, OverlayDrawer*>> drawers;
    const auto& items = engine.services().items();
    for (const auto& [type, svc] : items)
        if (auto* d = dynamic_cast<OverlayDrawer*>(svc.get())) drawers.emplace_back(d->OverlayOrder(), d);
    if (drawers.empty()) return;
    // Lower order is drawn first and so lies underneath; equal orders keep the order in which the
    // services are listed.
    std::stable_sort(drawers.begin(), drawers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    batch.Clear();
    for (auto& [order, d] : drawers) d->DrawOverlay(batch, frame.width, frame.height);
    if (batch.vertices().empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo.get());
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    sprite.Use();
    glUniform2f(sprite.Loc("uScreen"), static_cast<float>(frame.width), static_cast<float>(frame.height));
    glUniform1i(sprite.Loc("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(spriteVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices().size() * sizeof(SpriteVertex)),
                 batch.vertices().data(), GL_STREAM_DRAW);
    // A run is a stretch of vertices that share a texture. Runs are drawn in the order given
    // because later sprites must cover earlier ones.
    for (const auto& run : batch.runs()) {
        if (run.count == 0) continue;
        GLuint tex = white.get();
        // A named camera picture takes priority over an ordinary texture. Until some camera has
        // drawn under that name, the sprite is plain white.
        if (!run.texture.renderTexture.empty()) {
            auto it = renderTextures.find(run.texture.renderTexture);
            if (it != renderTextures.end() && it->second.color) tex = it->second.color.get();
        } else if (run.texture.texture) {
            tex = TextureFor(run.texture.texture);
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++stats.drawCalls;
    }
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Reads a rectangle back as RGBA bytes, with x and y counted from the lower left as OpenGL does.
// It waits for the GPU to finish drawing, so it is slow. A missing frame buffer or an empty
// rectangle gives an empty bitmap.
Bitmap Renderer::Impl::Read(GLuint fbo, int x, int y, int w, int h) const {
    if (!fbo || w <= 0 || h <= 0) return {};
    Bitmap img(w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return img;
}

// --- public -------------------------------------------------------------------------------------

Renderer::Renderer(Engine& engine, Window& window, RendererDesc desc)
    : impl_(std::make_unique<Impl>(engine, window, desc)) {
    // A failed Init does not throw; callers see it through ok(), and Render then does nothing.
    impl_->ok = impl_->Init();
}

Renderer::~Renderer() {
    // `impl_` is destroyed after this body and deletes its OpenGL objects, which needs their
    // context to be current.
    if (impl_->window.ok()) impl_->window.MakeCurrent();
}

// Looks the renderer up among the engine's services, so there is no global instance.
Renderer* Renderer::Of(Engine& engine) {
    return engine.services().Get<Renderer>();
}

bool Renderer::ok() const {
    return impl_->ok;
}

void Renderer::Render() {
    if (!impl_->ok) return;
    // In this mode frames are skipped until a capture has been asked for.
    if (impl_->desc.drawOnlyCaptures && impl_->pendingCaptures.empty()) return;
    impl_->Frame();
}

// Queues a line for every camera until its time is up. Negative durations count as zero.
void Renderer::DrawLine(const Vec3& a, const Vec3& b, const Color& color, float duration) {
    const double now = impl_->engine.clock().unscaledTime;
    impl_->lines.push_back({a, b, color, now + std::max(0.0, static_cast<double>(duration)) + 1e-9});
}

// Takes effect with the next camera drawn, because the flag is read at the start of each shadow
// pass.
void Renderer::SetShadowsEnabled(bool on) {
    impl_->shadowsOn = on;
}
bool Renderer::shadowsEnabled() const {
    return impl_->shadowsOn;
}
const RenderStats& Renderer::stats() const {
    return impl_->stats;
}
// Size of the final frame in pixels, as of the last frame drawn, so a window resize shows up only
// after the next one.
int Renderer::width() const {
    return impl_->frame.width;
}
int Renderer::height() const {
    return impl_->frame.height;
}

// Returns the last frame drawn, overlay included, without drawing a new one.
Bitmap Renderer::ReadFrame() const {
    if (!impl_->ok) return {};
    impl_->window.MakeCurrent();
    return impl_->Read(impl_->frame.fbo.get(), 0, 0, impl_->frame.width, impl_->frame.height);
}

// Empty when no camera has drawn under that name yet. The picture is the last one drawn, even if
// its camera is gone by now.
Bitmap Renderer::ReadRenderTexture(const std::string& name) const {
    auto it = impl_->renderTextures.find(name);
    if (!impl_->ok || it == impl_->renderTextures.end()) return {};
    impl_->window.MakeCurrent();
    return impl_->Read(it->second.fbo.get(), 0, 0, it->second.width, it->second.height);
}

bool Renderer::HasRenderTexture(const std::string& name) const {
    return impl_->renderTextures.contains(name);
}

// Cuts the camera's part out of the final frame with the same rounding as DrawCamera. Overlays and
// other cameras drawn over that part are included; a camera with its own texture returns that
// instead.
Bitmap Renderer::ReadCamera(const Camera& camera) const {
    if (!camera.targetTexture.empty()) return ReadRenderTexture(camera.targetTexture);
    if (!impl_->ok) return {};
    const auto& f = impl_->frame;
    const Vec4 r = glm::clamp(camera.rect, Vec4(0), Vec4(1));
    impl_->window.MakeCurrent();
    return impl_->Read(f.fbo.get(), static_cast<int>(r.x * static_cast<float>(f.width) + 0.5f),
                       static_cast<int>(r.y * static_cast<float>(f.height) + 0.5f),
                       std::max(1, static_cast<int>(r.z * static_cast<float>(f.width) + 0.5f)),
                       std::max(1, static_cast<int>(r.w * static_cast<float>(f.height) + 0.5f)));
}

// Saves the frame that is already there; use CaptureNextFrame for one still to be drawn.
bool Renderer::SaveScreenshot(const std::filesystem::path& file) const {
    const Bitmap img = ReadFrame();
    if (img.empty()) {
        Log::Error("Render: no frame to save to " + file.string());
        return false;
    }
    return SavePng(img, file);
}

// Only queues the file; it is written near the end of the next frame that is actually drawn.
void Renderer::CaptureNextFrame(const std::filesystem::path& file) {
    impl_->pendingCaptures.push_back(file);
}

}  // namespace nb
